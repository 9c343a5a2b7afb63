/*
 * Supplies the push cycle with one descriptor per kind of record, whose lambdas turn a stored row
 * into a request and the cloud's answer into an Outcome. The row-by-row senders here leave
 * settling and retry counts to the cycle's loop, which goes by `accepted` and `unreachable`.
 * Customer notes are the exception: they go as one batch and are settled here, after each is
 * compared with the fingerprint taken when it was sent. The lambdas hold references to the
 * uploads, client, database and stores, so these must outlive both the descriptors and the tasks
 * they start.
 */
#include "sync/push_table.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_uploads_api.h"
#include "cloud/cloud_value.h"
#include "cloud/row_json.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sync/row_fingerprint.h"
#include "store/sync/row_ids.h"
#include "utils/log.h"

#include <QHash>
#include <QSet>

namespace {

QString statusReason(const ApiResponse &response)
{
    if (!response.hasResponse())
        return QStringLiteral("no_response");
    // A 200 or 201 is a refusal only because its body was unusable, so the number would mislead in
    // the log. outcomeOf also asks for a reason on accepted answers, where the text goes unread.
    if (response.statusCode == 200 || response.statusCode == 201)
        return QStringLiteral("invalid_response");
    return QString::number(response.statusCode);
}

QString answerOf(const ApiResponse &response, const CloudClient &client)
{
    if (!response.hasResponse())
        return response.error;
    // The body is put in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("HTTP %1: %2").arg(response.statusCode).arg(client.bodyForLog(response.body));
}

PushTable::Outcome outcomeOf(const ApiResponse &response, const CloudClient &client)
{
    // The third field is `unreachable`: a response that counts as not judged leaves the row's
    // tries unchanged, even though a reason and an answer are filled in as well.
    return { CloudUploadsApi::isAcceptedAnswer(response), statusReason(response), response.isNotJudged(),
        answerOf(response, client) };
}

OrderedJson shiftBody(const QVariantMap &row, const QString &deviceId)
{
    OrderedJson shift = OrderedJson::object();
    shift["sync_id"] = syncIdOf(row).toStdString();
    // Pairs of cloud key and column name. A column that needs no fallback is added here; those
    // with a default value follow below.
    static const std::pair<const char *, const char *> kColumns[]
        = { { "cashier_name", "cashierName" }, { "start_time", "startTime" }, { "end_time", "endTime" },
              { "starting_cash", "startingCash" }, { "ending_cash", "endingCash" }, { "expected_cash", "expectedCash" },
              { "actual_cash", "actualCash" }, { "difference", "difference" }, { "total_sales", "totalSales" },
              { "total_discount", "totalDiscount" }, { "total_transactions", "totalTransactions" } };
    for (const auto &[key, name] : kColumns)
        shift[key] = RowJson::column(row, name);
    shift["total_cash"] = RowJson::columnOr(row, "totalCash", 0);
    shift["total_non_cash"] = RowJson::columnOr(row, "totalNonCash", 0);
    // The row's own device id comes first; the session's id is only the fallback, which is why the
    // shifts table asks the loop for one.
    shift["device_id"] = RowJson::columnOr(row, "device_id", deviceId.toStdString());
    shift["status"] = RowJson::column(row, "status");
    return shift;
}

// A refund's entries also name the sale they give back (by its sync id, as
// the cloud knows it) and the "refund" entry the lines given back, so that
// another till, or this one after a sign-in, takes the refund off the right
// sale and its units off the products sold. A cloud that does not know the
// two keys ignores them.
OrderedJson cashEntryBody(const QVariantMap &row, const std::optional<QString> &saleSyncId)
{
    OrderedJson entry = OrderedJson::object();
    entry["sync_id"] = syncIdOf(row).toStdString();
    entry["type"] = RowJson::column(row, "type");
    entry["amount"] = RowJson::column(row, "amount");
    entry["notes"] = RowJson::column(row, "notes");
    entry["cashier_name"] = RowJson::column(row, "cashierName");
    // The drawer's direct upload sends the entry's time too; a refund's
    // entries reach the cloud only through this push, and without it the
    // cloud would date them by their arrival.
    entry["created_at"] = RowJson::column(row, "createdAt");
    // Without a sale the key is left out altogether, not sent as null.
    if (saleSyncId)
        entry["sale_id"] = saleSyncId->toStdString();
    // The column holds JSON text. Anything that does not parse to an array drops this key only,
    // and the entry itself still goes out.
    const Result<OrderedJson> lines = JsonUtil::parse(row.value(QStringLiteral("refund_items")).toString());
    if (lines && lines->is_array())
        entry["refund_items"] = *lines;
    return entry;
}

// Differs from outcomeOf in one point: with no response the reason is the transport's own error
// text instead of "no_response". Row and token are taken by value because the coroutine may
// outlast the caller's copies.
QCoro::Task<PushTable::Outcome> sendAttendance(
    CloudUploadsApi &uploads, CloudClient &client, QVariantMap row, QString token)
{
    const ApiResponse response = co_await uploads.postAttendance(row, syncIdOf(row), std::move(token));
    co_return PushTable::Outcome { CloudUploadsApi::isAcceptedAnswer(response),
        response.hasResponse() ? statusReason(response) : response.error, response.isNotJudged(),
        answerOf(response, client) };
}

// A sale the store cannot read goes the way of one the cloud never answered:
// its text is the try's answer.
ApiResponse unread(const QString &error)
{
    QIV_WARN("API") << "uploadTransaction error: " + error;
    ApiResponse failed;
    failed.error = error;
    return failed;
}

// The sale arrives in one of three states: the read failed, no such sale is stored, or it is
// there. Only the last makes a request; the other two become a response with just an error text,
// so all three share the failure path below. Acceptance then has two levels: the answer as a
// whole, and the entry for this sale inside it.
QCoro::Task<PushTable::Outcome> sendSale(
    CloudUploadsApi &uploads, CloudClient &client, QString id, Result<std::optional<StoredSale>> sale)
{
    // Taken before the sale is moved into the upload, since the results in the answer are matched
    // by it afterwards. Log lines keep using the local id.
    const QString syncId = sale && *sale ? (*sale)->syncId : id;
    ApiResponse response;
    if (!sale)
        response = unread(sale.errorMessage());
    else if (!*sale)
        response = unread(QStringLiteral("%1 is not stored").arg(id));
    else
        response = co_await uploads.uploadTransaction(std::move(**sale));
    if (!CloudUploadsApi::isAcceptedAnswer(response)) {
        // The status only chooses the wording of the log line; both branches end in the same
        // refused outcome.
        if (response.statusCode != 200 && response.statusCode != 201)
            QIV_WARN("Sync") << "Transaction " + id + " failed HTTP " + QString::number(response.statusCode) + ": "
                    + client.bodyForLog(response.body);
        else
            QIV_WARN("Sync") << "Transaction " + id
                    + " answer is not a JSON object: " + client.bodyForLog(response.body);
        co_return PushTable::Outcome { false, statusReason(response), response.isNotJudged(),
            answerOf(response, client) };
    }
    // value() is taken unchecked, which relies on isAcceptedAnswer having turned away a body that
    // is not a JSON object.
    const OrderedJson answer = JsonUtil::parse(response.body).value();
    const auto results = answer.find("results");
    // An answer without a results array, or with no entry for this sale, counts as accepted.
    if (results != answer.end() && results->is_array()) {
        for (const OrderedJson &entry : *results) {
            // The order of these checks matters: the key must exist before a const object is
            // indexed with it, and get<std::string>() throws on another type.
            if (!entry.is_object() || !entry.contains("sync_id") || !entry["sync_id"].is_string()
                || QString::fromStdString(entry["sync_id"].get<std::string>()) != syncId)
                continue;
            // Only "failed" refuses the sale; another status, or none, accepts it. For example, an
            // entry with status "failed" and no reason gives "server_rejected". `unreachable` is
            // false here because the cloud did judge the sale, so the try counts.
            if (entry.contains("status") && entry["status"] == "failed") {
                const auto reasonText = JsonUtil::string(entry, "reason");
                const QString reason = reasonText ? *reasonText : QStringLiteral("server_rejected");
                QIV_WARN("Sync") << "Transaction " + id + " server rejected: " + reason;
                co_return PushTable::Outcome { false, reason, false, answerOf(response, client) };
            }
            // The first entry with this sync id decides; later ones are not looked at.
            break;
        }
    }
    co_return PushTable::Outcome { true, QString() };
}

QCoro::Task<PushTable::Outcome> sendShift(
    CloudUploadsApi &uploads, CloudClient &client, QVariantMap row, QString deviceId)
{
    co_return outcomeOf(co_await uploads.postShift(shiftBody(row, deviceId)), client);
}

QCoro::Task<PushTable::Outcome> sendCashEntry(
    CloudUploadsApi &uploads, CloudClient &client, SyncQueueStore &queue, QVariantMap row)
{
    std::optional<QString> saleSyncId;
    // An entry without a sale leaves saleSyncId unset, and cashEntryBody then omits the key.
    if (const QString saleId = row.value(QStringLiteral("sale_id")).toString(); !saleId.isEmpty()) {
        // The till's own sales keep their id as their sync id: the id
        // stands in when the lookup fails.
        const Result<QString> synced = queue.saleSyncId(saleId);
        saleSyncId = synced ? *synced : saleId;
    }
    co_return outcomeOf(co_await uploads.postCashEntry(cashEntryBody(row, saleSyncId)), client);
}

QCoro::Task<PushTable::Outcome> sendItem(CloudUploadsApi &uploads, OrderedJson item, QString type)
{
    const CloudUploadsApi::ItemUpload sent = co_await uploads.sendSingleItem(std::move(item), type);
    // sendSingleItem gives back a verdict without the cloud's text, so `answer` stays empty and
    // the fixed reason stands in for it. The reason is filled in on success too, where it is not
    // used.
    co_return PushTable::Outcome { sent == CloudUploadsApi::ItemUpload::Accepted, QStringLiteral("upload_failed"),
        sent == CloudUploadsApi::ItemUpload::Unreachable };
}

// `type` does double duty: it picks the fields in itemBody and is handed to the upload along with
// the item.
PushTable itemTable(CloudUploadsApi &uploads, SyncQueueStore &queue, SyncQueueStore::Table table, const QString &type,
    const QString &step, const QString &kind, const QString &noun)
{
    PushTable item { table, step, kind, noun };
    item.honoursForce = false;
    // `type` is copied because the callers pass temporaries that are gone by the time the loop
    // sends a row; uploads and queue are held by reference.
    item.send = [&uploads, &queue, type](QVariantMap row, PushTable::Session) {
        return sendItem(uploads, PushTable::itemBody(queue, type, row), type);
    };
    return item;
}

// Runs in three steps: build the request and remember what was sent, check the answer, then settle
// the notes it covers. Each early return leaves the notes as they are in the store, and no tries
// are counted here.
QCoro::Task<void> sendCustomerNotes(CloudUploadsApi &uploads, CloudClient &client, LocalDatabase &database,
    SyncQueueStore &queue, QList<QVariantMap> rows, QString token)
{
    if (client.baseUrl().isEmpty())
        co_return;
    OrderedJson notes = OrderedJson::array();
    // Fingerprint of each note as it was sent, by id. It shows after the wait whether the stored
    // note is still the one the cloud received.
    QHash<QString, QByteArray> sent;
    QSet<QString> sentAsDeleted;
    for (const QVariantMap &row : rows) {
        const QString id = idOf(row);
        const bool deleted = row.value(QStringLiteral("sync_status")).toString() == QLatin1String("pending_delete");
        QString customerId = row.value(QStringLiteral("customerId")).toString();
        // The prefix is local to the till's ids: "srv_42" goes out as "42", and an id without it
        // is sent unchanged.
        if (customerId.startsWith(QLatin1String("srv_")))
            customerId.remove(0, 4);
        notes.push_back(OrderedJson { { "device_note_id", id.toStdString() },
            { "customer_id", customerId.toStdString() }, { "content", RowJson::column(row, "content") },
            { "created_at", RowJson::column(row, "createdAt") }, { "deleted", deleted } });
        // The status is part of the fingerprint, so a note marked for deletion while the request
        // was under way no longer matches, even if its text is the same.
        sent.insert(id, RowFingerprint::of(row, RowFingerprint::Status::Counts));
        if (deleted)
            sentAsDeleted.insert(id);
    }
    const ApiResponse response = co_await uploads.postCustomerNotes(std::move(notes), std::move(token));
    if (!response.hasResponse()) {
        QIV_WARN("Sync") << "_pushCustomerNotes error: " + response.error;
        co_return;
    }
    if (response.statusCode != 200) {
        QIV_WARN("Sync") << "_pushCustomerNotes HTTP " + QString::number(response.statusCode);
        co_return;
    }
    if (!CloudUploadsApi::isAcceptedAnswer(response)) {
        QIV_WARN("Sync") << "_pushCustomerNotes error: answer is not a JSON object";
        co_return;
    }
    const OrderedJson answer = JsonUtil::parse(response.body).value();
    QStringList listed;
    if (answer.contains("synced_ids") && answer["synced_ids"].is_array()) {
        // Ids that are not strings are taken by their JSON text, so a number 17 becomes "17" and
        // can still match a sent note.
        for (const OrderedJson &id : answer["synced_ids"])
            listed.append(
                id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump()));
    }
    const qint64 skipped = answer.contains("skipped") ? CloudValue::integerOf(answer["skipped"]) : 0;
    // The database may have been closed during the wait for the answer, so this is checked before
    // the queue is used again.
    if (!database.database())
        co_return;
    QStringList toSettle;
    // Three cases. Listed ids settle just those notes, whatever the skipped count says. No ids
    // but, say, skipped = 3 settles nothing, and the notes wait for a later batch. Neither means
    // the answer names no notes at all, and every note sent is taken as received.
    if (!listed.isEmpty()) {
        toSettle = listed;
        QIV_INFO("Sync") << QStringLiteral("Customer notes synced: %1").arg(listed.size());
    } else if (skipped != 0) {
        QIV_INFO("Sync") << QStringLiteral("Customer notes: %1 dilewati server, coba lagi nanti").arg(skipped);
    } else {
        toSettle = sent.keys();
        QIV_INFO("Sync") << QStringLiteral("Customer notes synced (legacy fallback): %1").arg(sent.size());
    }
    for (const QString &id : toSettle) {
        // An id that was not in this batch has no fingerprint to compare with, so it is ignored.
        if (!sent.contains(id))
            continue;
        const std::optional<QVariantMap> now = queue.customerNote(id);
        if (!now || RowFingerprint::of(*now, RowFingerprint::Status::Counts) != sent.value(id))
            continue; // edited or deleted meanwhile: stays pending for the next batch
        (void)queue.settleCustomerNote(id, sentAsDeleted.contains(id));
    }
}

// Notes go in one batch, new, edited and deleted alike; the cloud's answer
// names the notes it took.
PushTable customerNotes(CloudUploadsApi &uploads, CloudClient &client, LocalDatabase &database, SyncQueueStore &queue)
{
    PushTable notes { std::nullopt, QStringLiteral("_pushCustomerNotes"), QStringLiteral("Customer note"),
        QStringLiteral("customer note(s)") };
    notes.honoursForce = false;
    // The request carries the session's token, which the loop fetches only for tables marked this
    // way.
    notes.signedInOnly = true;
    // Listing uses the store the loop passes in, while settling uses the queue captured here, so
    // both must work on the same database.
    notes.batch = PushTable::Batch { [](SyncQueueStore &store) { return store.pendingCustomerNotes(); },
        [&uploads, &client, &database, &queue](QList<QVariantMap> rows, PushTable::Session session) {
            return sendCustomerNotes(uploads, client, database, queue, std::move(rows), std::move(session.token));
        } };
    return notes;
}

} // namespace

PushTable PushTable::sales(CloudUploadsApi &uploads, CloudClient &client, TransactionDao &sales)
{
    PushTable table { SyncQueueStore::Table::Transactions, QStringLiteral("_pushTransactions"),
        QStringLiteral("Transaction"), QStringLiteral("transaction(s)") };
    table.skipSynced = true;
    table.sentElsewhere = [&uploads](const QString &id) { return uploads.isSaleUploading(id); };
    // Only the id is used from the row. The sale itself is read through the DAO at the moment of
    // sending, so the upload carries what is stored then.
    table.send = [&uploads, &client, &sales](QVariantMap row, Session) {
        const QString id = idOf(row);
        return sendSale(uploads, client, id, sales.read(id));
    };
    return table;
}

QList<PushTable> PushTable::records(
    CloudUploadsApi &uploads, CloudClient &client, LocalDatabase &database, Stores stores)
{
    PushTable attendance { SyncQueueStore::Table::Attendance, QStringLiteral("_pushAttendance"),
        QStringLiteral("Attendance"), QStringLiteral("attendance(s)") };
    // Makes the loop fetch the token that postAttendance is given.
    attendance.signedInOnly = true;
    attendance.skipSynced = true;
    attendance.send = [&uploads, &client](QVariantMap row, Session session) {
        return sendAttendance(uploads, client, std::move(row), std::move(session.token));
    };

    PushTable shifts { SyncQueueStore::Table::Shifts, QStringLiteral("_pushShifts"), QStringLiteral("Shift"),
        QStringLiteral("shift(s)") };
    // Fills session.deviceId, the fallback in shiftBody for a shift stored without one.
    shifts.needsDeviceId = true;
    shifts.send = [&uploads, &client](QVariantMap row, Session session) {
        return sendShift(uploads, client, std::move(row), std::move(session.deviceId));
    };

    PushTable cash { SyncQueueStore::Table::CashEntries, QStringLiteral("_pushCashEntries"),
        QStringLiteral("Cash entry"), QStringLiteral("cash entry(s)") };
    // Binds to the queue itself and not to `stores`, a parameter that is gone once this function
    // returns.
    cash.send = [&uploads, &client, &queue = stores.queue](
                    QVariantMap row, Session) { return sendCashEntry(uploads, client, queue, std::move(row)); };

    // The order is the upload order. Sales come before the cash entries that may refer to them,
    // and raw materials before the products whose links name them.
    return { attendance, sales(uploads, client, stores.sales), shifts, cash,
        itemTable(uploads, stores.queue, SyncQueueStore::Table::RawMaterials, QStringLiteral("raw_material"),
            QStringLiteral("_pushRawMaterials"), QStringLiteral("RawMaterial"),
            QStringLiteral("raw_material(s) to server")),
        itemTable(uploads, stores.queue, SyncQueueStore::Table::Products, QStringLiteral("product"),
            QStringLiteral("_pushProducts"), QStringLiteral("Product"), QStringLiteral("product(s) to server")),
        itemTable(uploads, stores.queue, SyncQueueStore::Table::Customers, QStringLiteral("customer"),
            QStringLiteral("_pushCustomers"), QStringLiteral("Customer"), QStringLiteral("customer(s) to server")),
        customerNotes(uploads, client, database, stores.queue) };
}

// Three kinds share the id, sync id and name; a type other than raw_material or product gets the
// customer fields.
OrderedJson PushTable::itemBody(SyncQueueStore &queue, const QString &type, const QVariantMap &row)
{
    const QString id = idOf(row);
    OrderedJson item = OrderedJson::object();
    item["id"] = id.toStdString();
    item["sync_id"] = syncIdOf(row).toStdString();
    item["name"] = RowJson::column(row, "name");
    if (type == QLatin1String("raw_material")) {
        item["unit"] = RowJson::column(row, "unit");
        item["stock"] = RowJson::column(row, "stock");
        // Two fallbacks in turn: costPrice, then cost, then 0. A row with no costPrice and a cost
        // of 1200 sends 1200.
        item["cost_price"] = RowJson::columnOr(row, "costPrice", RowJson::columnOr(row, "cost", 0));
    } else if (type == QLatin1String("product")) {
        item["category_id"] = RowJson::column(row, "categoryId");
        item["price"] = RowJson::column(row, "price");
        item["cost_price"] = RowJson::columnOr(row, "costPrice", 0);
        item["stock"] = RowJson::column(row, "stock");
        // The fallbacks here and for is_available make a product without these columns go out as
        // untracked and available.
        item["tracking_mode"] = RowJson::columnOr(row, "trackingMode", "none");
        item["description"] = RowJson::column(row, "description");
        item["sku"] = RowJson::column(row, "sku");
        item["is_available"] = RowJson::columnOr(row, "isAvailable", 1);
        item["updated_at"] = RowJson::column(row, "updatedAt");
        OrderedJson materials = OrderedJson::array();
        auto links = queue.productRawMaterials(id);
        if (links.isOk()) {
            for (const QVariantMap &link : links.value()) {
                OrderedJson material = OrderedJson::object();
                material["raw_material_id"] = RowJson::column(link, "rawMaterialId");
                material["quantity_used"] = RowJson::column(link, "quantityUsed");
                material["unit"] = RowJson::column(link, "unit");
                materials.push_back(std::move(material));
            }
        }
        // The key is present for each product, as an empty array when it has no links.
        item["raw_materials"] = std::move(materials);
    } else {
        // These columns have the same names as the cloud's keys, so one list serves for both.
        for (const char *name : { "phone", "email", "birth_date", "address", "notes" })
            item[name] = RowJson::column(row, name);
    }
    return item;
}
