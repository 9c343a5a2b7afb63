#include "store/sales/order_journal_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

#include <QByteArrayView>

#include <string>
#include <string_view>

OrderJournalStore::OrderJournalStore(LocalDatabase &database) : m_database(database)
{ }

Result<bool> OrderJournalStore::hasOrder(const QString &orderId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement head = db->prepare("SELECT 1 FROM orders WHERE id = ?");
    head.bindAll(orderId);
    const sql::Step found = head.step();
    const QString headError = head.errorText();
    head.reset();
    if (found == sql::Step::Error)
        return Error { headError };
    return found == sql::Step::Row;
}

Result<QList<OrderJournalStore::Line>> OrderJournalStore::linesOf(const QStringList &orderIds)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // One bound list, so the statement text stays the same for any number of orders.
    // Order by order, each in journal order: the orderId index gives them
    // so without sorting. Cancellation rows stand for no line of the order
    // (they carry no batch and point at the line they cancel), so they never
    // lend a line their id.
    sql::Statement journal = db->prepare("SELECT id, orderId, productId, batchNumber FROM order_items "
                                         "WHERE orderId IN (SELECT value FROM json_each(?)) "
                                         "AND status <> 'cancelled' ORDER BY orderId, rowid");
    journal.bindAll(JsonUtil::textList(orderIds));
    QList<Line> lines;
    // A text's bytes from one look-up of its value; what textView() gives.
    const auto bytesAt = [&journal](int column) {
        std::string_view bytes;
        return journal.storedText(column, bytes) == sql::Statement::Stored::Other ? journal.textView(column) : bytes;
    };
    // Lines come order by order: one text per order id is enough.
    std::string orderIdBytes;
    QString orderId;
    sql::Step step = journal.step();
    for (; step == sql::Step::Row; step = journal.step()) {
        const std::string_view orderIdNow = bytesAt(1);
        if (lines.isEmpty() || orderIdNow != orderIdBytes) {
            orderIdBytes = orderIdNow;
            orderId = journal.text(1);
        }
        Line &line = lines.emplaceBack();
        const std::string_view id = bytesAt(0);
        line.id = QString::fromUtf8(id.data(), qsizetype(id.size()));
        line.orderId = orderId;
        const std::string_view productId = bytesAt(2);
        if (QByteArrayView(productId.data(), qsizetype(productId.size())).isValidUtf8())
            line.productId.assign(productId);
        else // what the text reads as, as any other reader of it sees it
            line.productId = QString::fromUtf8(productId.data(), qsizetype(productId.size())).toStdString();
        line.batchNumber = static_cast<int>(journal.optInt64(3).value_or(1));
    }
    const QString journalError = journal.errorText();
    journal.reset();
    if (step == sql::Step::Error)
        return Error { journalError };
    return lines;
}

QHash<QString, std::span<const OrderJournalStore::Line>> OrderJournalStore::runsByOrder(const QList<Line> &lines)
{
    // Lines come order by order, so each order's lines are one run of the list.
    QHash<QString, std::span<const Line>> runs;
    for (qsizetype at = 0; at < lines.size();) {
        qsizetype end = at + 1;
        while (end < lines.size() && lines.at(end).orderId == lines.at(at).orderId)
            ++end;
        runs.insert(lines.at(at).orderId, std::span<const Line>(lines.constData() + at, size_t(end - at)));
        at = end;
    }
    return runs;
}

Result<QSet<QString>> OrderJournalStore::lineIdsOf(const QString &orderId)
{
    return lineIds(orderId, false);
}

Result<QSet<QString>> OrderJournalStore::stockTakenLineIdsOf(const QString &orderId)
{
    return lineIds(orderId, true);
}

Result<QSet<QString>> OrderJournalStore::lineIds(const QString &orderId, bool stockTakenOnly)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    QSet<QString> ids;
    sql::Statement journal
        = db->prepare(stockTakenOnly ? "SELECT id FROM order_items WHERE orderId = ? AND stockTaken = 1"
                                     : "SELECT id FROM order_items WHERE orderId = ?");
    journal.bindAll(orderId);
    sql::Step step = journal.step();
    for (; step == sql::Step::Row; step = journal.step())
        ids.insert(journal.text(0));
    const QString journalError = journal.errorText();
    journal.reset();
    if (step == sql::Step::Error)
        return Error { journalError };
    return ids;
}

Result<void> OrderJournalStore::refileLines(const QString &fromOrderId, const QString &toOrderId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    return db->prepare("UPDATE order_items SET orderId = ? WHERE orderId = ?").bindAll(toOrderId, fromOrderId).exec();
}
