#include "printing/print_queue.h"

#include "models/order.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

namespace {

OrderedJson optionalText(const std::optional<QString> &text)
{
    return text ? OrderedJson(JsonUtil::toStd(*text)) : OrderedJson(nullptr);
}

QString textOr(const OrderedJson &object, const char *key, const QString &fallback)
{
    return JsonUtil::string(object, key).value_or(fallback);
}

PrintJob jobFrom(const sql::Statement &row)
{
    PrintJob job;
    job.rowId = row.int64(0);
    job.id = row.text(1);
    job.printerId = row.text(2);
    job.type = row.text(3);
    job.payload = row.text(4);
    job.retryCount = row.integer(5);
    job.status = row.text(6);
    job.createdAt = row.text(7);
    return job;
}

} // namespace

void PrintQueue::ensureIndex()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return;
    Result<void> made = db->execScript("CREATE INDEX IF NOT EXISTS idx_print_queue_due ON print_queue "
                                       "(createdAt) WHERE status IN ('pending', 'failed') AND retryCount < 5");
    if (!made)
        QIV_WARN("MPM") << "Queue index not created:" << made.errorMessage();
}

Result<int> PrintQueue::recoverInterrupted()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    // The same rule as any failed attempt, so a job cannot loop forever on a
    // ticket that crashes the till.
    Result<void> updated
        = (db->prepare("UPDATE print_queue SET status = CASE WHEN retryCount < 4 THEN 'pending' ELSE 'failed' END, "
                       "retryCount = retryCount + 1 WHERE status = 'processing'")
                .exec());
    if (!updated)
        return Error { updated.errorMessage() };
    return db->changes();
}

Result<QString> PrintQueue::enqueue(const OrderedJson &payload, const QString &printerId, const QString &type)
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    const QString base = QString::number(Clock::currentMSecsSinceEpoch()) + QLatin1Char('_') + printerId;
    QString id = base;
    for (int suffix = 2;; ++suffix) {
        sql::Statement taken = db->prepare("SELECT 1 FROM print_queue WHERE id = ?");
        taken.bindAll(id);
        const sql::Step step = taken.step();
        if (step == sql::Step::Error)
            return Result<QString>::failure(taken.errorText());
        taken.reset();
        if (step == sql::Step::Done)
            break;
        id = base + QLatin1Char('_') + QString::number(suffix);
    }
    Result<void> inserted
        = (db->prepare("INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) "
                       "VALUES (?, ?, ?, ?, 0, 'pending', ?)")
                .bindAll(id, printerId, type, JsonUtil::dumpString(payload), IsoTime::nowLocalIso())
                .exec());
    if (!inserted)
        return Error { inserted.errorMessage() };
    return id;
}

Result<qint64> PrintQueue::lastRowId()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    sql::Statement max = db->prepare("SELECT COALESCE(MAX(rowid), 0) FROM print_queue");
    if (max.step() != sql::Step::Row)
        return Result<qint64>::failure(max.errorText());
    const qint64 value = max.int64(0);
    max.reset();
    return value;
}

Result<QList<PrintJob>> PrintQueue::dueJobs(const Cursor &after, qint64 maxRowId, int limit)
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    sql::Statement select
        = db->prepare("SELECT rowid, id, printerId, type, NULL, retryCount, status, createdAt FROM print_queue "
                      "WHERE status IN ('pending', 'failed') AND retryCount < 5 AND rowid <= ? "
                      "AND (createdAt > ? OR (createdAt = ? AND rowid > ?)) ORDER BY createdAt ASC, rowid ASC LIMIT ?");
    select.bindAll(maxRowId, after.createdAt, after.createdAt, after.rowId, limit);
    QList<PrintJob> jobs;
    for (;;) {
        const sql::Step step = select.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Result<QList<PrintJob>>::failure(select.errorText());
        jobs.append(jobFrom(select));
    }
    select.reset();
    return jobs;
}

Result<QString> PrintQueue::payloadOf(const QString &id)
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    sql::Statement select = db->prepare("SELECT payload FROM print_queue WHERE id = ?");
    select.bindAll(id);
    const sql::Step step = select.step();
    if (step != sql::Step::Row) {
        const QString error = step == sql::Step::Error ? select.errorText() : QStringLiteral("job %1 gone").arg(id);
        select.reset();
        return Error { error };
    }
    const QString payload = select.text(0);
    select.reset();
    return payload;
}

Result<void> PrintQueue::setStatus(const QString &id, const QString &status)
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    return db->prepare("UPDATE print_queue SET status = ? WHERE id = ?").bindAll(status, id).exec();
}

Result<QString> PrintQueue::recordFailedAttempt(const PrintJob &job)
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    const QString status = job.retryCount < kMaxAttempts - 1 ? QStringLiteral("pending") : QStringLiteral("failed");
    Result<void> updated = (db->prepare("UPDATE print_queue SET status = ?, retryCount = ? WHERE id = ?")
                                .bindAll(status, job.retryCount + 1, job.id)
                                .exec());
    if (!updated)
        return Error { updated.errorMessage() };
    return status;
}

Result<QList<QVariantMap>> PrintQueue::recentJobs()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    return db->prepare("SELECT * FROM print_queue ORDER BY createdAt DESC, rowid DESC LIMIT 50").fetchAllMaps();
}

Result<void> PrintQueue::cancel(const QString &id)
{
    Result<void> done = setStatus(id, QStringLiteral("cancelled"));
    if (!done)
        return done;
    QIV_DEBUG("MPM") << QStringLiteral("Cancelled queue job: %1").arg(id);
    return {};
}

Result<void> PrintQueue::clearFinished()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Error { LocalDatabase::instance().lastError() };
    return db->prepare("DELETE FROM print_queue WHERE status IN ('completed', 'cancelled')").exec();
}

OrderedJson PrintQueue::orderToPayload(const Order &order)
{
    OrderedJson items = OrderedJson::array();
    for (const OrderItem &line : order.items) {
        OrderedJson modifiers = OrderedJson::array();
        for (const SelectedModifier &option : line.modifiers)
            modifiers.push_back({ { "id", JsonUtil::toStd(option.id) }, { "name", JsonUtil::toStd(option.name) },
                { "price", double(option.price) } });
        items.push_back({ { "id", JsonUtil::toStd(line.id) }, { "productId", JsonUtil::toStd(line.product.id) },
            { "productName", JsonUtil::toStd(line.product.name) },
            { "kategori", JsonUtil::toStd(line.product.categoryName.value_or(QString())) },
            { "price", double(line.product.price) }, { "quantity", double(line.quantity) },
            { "notes", JsonUtil::toStd(line.notes.value_or(QString())) }, { "modifiers", modifiers } });
    }
    return OrderedJson { { "id", JsonUtil::toStd(order.id) }, { "orderNumber", JsonUtil::toStd(order.orderNumber) },
        { "orderType", JsonUtil::toStd(order.orderType) }, { "cashierName", optionalText(order.cashierName) },
        { "tableName", optionalText(order.tableName) }, { "customerName", optionalText(order.customerName) },
        { "currentBatch", order.currentBatch }, { "createdAt", JsonUtil::toStd(IsoTime::toLocalIso(order.createdAt)) },
        { "items", items } };
}

Order PrintQueue::orderFromPayload(const OrderedJson &payload)
{
    QList<OrderItem> lines;
    auto items = payload.find("items");
    if (payload.is_object() && items != payload.end() && items->is_array()) {
        for (const OrderedJson &item : *items) {
            if (!item.is_object())
                continue;
            Product product;
            product.id = textOr(item, "productId", {});
            product.name = textOr(item, "productName", {});
            product.categoryId = QStringLiteral("print");
            product.categoryName = textOr(item, "kategori", {});
            product.price = JsonUtil::number(item, "price").value_or(0);
            QList<SelectedModifier> options;
            auto modifiers = item.find("modifiers");
            if (modifiers != item.end() && modifiers->is_array()) {
                for (const OrderedJson &m : *modifiers) {
                    if (m.is_object())
                        options.append(
                            { textOr(m, "id", {}), textOr(m, "name", {}), JsonUtil::number(m, "price").value_or(0) });
                }
            }
            const QString notes = textOr(item, "notes", {});
            lines.append(OrderItem(textOr(item, "id", {}), product, JsonUtil::number(item, "quantity").value_or(1),
                notes.isEmpty() ? std::nullopt : std::optional<QString>(notes), options));
        }
    }
    Order order(textOr(payload, "id", {}), textOr(payload, "orderType", QStringLiteral("dine-in")), lines,
        textOr(payload, "orderNumber", QStringLiteral("-")));
    order.cashierName = textOr(payload, "cashierName", QStringLiteral("-"));
    order.tableName = JsonUtil::string(payload, "tableName");
    order.customerName = JsonUtil::string(payload, "customerName");
    order.currentBatch = int(JsonUtil::integer(payload, "currentBatch").value_or(1));
    if (const std::optional<QString> created = JsonUtil::string(payload, "createdAt")) {
        const QDateTime parsed = IsoTime::parse(*created);
        if (parsed.isValid())
            order.createdAt = parsed;
    }
    return order;
}
