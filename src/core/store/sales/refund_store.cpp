/*
 * Applies a prepared refund to the local database in a single transaction. The caller supplies the
 * amounts, shares and numbers in Write; this code only resolves product ids and passes the values
 * to the stock, customer, commission and drawer stores. The sale rows change first, because their
 * status check decides whether the refund may go on at all. Each later step returns its error at
 * once, which ends the transaction's function. sale and laterPartOf are plain reads outside that
 * path.
 */
#include "store/sales/refund_store.h"

#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "store/sales/stock_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/staff/commission_record_store.h"
#include "utils/log.h"

#include <QSet>

namespace {

// Used on the line's own id and on one found by name, so the text "unknown" never reaches the
// stock or commission stores as a product.
bool refundHasNoProductId(const std::optional<QString> &id)
{
    return !id || id->isEmpty() || *id == QLatin1String("unknown");
}

} // namespace

RefundStore::RefundStore(LocalDatabase &database) : m_database(database)
{ }

Result<std::optional<QString>> RefundStore::productIdOf(sql::Database &db, const Line &line)
{
    if (!refundHasNoProductId(line.productId))
        return line.productId;
    sql::Statement byName = db.prepare("SELECT id FROM products WHERE name = ? LIMIT 1");
    byName.bindAll(line.productName);
    switch (byName.step()) {
    case sql::Step::Error:
        return Error { byName.errorText() };
    case sql::Step::Done:
        return std::optional<QString>();
    case sql::Step::Row:
        break;
    }
    const std::optional<QString> found = byName.optText(0);
    // A product row whose id is NULL, empty or "unknown" counts as not found.
    return refundHasNoProductId(found) ? std::optional<QString>() : found;
}

Result<std::optional<Transaction>> RefundStore::sale(const QString &id)
{
    return TransactionDao(m_database).getById(id);
}

// Follows a rest line from the sale it pays off to the sale that contains it: a line with
// transactionId B and restOfId A makes laterPartOf(A) return B.
Result<std::optional<Transaction>> RefundStore::laterPartOf(const QString &saleId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The rest lines are few; CROSS JOIN keeps the planner from walking the
    // sales in time order instead and probing each for a rest line.
    sql::Statement select = db->prepare("SELECT t.id FROM transaction_rest_lines AS rest CROSS JOIN transactions AS t "
                                        "ON t.id = rest.transactionId WHERE rest.restOfId = ? "
                                        "ORDER BY t.createdAt, t.id LIMIT 1");
    select.bindAll(saleId);
    switch (select.step()) {
    case sql::Step::Error:
        return Error { select.errorText() };
    case sql::Step::Done:
        return std::optional<Transaction>();
    case sql::Step::Row:
        break;
    }
    const QString id = select.text(0);
    // The id is already held in a QString, so the statement can be released before sale runs its
    // own query.
    select.reset();
    return sale(id);
}

Result<void> RefundStore::write(const Write &refund)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // The status in the WHERE clause is the guard against a second refund. If the first part
        // of a bill updates but the second no longer has its paidStatus, the whole write fails and
        // the first part is undone too. The row is also marked as not synced, since its contents
        // changed.
        for (const Row &row : refund.rows) {
            const Result<void> sale
                = db.prepare("UPDATE transactions SET status = ?, orderNumber = ?, voidReason = ?, voidApprovedBy = ?, "
                             "sync_status = 'pending', synced = 0 WHERE id = ? AND status = ?")
                      .bindAll(refund.status, row.orderNumber, refund.voidReason, refund.approvedBy, row.saleId,
                          row.paidStatus)
                      .exec();
            if (!sale)
                return sale;
            // changes() reports on the latest statement, so it has to be read before anything else
            // writes.
            if (db.changes() == 0)
                return Error { QString::fromLatin1(kAlreadyRefunded) };
        }

        // Each line's product, found once for its stock and its commissions.
        QList<std::optional<QString>> productIds;
        StockStore stock(db);
        for (const Line &line : refund.lines) {
            const Result<std::optional<QString>> productId = productIdOf(db, line);
            if (!productId)
                return productId.error();
            // Appended for every line, found or not and before the continue below, because the
            // commission loop pairs productIds with refund.lines by index.
            productIds.append(*productId);
            // Skips the extras of the line as well, but its commissions are still cut further
            // down.
            if (!line.restoreStock) {
                QIV_DEBUG("Refund") << "Stock of " + line.productName + " was taken by another till; not restored";
                continue;
            }
            // A product that cannot be found does not fail the refund, and the extras of the line
            // are still given back.
            if (!*productId) {
                QIV_DEBUG("Refund") << "Product id of " + line.productName + " not found; stock not restored";
            } else {
                if (const Result<void> restored = stock.changeProductStock(**productId, line.quantity, false);
                    !restored)
                    return restored;
                QIV_DEBUG("Refund") << QStringLiteral("Stock restored: %1 x%2 (id %3)")
                                           .arg(line.productName, QString::number(line.quantity), **productId);
            }
            // Each extra gets the full line quantity: 2 units with two extras return 2 to each of
            // them.
            for (const QString &extraId : line.extraIds) {
                if (const Result<void> restored = stock.changeExtraStock(extraId, line.quantity, false); !restored)
                    return restored;
            }
        }

        if (refund.pointsCustomerId) {
            const Result<void> customer = CustomerStore(m_database)
                                              .takeBackSale(*refund.pointsCustomerId, refund.earnedBack,
                                                  refund.redeemedBack, refund.spentBack, refund.visitBack);
            if (!customer)
                return customer;
            QIV_DEBUG("Refund") << QStringLiteral("Points: earned %1 taken back, redeemed %2 returned (customer %3)")
                                       .arg(refund.earnedBack)
                                       .arg(refund.redeemedBack)
                                       .arg(*refund.pointsCustomerId);
        }

        CommissionRecordStore commissions(m_database);
        QSet<QString> cut;
        // If 3 of 4 units are kept, every line of that product carries 0.75; applying it for two
        // lines would leave 0.5625. Lines without a product id cut no commission.
        for (qsizetype i = 0; i < refund.lines.size(); ++i) {
            const std::optional<QString> &productId = productIds.at(i);
            // Lines of one product carry the same kept share: it is applied once.
            if (!productId || cut.contains(*productId))
                continue;
            cut.insert(*productId);
            const Result<void> changed
                = commissions.keepProductShare(refund.commissionOrderNumber, *productId, refund.lines.at(i).keptShare);
            if (!changed)
                return changed;
        }
        // An empty list leaves the commissions on the whole sale untouched.
        for (const QString &orderNumber : refund.saleCommissionOrderNumbers) {
            if (const Result<void> voided = commissions.voidSaleRows(orderNumber); !voided)
                return voided;
        }

        // The refund entry is written for every refund, the cash-out entry only when one is given.
        // saleGivenBack pairs the two by equal createdAt and the same number in the notes, so the
        // caller must fill both alike.
        CashEntryStore entries(m_database);
        if (const Result<void> written = entries.insert(refund.refundEntry); !written)
            return written;
        if (refund.cashOutEntry) {
            if (const Result<void> written = entries.insert(*refund.cashOutEntry); !written)
                return written;
        }
        return {};
    });
}
