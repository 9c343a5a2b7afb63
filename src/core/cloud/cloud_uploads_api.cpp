/*
 * Sends locally stored records to the cloud and, for the pending batches, marks in the queue what
 * the cloud confirmed. The batch methods read their rows from the queue, build one JSON body or
 * one form per row, wait for the answer and only then mark rows. The single-record methods hand
 * the outcome back to their caller and mark nothing. Because other work can run during each wait,
 * a set of sale ids and a running flag keep overlapping calls from sending the same data, and
 * sales are compared with their current row before being marked.
 */
#include "cloud/cloud_uploads_api.h"

#include "cloud/cloud_client.h"

#include "store/database/local_database.h"
#include "store/sync/sync_queue_store.h"
#include "utils/log.h"

#include "cloud/cloud_request.h"
#include "cloud/photo_compressor.h"
#include "cloud/row_json.h"
#include "cloud/sale_upload.h"
#include "store/sales/transaction_dao.h"
#include "store/sync/row_fingerprint.h"
#include "store/sync/row_ids.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMultiHash>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTemporaryFile>

namespace {

// Adds one text field to a form, encoded as UTF-8. The name is put into the header without
// escaping, so it has to be a plain fixed name, as at all call sites here.
void appendField(QHttpMultiPart &parts, const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    parts.append(part);
}

// Counts an absent column, an invalid value and a null as missing. An empty text is not missing,
// so a note of "" is still sent as an empty field.
bool isMissing(const QVariantMap &row, const char *key)
{
    const auto it = row.constFind(QLatin1String(key));
    return it == row.constEnd() || !it->isValid() || it->isNull();
}

// Gives the fallback for an absent key and for an explicit null. A present value of an unexpected
// type is returned unchanged, so callers still have to check the type. The result is a copy and
// does not depend on the object staying alive.
OrderedJson fieldOr(const OrderedJson &object, const char *key, OrderedJson fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    return *it;
}

} // namespace

CloudUploadsApi::CloudUploadsApi(
    CloudClient &client, LocalDatabase &database, SyncQueueStore &queue, TransactionDao &sales)
    : m_client(client), m_database(database), m_queue(queue), m_sales(sales)
{ }

// A true result also means the same body will parse again as an object. Callers rely on that when
// they parse it a second time and take value() without a check.
bool CloudUploadsApi::isAcceptedAnswer(const ApiResponse &response)
{
    if (response.statusCode != 200 && response.statusCode != 201)
        return false;
    auto parsed = JsonUtil::parse(response.body);
    return parsed.isOk() && parsed.value().is_object();
}

// Sends one sale and returns the answer without judging it or marking the sale; both are left to
// the caller. While it runs the sale's id is in the in-flight set, which makes the bulk upload
// skip it.
QCoro::Task<ApiResponse> CloudUploadsApi::uploadTransaction(StoredSale sale)
{
    auto upload = SaleUpload::of(sale, false, QString());
    if (!upload.isOk()) {
        QIV_WARN("API") << "uploadTransaction error: " + upload.errorMessage();
        // A sale that cannot be built is reported in the same form as a failed send, with only the
        // error set, so the caller has one failure path.
        ApiResponse failed;
        failed.error = upload.errorMessage();
        co_return failed;
    }
    OrderedJson body = OrderedJson::object();
    body["items"] = OrderedJson::array({ upload.value() });
    const QString id = sale.sale.id;
    // Only the call that added the id may remove it. If the batch already holds sale A when this
    // call starts, registered is false and A stays in the set until the batch ends. Removing it
    // here would let a further upload of A start while the batch is still sending.
    const bool registered = !m_salesInFlight.contains(id);
    m_salesInFlight.insert(id);
    // The guard runs on each way out, including destruction of the suspended coroutine, so an id
    // cannot stay in the set and block its sale for good. The id is captured by copy.
    const auto done = qScopeGuard([this, id, registered] {
        if (registered)
            m_salesInFlight.remove(id);
    });
    ApiResponse response
        = co_await m_client.post(QStringLiteral("/sync/upload"), std::move(body), kRecordUploadTimeout);
    if (!response.hasResponse())
        QIV_WARN("API") << "uploadTransaction error: " + response.error;
    co_return response;
}

// Takes a snapshot of the unsynced sales, claims them, sends them in one request, then marks those
// that the cloud confirmed and that have not changed since. A sale that fails at any step stays
// unsynced for a later run.
QCoro::Task<int> CloudUploadsApi::uploadPendingTransactions()
{
    auto rows = m_queue.unsyncedTransactions();
    if (!rows.isOk()) {
        QIV_WARN("API") << "uploadPendingTransactions error: " + rows.errorMessage();
        co_return 0;
    }
    // Each sale is read whole before the first suspension, beside the row
    // its answer is checked against, so what is sent is what was fingerprinted.
    struct Pending
    {
        // The local primary key. It names the row in the in-flight set, the fingerprint table and
        // the queue, while the cloud's answer may use the sync id instead.
        QString id;
        // Digest of the queue row at the time the sale was read, compared with a fresh one after
        // the answer.
        QByteArray fingerprint;
        // Has two ways to hold no sale: a failed read, and a successful read that found nothing.
        // Both are turned into a skip when the body is built.
        Result<std::optional<StoredSale>> sale;
    };
    QList<Pending> pending;
    for (const QVariantMap &row : rows.value()) {
        const QString id = idOf(row);
        // A sale that uploadTransaction is sending right now is left to that call.
        if (!m_salesInFlight.contains(id))
            pending.append(Pending { id, RowFingerprint::of(row), m_sales.read(id) });
    }
    if (pending.isEmpty())
        co_return 0;
    QIV_INFO("API") << QStringLiteral("Uploading %1 pending transactions...").arg(pending.size());
    // Claimed before the first suspension, so a push starting meanwhile
    // leaves these sales to this batch.
    QStringList claimed;
    for (const Pending &sale : std::as_const(pending))
        claimed.append(sale.id);
    // None of these ids was in the set, because the filter above ran without a suspension in
    // between. The release below can therefore remove them all without dropping another call's
    // claim.
    for (const QString &id : std::as_const(claimed))
        m_salesInFlight.insert(id);
    // Frees the whole claim on every exit, including sales that were skipped as damaged and never
    // sent. The list is captured by copy.
    const auto released = qScopeGuard([this, claimed] {
        for (const QString &id : claimed)
            m_salesInFlight.remove(id);
    });

    const QString deviceId = co_await m_client.getDeviceId();
    OrderedJson items = OrderedJson::array();
    // Answers name rows by sync id; the batch knows which rows those are, so
    // marking goes by primary key instead of scanning for the sync id.
    QMultiHash<QString, QString> rowsBySyncId;
    // Fingerprints by primary key, filled only for the sales that really go into the request.
    QHash<QString, QByteArray> sentContent;
    for (const Pending &sale : std::as_const(pending)) {
        // One damaged row must not hold back the rest of the batch.
        Result<OrderedJson> upload = !sale.sale ? Result<OrderedJson>::failure(sale.sale.errorMessage())
            : !sale.sale.value()                ? Result<OrderedJson>::failure(QStringLiteral("not stored"))
                                                : SaleUpload::of(*sale.sale.value(), true, deviceId);
        if (!upload.isOk()) {
            QIV_WARN("API") << "uploadPendingTransactions skipped " + sale.id + ": " + upload.errorMessage();
            continue;
        }
        // Each sale is entered under its sync id and under its primary key, so an answer naming it
        // either way is matched. A multi hash is needed because one sync id may lead to several
        // rows, and a plain hash would keep only the last.
        rowsBySyncId.insert(sale.sale.value()->syncId, sale.id);
        rowsBySyncId.insert(sale.id, sale.id);
        sentContent.insert(sale.id, sale.fingerprint);
        items.push_back(std::move(upload.value()));
    }
    // True when every sale was skipped above; no empty request is sent.
    if (items.empty())
        co_return 0;

    OrderedJson body = OrderedJson::object();
    body["items"] = std::move(items);
    const ApiResponse response
        = co_await m_client.post(QStringLiteral("/sync/upload"), std::move(body), kRecordUploadTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "uploadPendingTransactions error: " + response.error;
        co_return 0;
    }
    int count = 0;
    if (isAcceptedAnswer(response)) {
        const OrderedJson answer = JsonUtil::parse(response.body).value();
        // An answer without results gives an empty array, so nothing is marked: a bare 200 is not
        // taken as proof for any sale.
        const OrderedJson results = fieldOr(answer, "results", OrderedJson::array());
        // The database may have been closed during the wait. The rows then stay unsynced, although
        // the cloud may already have them.
        if (m_database.database() && results.is_array()) {
            for (const OrderedJson &entry : results) {
                // Only an explicit "success" counts. A missing status falls back to an empty text
                // and is passed over like a failure.
                if (!entry.is_object() || fieldOr(entry, "status", "") != "success")
                    continue;
                // A sync id that came as a number is compared by its JSON text, so 42 looks up
                // "42".
                const OrderedJson id = fieldOr(entry, "sync_id", "");
                const QString syncId = id.is_string() ? QString::fromStdString(id.get<std::string>())
                                                      : QString::fromStdString(id.dump());
                // An id that was not part of this batch matches no row and is ignored.
                const QStringList ids = rowsBySyncId.values(syncId);
                if (ids.isEmpty())
                    continue;
                bool marked = false;
                for (const QString &id : ids) {
                    // The cashier keeps working during the request: a sale
                    // held, paid or voided again meanwhile stays unsynced.
                    const std::optional<QVariantMap> now = m_queue.row(SyncQueueStore::Table::Transactions, id);
                    // Also covers a row that has vanished. Marking a changed row would lose the
                    // newer content, since a synced sale is not picked up again by this upload.
                    if (!now || RowFingerprint::of(*now) != sentContent.value(id)) {
                        QIV_INFO("API") << "uploadPendingTransactions: " + id + " changed during upload, stays pending";
                        continue;
                    }
                    // The marking call stands on the left of the || on purpose: with the operands
                    // swapped, the first success would short-circuit and the remaining rows of
                    // this entry would never be marked.
                    marked = m_queue.markTransactionSynced(id).isOk() || marked;
                }
                // One result entry adds at most 1, however many rows it matched.
                if (marked)
                    ++count;
            }
        }
    } else if (response.statusCode == 200 || response.statusCode == 201) {
        // A page sent in the cloud's place with status 200 ends here: nothing is marked. Other
        // statuses also leave all sales pending.
        QIV_WARN("API") << "uploadPendingTransactions error: answer is not a JSON object";
    }
    QIV_INFO("API") << QStringLiteral("uploadPendingTransactions: %1 berhasil").arg(count);
    co_return count;
}

// Reduces the three outcomes to accepted or not. A caller that must tell a refusal from an outage
// needs sendSingleItem.
QCoro::Task<bool> CloudUploadsApi::uploadSingleItem(OrderedJson item, QString type)
{
    co_return co_await sendSingleItem(std::move(item), std::move(type)) == ItemUpload::Accepted;
}

// Sends one record of any type through the same endpoint as the sales, then looks for its entry in
// the results. An accepted product with a local photo is followed by a file upload. The queue is
// not touched.
QCoro::Task<CloudUploadsApi::ItemUpload> CloudUploadsApi::sendSingleItem(OrderedJson item, QString type)
{
    if (!item.is_object()) {
        QIV_WARN("API") << "uploadSingleItem " + type + " error: item is not an object";
        co_return ItemUpload::Refused;
    }
    // "id" takes precedence, and "sync_id" is used only when the id is absent or null. The value
    // keeps its JSON type, which matters for the comparison with the answer below.
    OrderedJson syncId = fieldOr(item, "id", nullptr);
    if (syncId.is_null())
        syncId = fieldOr(item, "sync_id", nullptr);
    // Replaces any type and sync_id the item brought along. The item is this coroutine's own copy,
    // so the caller's record does not change.
    item["type"] = type.toStdString();
    item["sync_id"] = syncId;
    const OrderedJson photo = fieldOr(item, "photoPath", nullptr);

    OrderedJson body = OrderedJson::object();
    body["items"] = OrderedJson::array({ item });
    const ApiResponse response
        = co_await m_client.post(QStringLiteral("/sync/upload"), std::move(body), kRecordUploadTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "uploadSingleItem " + type + " error: " + response.error;
        // Failures without an HTTP answer are split here: an unreachable cloud says nothing about
        // the record, while any other send error counts as a refusal.
        co_return response.isUnreachable() ? ItemUpload::Unreachable : ItemUpload::Refused;
    }
    if (response.statusCode != 200 && response.statusCode != 201) {
        QIV_WARN("API") << "uploadSingleItem " + type + " HTTP " + QString::number(response.statusCode) + ": "
                + m_client.bodyForLog(response.body);
        // A busy cloud is reported like an unreachable one, so a temporary overload is not held
        // against the record.
        co_return response.isBusy() ? ItemUpload::Unreachable : ItemUpload::Refused;
    }
    if (!isAcceptedAnswer(response)) {
        QIV_WARN("API") << "uploadSingleItem " + type + " error: answer is not a JSON object";
        co_return ItemUpload::Refused;
    }
    const OrderedJson answer = JsonUtil::parse(response.body).value();
    const OrderedJson results = fieldOr(answer, "results", OrderedJson::array());
    if (results.is_array() && !results.empty()) {
        // Starts with the first entry and switches to the one with this item's sync id if there is
        // one. With entries "a" and "b" and an item "b", the second is picked. The comparison is
        // strict about type: 7 does not equal "7", and the first entry is then used.
        const OrderedJson *picked = &results.front();
        for (const OrderedJson &entry : results) {
            if (entry.is_object() && entry.contains("sync_id") && entry["sync_id"] == syncId) {
                picked = &entry;
                break;
            }
        }
        // Only an explicit "failed" refuses the item. An entry without a status, or no results at
        // all, counts as accepted, unlike in the bulk sale upload, which requires "success".
        if (picked->is_object() && fieldOr(*picked, "status", "") == "failed") {
            const OrderedJson reason = fieldOr(*picked, "reason", "");
            QIV_WARN("API") << "uploadSingleItem " + type + " server rejected: "
                    + (reason.is_string() ? QString::fromStdString(reason.get<std::string>())
                                          : QString::fromStdString(reason.dump()));
            co_return ItemUpload::Refused;
        }
    }
    // The photo follows only after the record was accepted. A path starting with "http" is already
    // a server address and is not uploaded. The result of uploadFile is not looked at, so a failed
    // photo does not change the outcome of the record.
    if (type == QLatin1String("product") && photo.is_string()) {
        const QString path = QString::fromStdString(photo.get<std::string>());
        if (!path.isEmpty() && !path.startsWith(QLatin1String("http"))) {
            const QString related = syncId.is_string() ? QString::fromStdString(syncId.get<std::string>())
                                                       : QString::fromStdString(syncId.dump());
            co_await m_client.uploadFile(path, related);
        }
    }
    co_return ItemUpload::Accepted;
}

// Sends all pending commission records as one list and marks all of them when the cloud accepts
// it. It does not look for results per record, so the list succeeds or fails as a whole.
QCoro::Task<int> CloudUploadsApi::uploadPendingCommissionRecords()
{
    if (m_commissionUploadRunning)
        co_return 0;
    // Set before the first suspension. Test and set therefore cannot be separated by another call
    // on this thread, which would let both runs read the same rows.
    m_commissionUploadRunning = true;
    // Clears the flag through a destructor, so each co_return and a destroyed coroutine reset it.
    // A flag left set would turn every later run into an immediate 0.
    struct Release
    {
        bool &running;
        ~Release() { running = false; }
    } release { m_commissionUploadRunning };

    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return 0;
    auto rows = m_queue.pendingCommissionRecords();
    if (!rows.isOk()) {
        QIV_WARN("API") << "uploadPendingCommissionRecords error: " + rows.errorMessage();
        co_return 0;
    }
    if (rows.value().isEmpty())
        co_return 0;

    // The columns sent for each record. The local id is not among them; it is collected separately
    // in ids for marking the rows afterwards.
    static const char *const kColumns[] = { "commission_group_id", "user_id", "order_number", "product_id",
        "product_name", "employee_name", "base_amount", "commission_value_type", "commission_value", "amount",
        "transaction_date", "created_at", "status" };
    OrderedJson records = OrderedJson::array();
    QList<qint64> ids;
    for (const QVariantMap &row : rows.value()) {
        OrderedJson record = OrderedJson::object();
        for (const char *name : kColumns) {
            // A column the row does not have is left out of the record and not sent as null.
            if (row.contains(QLatin1String(name)))
                record[name] = RowJson::column(row, name);
        }
        records.push_back(std::move(record));
        ids.append(row.value(QStringLiteral("id")).toLongLong());
    }
    OrderedJson body = OrderedJson::object();
    body["records"] = std::move(records);
    const ApiResponse response
        = co_await m_client.post(QStringLiteral("/commissions/sync-records"), std::move(body), kRecordUploadTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "uploadPendingCommissionRecords error: " + response.error;
        co_return 0;
    }
    // Stricter than isAcceptedAnswer alone, which would also let a 201 pass.
    if (response.statusCode != 200 || !isAcceptedAnswer(response)) {
        QIV_WARN("API") << "uploadPendingCommissionRecords failed: " + QString::number(response.statusCode);
        co_return 0;
    }
    int count = 0;
    for (qint64 id : ids) {
        // A record whose marking fails is not counted and stays pending, so a later run sends it
        // again.
        if (m_queue.markCommissionRecordSynced(id).isOk())
            ++count;
    }
    QIV_INFO("API") << QStringLiteral("uploadPendingCommissionRecords: %1 synced").arg(count);
    co_return count;
}

// Builds the form for both attendance uploads. The returned form owns the compressed photo as its
// child, so whoever holds the form keeps the file alive and deletes it by deleting the form.
std::unique_ptr<QHttpMultiPart> CloudUploadsApi::attendanceMultipart(
    const QVariantMap &row, const std::optional<QString> &syncId, PhotoCompressor &photos)
{
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    // Without a sync id the field is left out completely, not sent empty.
    if (syncId)
        appendField(*parts, QStringLiteral("sync_id"), *syncId);
    appendField(*parts, QStringLiteral("user_id"), row.value(QStringLiteral("userId")).toString());
    appendField(*parts, QStringLiteral("user_name"), row.value(QStringLiteral("userName")).toString());
    appendField(*parts, QStringLiteral("type"), row.value(QStringLiteral("type")).toString());
    appendField(*parts, QStringLiteral("timestamp"), row.value(QStringLiteral("timestamp")).toString());
    if (!isMissing(row, "note"))
        appendField(*parts, QStringLiteral("note"), row.value(QStringLiteral("note")).toString());
    // A server address is never read as a local file; only a photo this till
    // took and still has is sent, as a compressed copy.
    const QString photo = row.value(QStringLiteral("photoPath")).toString();
    if (!photo.isEmpty() && !photo.startsWith(QLatin1String("http")) && QFileInfo(photo).isFile()) {
        Result<std::unique_ptr<QTemporaryFile>> copy = photos.compress(photo);
        // A photo that cannot be compressed is only logged. The attendance entry itself still goes
        // out, without a picture.
        if (!copy) {
            QIV_WARN("Sync") << "Photo compress error: " + copy.errorMessage();
        } else {
            // Keeps the original name up to its last dot and replaces the ending, because the copy
            // is sent as JPEG: "in.front.png" becomes "in.front.jpg".
            QString fileName = QFileInfo(photo).completeBaseName() + QStringLiteral(".jpg");
            // A quote would end the quoted filename early, and a line break would end the header,
            // so these characters are dropped.
            fileName.remove(u'"').remove(u'\r').remove(u'\n');
            std::unique_ptr<QTemporaryFile> file = std::move(copy).value();
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                QStringLiteral("form-data; name=\"photo\"; filename=\"%1\"").arg(fileName));
            // The part does not take ownership of the device and reads it only while the request
            // is being sent. The file therefore has to live as long as the form, which the parent
            // set below ensures.
            part.setBodyDevice(file.get());
            // Removed from disk with the request that sent it.
            file.release()->setParent(parts.get());
            parts->append(part);
        }
    }
    return parts;
}

// Sends the unsent rows one after another and marks each right after its own 201, so an
// interruption loses no progress already made. The way a row fails decides whether the loop goes
// on.
QCoro::Task<int> CloudUploadsApi::uploadPendingAttendance()
{
    auto rows = m_queue.unsentAttendance();
    if (!rows.isOk()) {
        QIV_WARN("API") << "uploadPendingAttendance error: " + rows.errorMessage();
        co_return 0;
    }
    if (rows.value().isEmpty())
        co_return 0;
    // One token serves the whole run; it is not fetched again between rows.
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return 0;

    const CloudClient::HeaderList headers = CloudClient::bearerHeaders(*token);
    // The upload has no bound of its own; one that never answers would stall
    // the download after sign-in, so it gets the record-upload bound.
    const auto bound = m_client.effectiveTimeout(kRecordUploadTimeout);
    int count = 0;
    for (const QVariantMap &row : rows.value()) {
        const QNetworkRequest request
            = CloudClient::requestWith(m_client.urlFor(QStringLiteral("/attendance")), headers);
        std::unique_ptr<QHttpMultiPart> parts = attendanceMultipart(row, std::nullopt, m_client.photoCompressor());
        const ApiResponse response = co_await CloudRequest::sendMultipart(
            m_client.networkAccessManager(), request, std::move(parts), bound, bound);
        if (!response.hasResponse()) {
            QIV_WARN("API") << "uploadPendingAttendance error: " + response.error;
            // Without an answer the next row would probably wait just as long. At 30 seconds each,
            // ten rows would take five minutes, so the run stops and the rest stays unsent.
            break;
        }
        // Any other status, 200 included, leaves only this row unsent and goes on, so one refused
        // row does not hold up those after it.
        if (response.statusCode != 201)
            continue;
        // The wait may have outlived the database. With nowhere to record a success, sending
        // further rows would only cause them to be sent again later.
        if (!m_database.database())
            break;
        if (m_queue.markAttendanceSent(row.value(QStringLiteral("id"))).isOk())
            ++count;
    }
    QIV_INFO("API") << QStringLiteral("uploadPendingAttendance: %1 berhasil").arg(count);
    co_return count;
}

// Uses the token it is given and does not ask the client for one, so the row goes out under the
// session the caller chose. Marking the row is left to the caller.
QCoro::Task<ApiResponse> CloudUploadsApi::postAttendance(QVariantMap row, std::optional<QString> syncId, QString token)
{
    std::unique_ptr<QHttpMultiPart> parts = attendanceMultipart(row, syncId, m_client.photoCompressor());
    const CloudClient::HeaderList headers = CloudClient::bearerHeaders(token);
    const QNetworkRequest request = CloudClient::requestWith(m_client.urlFor(QStringLiteral("/attendance")), headers);
    const auto bound = m_client.effectiveTimeout(kRecordUploadTimeout);
    co_return co_await CloudRequest::sendMultipart(
        m_client.networkAccessManager(), request, std::move(parts), bound, bound);
}

// Takes over the compressed copy, which must not be null. The caller keeps no access to the file
// after the call, and the queue entry is not touched here.
QCoro::Task<ApiResponse> CloudUploadsApi::postQueuedPhoto(QString relatedId, QString relatedType, QString sourcePath,
    std::unique_ptr<QTemporaryFile> copy, QString token, std::chrono::milliseconds timeout)
{
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    appendField(*parts, QStringLiteral("related_id"), relatedId);
    appendField(*parts, QStringLiteral("related_type"), relatedType);
    // The name comes from the source photo, because the temporary copy has a generated name of its
    // own. The ending becomes .jpg and characters that would break the header are dropped, as for
    // attendance photos.
    QString fileName = QFileInfo(sourcePath).completeBaseName() + QStringLiteral(".jpg");
    fileName.remove(u'"').remove(u'\r').remove(u'\n');
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    // The part keeps only a plain pointer, so ownership of the file moves to the form just below.
    filePart.setBodyDevice(copy.get());
    // The copy is removed from disk with the request that sent it.
    copy.release()->setParent(parts.get());
    parts->append(filePart);

    const QNetworkRequest request = CloudClient::requestWith(
        m_client.urlFor(QStringLiteral("/sync/upload-file")), CloudClient::bearerHeaders(token));
    const auto bound = m_client.effectiveTimeout(timeout);
    co_return co_await CloudRequest::sendMultipart(
        m_client.networkAccessManager(), request, std::move(parts), bound, bound);
}

// Goes through CloudRequest directly so that the given token is used. Nothing is logged or marked
// here; the caller gets the answer as it came.
QCoro::Task<ApiResponse> CloudUploadsApi::postCustomerNotes(OrderedJson notes, QString token)
{
    OrderedJson body = OrderedJson::object();
    body["notes"] = std::move(notes);
    const CloudClient::HeaderList headers = CloudClient::bearerHeaders(token, QStringLiteral("application/json"));
    co_return co_await CloudRequest::send(m_client.networkAccessManager(),
        CloudClient::requestWith(m_client.urlFor(QStringLiteral("/customer-notes/batch")), headers), "POST",
        JsonUtil::dump(body), m_client.effectiveTimeout(kRecordUploadTimeout));
}

// Logs only the case without any answer. An error status is returned unjudged, so the caller must
// check it before treating the shift as stored.
QCoro::Task<ApiResponse> CloudUploadsApi::postShift(OrderedJson shift)
{
    ApiResponse response = co_await m_client.post(QStringLiteral("/shifts"), std::move(shift), kRecordUploadTimeout);
    if (!response.hasResponse())
        QIV_WARN("API") << "postShift error: " + response.error;
    co_return response;
}

// Follows postShift: the answer is handed on whatever its status, and only a missing one is
// logged.
QCoro::Task<ApiResponse> CloudUploadsApi::postCashEntry(OrderedJson entry)
{
    ApiResponse response
        = co_await m_client.post(QStringLiteral("/cash-register"), std::move(entry), kRecordUploadTimeout);
    if (!response.hasResponse())
        QIV_WARN("API") << "postCashEntry error: " + response.error;
    co_return response;
}
