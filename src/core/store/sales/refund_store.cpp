#include "store/sales/refund_store.h"

#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "store/sales/stock_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/staff/commission_record_store.h"
#include "utils/log.h"

namespace {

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
    return refundHasNoProductId(found) ? std::optional<QString>() : found;
}

Result<void> RefundStore::write(const Write &refund)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        const Result<void> sale
            = db.prepare("UPDATE transactions SET status = ?, orderNumber = ?, voidReason = ?, voidApprovedBy = ?, "
                         "sync_status = 'pending', synced = 0 WHERE id = ? AND status = 'completed'")
                  .bindAll(refund.status, refund.orderNumber, refund.voidReason, refund.approvedBy, refund.saleId)
                  .exec();
        if (!sale)
            return sale;
        if (db.changes() == 0)
            return Error { QString::fromLatin1(kAlreadyRefunded) };

        // Each line's product, found once for its stock and its commissions.
        QList<std::optional<QString>> productIds;
        StockStore stock(db);
        for (const Line &line : refund.lines) {
            const Result<std::optional<QString>> productId = productIdOf(db, line);
            if (!productId)
                return productId.error();
            productIds.append(*productId);
            if (!*productId) {
                QIV_DEBUG("Refund") << "Product id of " + line.productName + " not found; stock not restored";
            } else {
                if (const Result<void> restored = stock.changeProductStock(**productId, line.quantity, false);
                    !restored)
                    return restored;
                QIV_DEBUG("Refund") << QStringLiteral("Stock restored: %1 x%2 (id %3)")
                                           .arg(line.productName, QString::number(line.quantity), **productId);
            }
            for (const QString &extraId : line.extraIds) {
                if (const Result<void> restored = stock.changeExtraStock(extraId, line.quantity, false); !restored)
                    return restored;
            }
        }

        if (refund.pointsCustomerId) {
            const Result<void> points
                = CustomerStore(m_database)
                      .takeBackPoints(*refund.pointsCustomerId, refund.earnedBack, refund.redeemedBack);
            if (!points)
                return points;
            QIV_DEBUG("Refund") << QStringLiteral("Points: earned %1 taken back, redeemed %2 returned (customer %3)")
                                       .arg(refund.earnedBack)
                                       .arg(refund.redeemedBack)
                                       .arg(*refund.pointsCustomerId);
        }

        CommissionRecordStore commissions(m_database);
        for (const std::optional<QString> &productId : std::as_const(productIds)) {
            if (!productId)
                continue;
            if (const Result<void> voided = commissions.voidProductRows(refund.commissionOrderNumber, *productId);
                !voided)
                return voided;
        }
        if (refund.voidSaleCommission) {
            if (const Result<void> voided = commissions.voidSaleRows(refund.commissionOrderNumber); !voided)
                return voided;
        }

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
