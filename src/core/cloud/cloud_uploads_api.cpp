#include "cloud/cloud_uploads_api.h"

#include "cloud/cloud_client.h"

#include "store/database/local_database.h"
#include "store/sync/sync_queue_store.h"
#include "utils/log.h"

#include "cloud/cloud_request.h"
#include "cloud/photo_compressor.h"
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

void appendField(QHttpMultiPart &parts, const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    parts.append(part);
}

bool isMissing(const QVariantMap &row, const char *key)
{
    const auto it = row.constFind(QLatin1String(key));
    return it == row.constEnd() || !it->isValid() || it->isNull();
}

OrderedJson column(const QVariantMap &row, const char *key)
{
    return isMissing(row, key) ? OrderedJson() : CloudUploadsApi::jsonOfColumn(row.value(QLatin1String(key)));
}

OrderedJson columnOr(const QVariantMap &row, const char *key, OrderedJson fallback)
{
    return isMissing(row, key) ? std::move(fallback) : column(row, key);
}

OrderedJson fieldOr(const OrderedJson &object, const char *key, OrderedJson fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    return *it;
}

Result<OrderedJson> jsonList(const QVariantMap &row, const char *key)
{
    if (isMissing(row, key))
        return OrderedJson::array();
    auto parsed = JsonUtil::parse(row.value(QLatin1String(key)).toString());
    if (!parsed.isOk())
        return Result<OrderedJson>::failure(QStringLiteral("%1 is not JSON: %2").arg(key, parsed.errorMessage()));
    if (!parsed.value().is_array())
        return Result<OrderedJson>::failure(QStringLiteral("%1 is not a list").arg(key));
    return parsed.value();
}

// The line's extras travel only as a non-empty list; anything else is dropped.
std::optional<OrderedJson> extrasOf(const OrderedJson &line)
{
    const auto it = line.find("extras");
    if (it == line.end())
        return std::nullopt;
    if (it->is_array())
        return it->empty() ? std::nullopt : std::optional<OrderedJson>(*it);
    if (it->is_string() && !it->get<std::string>().empty()) {
        auto decoded = JsonUtil::parse(QByteArray::fromStdString(it->get<std::string>()));
        if (decoded.isOk() && decoded.value().is_array() && !decoded.value().empty())
            return decoded.value();
    }
    return std::nullopt;
}

OrderedJson saleLine(const OrderedJson &line)
{
    OrderedJson out = OrderedJson::object();
    if (!line.is_object())
        return out;
    out["product_id"] = fieldOr(line, "productId", nullptr);
    out["product_name"] = fieldOr(line, "productName", "Unknown");
    out["quantity"] = fieldOr(line, "quantity", 1);
    out["unit_price"] = fieldOr(line, "price", 0);
    out["total"] = fieldOr(line, "total", 0);
    // Both paths send the whole line: a sale the bulk upload settles is never
    // sent again, so what it leaves out would be lost to the cloud.
    out["notes"] = fieldOr(line, "notes", "");
    if (auto extras = extrasOf(line))
        out["extras"] = *extras;
    const OrderedJson commission = fieldOr(line, "commissionEmployee", nullptr);
    if (commission.is_string() && !commission.get<std::string>().empty())
        out["commission_employee"] = commission;
    for (const auto &[from, to] :
        { std::pair { "packageLabel", "package_label" }, std::pair { "packageInstanceId", "package_instance_id" },
            std::pair { "packageDiscountShare", "package_discount_share" } }) {
        const OrderedJson value = fieldOr(line, from, nullptr);
        if (!value.is_null())
            out[to] = value;
    }
    return out;
}

OrderedJson paymentOf(const OrderedJson &payment)
{
    OrderedJson out = OrderedJson::object();
    out["method"] = payment.is_object() ? fieldOr(payment, "method", "cash") : OrderedJson("cash");
    out["amount"] = payment.is_object() ? fieldOr(payment, "amount", 0) : OrderedJson(0);
    // Added after the two keys above, only where the sale stored them, so
    // the cloud can tell the money tendered from the amount settled.
    if (payment.is_object()) {
        for (const char *key : { "applied_amount", "change_amount" }) {
            const OrderedJson value = fieldOr(payment, key, nullptr);
            if (value.is_number())
                out[key] = value;
        }
    }
    return out;
}

} // namespace

CloudUploadsApi::CloudUploadsApi(CloudClient &client, LocalDatabase &database) : m_client(client), m_database(database)
{ }

OrderedJson CloudUploadsApi::jsonOfColumn(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

bool CloudUploadsApi::isAcceptedAnswer(const ApiResponse &response)
{
    if (response.statusCode != 200 && response.statusCode != 201)
        return false;
    auto parsed = JsonUtil::parse(response.body);
    return parsed.isOk() && parsed.value().is_object();
}

Result<OrderedJson> CloudUploadsApi::buildTransactionUpload(const QVariantMap &row, bool bulk, const QString &deviceId)
{
    auto items = jsonList(row, "items");
    if (!items.isOk())
        return Result<OrderedJson>::failure(items.errorMessage());
    auto payments = jsonList(row, "payments");
    if (!payments.isOk())
        return Result<OrderedJson>::failure(payments.errorMessage());

    OrderedJson lines = OrderedJson::array();
    for (const OrderedJson &line : items.value())
        lines.push_back(saleLine(line));
    OrderedJson paid = OrderedJson::array();
    for (const OrderedJson &payment : payments.value())
        paid.push_back(paymentOf(payment));

    OrderedJson o = OrderedJson::object();
    o["type"] = "transaction";
    o["sync_id"] = syncIdOf(row).toStdString();
    o["order_number"] = column(row, "orderNumber");
    o["order_type"] = columnOr(row, "orderType", bulk ? "takeaway" : "lainnya");
    o["table_name"] = column(row, "tableName");
    if (bulk) {
        o["customer_name"] = column(row, "customerName");
        o["customer_id"] = column(row, "customerId");
        o["cashier_name"] = column(row, "cashierName");
        o["device_id"] = deviceId.toStdString();
    } else {
        o["customer_id"] = column(row, "customerId");
        o["customer_name"] = column(row, "customerName");
        o["points_redeemed"] = columnOr(row, "pointsRedeemed", 0);
        o["point_discount_amount"] = columnOr(row, "pointDiscountAmount", 0);
        o["cashier_name"] = column(row, "cashierName");
        o["device_id"] = columnOr(row, "device_id", kClientName);
    }
    o["items"] = std::move(lines);
    o["payments"] = std::move(paid);
    o["subtotal"] = column(row, "subtotal");
    o["discount"] = columnOr(row, "discount", 0);
    o["tax"] = columnOr(row, "tax", 0);
    o["service_charge"] = columnOr(row, "serviceCharge", 0);
    o["grand_total"] = column(row, "grandTotal");
    o["mdr_amount"] = columnOr(row, "mdrAmount", 0);
    o["mdr_fee_amount"] = columnOr(row, "mdrFeeAmount", 0);
    o["rounding_amount"] = columnOr(row, "roundingAmount", 0);
    o["payment_method_type"] = column(row, "paymentMethodType");
    if (bulk) {
        o["points_redeemed"] = columnOr(row, "pointsRedeemed", 0);
        o["point_discount_amount"] = columnOr(row, "pointDiscountAmount", 0);
        o["promo_id"] = column(row, "promoId");
        o["promo_name"] = column(row, "promoName");
        o["promo_type"] = column(row, "promoType");
    }
    o["status"] = columnOr(row, "status", "completed");
    o["void_reason"] = column(row, "voidReason");
    o["void_approved_by"] = column(row, "voidApprovedBy");
    if (!bulk) {
        o["promo_code"] = column(row, "promoName");
        o["promo_type"] = column(row, "promoType");
    }
    o["created_at"] = column(row, "createdAt");
    if (!bulk) {
        o["updated_at"] = columnOr(row, "updatedAt", column(row, "createdAt"));
        if (!isMissing(row, "parent_order_id"))
            o["parent_order_id"] = column(row, "parent_order_id");
        if (!isMissing(row, "is_collaborative") && row.value(QStringLiteral("is_collaborative")).toLongLong() != 0)
            o["is_collaborative"] = true;
    }
    return o;
}

QCoro::Task<ApiResponse> CloudUploadsApi::uploadTransaction(QVariantMap row)
{
    auto upload = buildTransactionUpload(row, false, QString());
    if (!upload.isOk()) {
        QIV_WARN("API") << "uploadTransaction error: " + upload.errorMessage();
        ApiResponse failed;
        failed.error = upload.errorMessage();
        co_return failed;
    }
    OrderedJson body = OrderedJson::object();
    body["items"] = OrderedJson::array({ upload.value() });
    const QString id = row.value(QStringLiteral("id")).toString();
    const bool registered = !m_salesInFlight.contains(id);
    m_salesInFlight.insert(id);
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

QCoro::Task<int> CloudUploadsApi::uploadPendingTransactions()
{
    sql::Database *db = m_database.database();
    if (!db) {
        QIV_WARN("API") << "uploadPendingTransactions error: " + m_database.lastError();
        co_return 0;
    }
    auto rows = SyncQueueStore(*db).unsyncedTransactions();
    if (!rows.isOk()) {
        QIV_WARN("API") << "uploadPendingTransactions error: " + rows.errorMessage();
        co_return 0;
    }
    QList<QVariantMap> pending;
    for (QVariantMap &row : rows.value()) {
        if (!m_salesInFlight.contains(row.value(QStringLiteral("id")).toString()))
            pending.append(std::move(row));
    }
    if (pending.isEmpty())
        co_return 0;
    QIV_INFO("API") << QStringLiteral("Uploading %1 pending transactions...").arg(pending.size());
    // Claimed before the first suspension, so a push starting meanwhile
    // leaves these sales to this batch.
    QStringList claimed;
    for (const QVariantMap &row : std::as_const(pending))
        claimed.append(row.value(QStringLiteral("id")).toString());
    for (const QString &id : std::as_const(claimed))
        m_salesInFlight.insert(id);
    const auto released = qScopeGuard([this, claimed] {
        for (const QString &id : claimed)
            m_salesInFlight.remove(id);
    });

    const QString deviceId = co_await m_client.getDeviceId();
    OrderedJson items = OrderedJson::array();
    // Answers name rows by sync id; the batch knows which rows those are, so
    // marking goes by primary key instead of scanning for the sync id.
    QMultiHash<QString, QString> rowsBySyncId;
    QHash<QString, QByteArray> sentContent;
    for (const QVariantMap &row : std::as_const(pending)) {
        // One damaged row must not hold back the rest of the batch.
        auto upload = buildTransactionUpload(row, true, deviceId);
        if (!upload.isOk()) {
            QIV_WARN("API") << "uploadPendingTransactions skipped " + row.value(QStringLiteral("id")).toString() + ": "
                    + upload.errorMessage();
            continue;
        }
        const QString id = row.value(QStringLiteral("id")).toString();
        rowsBySyncId.insert(syncIdOf(row), id);
        rowsBySyncId.insert(id, id);
        sentContent.insert(id, RowFingerprint::of(row));
        items.push_back(std::move(upload.value()));
    }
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
        const OrderedJson results = fieldOr(answer, "results", OrderedJson::array());
        sql::Database *after = m_database.database();
        if (after && results.is_array()) {
            for (const OrderedJson &entry : results) {
                if (!entry.is_object() || fieldOr(entry, "status", "") != "success")
                    continue;
                const OrderedJson id = fieldOr(entry, "sync_id", "");
                const QString syncId = id.is_string() ? QString::fromStdString(id.get<std::string>())
                                                      : QString::fromStdString(id.dump());
                const QStringList ids = rowsBySyncId.values(syncId);
                if (ids.isEmpty())
                    continue;
                bool marked = false;
                SyncQueueStore store(*after);
                for (const QString &id : ids) {
                    // The cashier keeps working during the request: a sale
                    // held, paid or voided again meanwhile stays unsynced.
                    const std::optional<QVariantMap> now = store.row(SyncQueueStore::Table::Transactions, id);
                    if (!now || RowFingerprint::of(*now) != sentContent.value(id)) {
                        QIV_INFO("API") << "uploadPendingTransactions: " + id + " changed during upload, stays pending";
                        continue;
                    }
                    marked = store.markTransactionSynced(id).isOk() || marked;
                }
                if (marked)
                    ++count;
            }
        }
    } else if (response.statusCode == 200 || response.statusCode == 201) {
        QIV_WARN("API") << "uploadPendingTransactions error: answer is not a JSON object";
    }
    QIV_INFO("API") << QStringLiteral("uploadPendingTransactions: %1 berhasil").arg(count);
    co_return count;
}

QCoro::Task<bool> CloudUploadsApi::uploadSingleItem(OrderedJson item, QString type)
{
    co_return co_await sendSingleItem(std::move(item), std::move(type)) == ItemUpload::Accepted;
}

QCoro::Task<CloudUploadsApi::ItemUpload> CloudUploadsApi::sendSingleItem(OrderedJson item, QString type)
{
    if (!item.is_object()) {
        QIV_WARN("API") << "uploadSingleItem " + type + " error: item is not an object";
        co_return ItemUpload::Refused;
    }
    OrderedJson syncId = fieldOr(item, "id", nullptr);
    if (syncId.is_null())
        syncId = fieldOr(item, "sync_id", nullptr);
    item["type"] = type.toStdString();
    item["sync_id"] = syncId;
    const OrderedJson photo = fieldOr(item, "photoPath", nullptr);

    OrderedJson body = OrderedJson::object();
    body["items"] = OrderedJson::array({ item });
    const ApiResponse response
        = co_await m_client.post(QStringLiteral("/sync/upload"), std::move(body), kRecordUploadTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "uploadSingleItem " + type + " error: " + response.error;
        co_return response.isUnreachable() ? ItemUpload::Unreachable : ItemUpload::Refused;
    }
    if (response.statusCode != 200 && response.statusCode != 201) {
        QIV_WARN("API") << "uploadSingleItem " + type + " HTTP " + QString::number(response.statusCode) + ": "
                + m_client.bodyForLog(response.body);
        co_return response.isBusy() ? ItemUpload::Unreachable : ItemUpload::Refused;
    }
    if (!isAcceptedAnswer(response)) {
        QIV_WARN("API") << "uploadSingleItem " + type + " error: answer is not a JSON object";
        co_return ItemUpload::Refused;
    }
    const OrderedJson answer = JsonUtil::parse(response.body).value();
    const OrderedJson results = fieldOr(answer, "results", OrderedJson::array());
    if (results.is_array() && !results.empty()) {
        const OrderedJson *picked = &results.front();
        for (const OrderedJson &entry : results) {
            if (entry.is_object() && entry.contains("sync_id") && entry["sync_id"] == syncId) {
                picked = &entry;
                break;
            }
        }
        if (picked->is_object() && fieldOr(*picked, "status", "") == "failed") {
            const OrderedJson reason = fieldOr(*picked, "reason", "");
            QIV_WARN("API") << "uploadSingleItem " + type + " server rejected: "
                    + (reason.is_string() ? QString::fromStdString(reason.get<std::string>())
                                          : QString::fromStdString(reason.dump()));
            co_return ItemUpload::Refused;
        }
    }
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

QCoro::Task<int> CloudUploadsApi::uploadPendingCommissionRecords()
{
    if (m_commissionUploadRunning)
        co_return 0;
    m_commissionUploadRunning = true;
    struct Release
    {
        bool &running;
        ~Release() { running = false; }
    } release { m_commissionUploadRunning };

    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return 0;
    sql::Database *db = m_database.database();
    if (!db) {
        QIV_WARN("API") << "uploadPendingCommissionRecords error: " + m_database.lastError();
        co_return 0;
    }
    auto rows = SyncQueueStore(*db).pendingCommissionRecords();
    if (!rows.isOk()) {
        QIV_WARN("API") << "uploadPendingCommissionRecords error: " + rows.errorMessage();
        co_return 0;
    }
    if (rows.value().isEmpty())
        co_return 0;

    static const char *const kColumns[] = { "commission_group_id", "user_id", "order_number", "product_id",
        "product_name", "employee_name", "base_amount", "commission_value_type", "commission_value", "amount",
        "transaction_date", "created_at", "status" };
    OrderedJson records = OrderedJson::array();
    QList<qint64> ids;
    for (const QVariantMap &row : rows.value()) {
        OrderedJson record = OrderedJson::object();
        for (const char *name : kColumns) {
            if (row.contains(QLatin1String(name)))
                record[name] = column(row, name);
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
    if (response.statusCode != 200 || !isAcceptedAnswer(response)) {
        QIV_WARN("API") << "uploadPendingCommissionRecords failed: " + QString::number(response.statusCode);
        co_return 0;
    }
    sql::Database *after = m_database.database();
    int count = 0;
    for (qint64 id : ids) {
        if (!after)
            break;
        if (SyncQueueStore(*after).markCommissionRecordSynced(id).isOk())
            ++count;
    }
    QIV_INFO("API") << QStringLiteral("uploadPendingCommissionRecords: %1 synced").arg(count);
    co_return count;
}

std::unique_ptr<QHttpMultiPart> CloudUploadsApi::attendanceMultipart(
    const QVariantMap &row, const std::optional<QString> &syncId, PhotoCompressor &photos)
{
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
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
        if (!copy) {
            QIV_WARN("Sync") << "Photo compress error: " + copy.errorMessage();
        } else {
            QString fileName = QFileInfo(photo).completeBaseName() + QStringLiteral(".jpg");
            fileName.remove(u'"').remove(u'\r').remove(u'\n');
            std::unique_ptr<QTemporaryFile> file = std::move(copy).value();
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                QStringLiteral("form-data; name=\"photo\"; filename=\"%1\"").arg(fileName));
            part.setBodyDevice(file.get());
            // Removed from disk with the request that sent it.
            file.release()->setParent(parts.get());
            parts->append(part);
        }
    }
    return parts;
}

QCoro::Task<int> CloudUploadsApi::uploadPendingAttendance()
{
    sql::Database *db = m_database.database();
    if (!db) {
        QIV_WARN("API") << "uploadPendingAttendance error: " + m_database.lastError();
        co_return 0;
    }
    auto rows = SyncQueueStore(*db).unsentAttendance();
    if (!rows.isOk()) {
        QIV_WARN("API") << "uploadPendingAttendance error: " + rows.errorMessage();
        co_return 0;
    }
    if (rows.value().isEmpty())
        co_return 0;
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
            break;
        }
        if (response.statusCode != 201)
            continue;
        sql::Database *after = m_database.database();
        if (!after)
            break;
        if (SyncQueueStore(*after).markAttendanceSent(row.value(QStringLiteral("id"))).isOk())
            ++count;
    }
    QIV_INFO("API") << QStringLiteral("uploadPendingAttendance: %1 berhasil").arg(count);
    co_return count;
}

QCoro::Task<ApiResponse> CloudUploadsApi::postAttendance(QVariantMap row, std::optional<QString> syncId, QString token)
{
    std::unique_ptr<QHttpMultiPart> parts = attendanceMultipart(row, syncId, m_client.photoCompressor());
    const CloudClient::HeaderList headers = CloudClient::bearerHeaders(token);
    const QNetworkRequest request = CloudClient::requestWith(m_client.urlFor(QStringLiteral("/attendance")), headers);
    const auto bound = m_client.effectiveTimeout(kRecordUploadTimeout);
    co_return co_await CloudRequest::sendMultipart(
        m_client.networkAccessManager(), request, std::move(parts), bound, bound);
}

QCoro::Task<ApiResponse> CloudUploadsApi::postQueuedPhoto(QString relatedId, QString relatedType, QString sourcePath,
    std::unique_ptr<QTemporaryFile> copy, QString token, std::chrono::milliseconds timeout)
{
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    appendField(*parts, QStringLiteral("related_id"), relatedId);
    appendField(*parts, QStringLiteral("related_type"), relatedType);
    QString fileName = QFileInfo(sourcePath).completeBaseName() + QStringLiteral(".jpg");
    fileName.remove(u'"').remove(u'\r').remove(u'\n');
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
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

QCoro::Task<ApiResponse> CloudUploadsApi::postCustomerNotes(OrderedJson notes, QString token)
{
    OrderedJson body = OrderedJson::object();
    body["notes"] = std::move(notes);
    const CloudClient::HeaderList headers = CloudClient::bearerHeaders(token, QStringLiteral("application/json"));
    co_return co_await CloudRequest::send(m_client.networkAccessManager(),
        CloudClient::requestWith(m_client.urlFor(QStringLiteral("/customer-notes/batch")), headers), "POST",
        JsonUtil::dump(body), m_client.effectiveTimeout(kRecordUploadTimeout));
}

QCoro::Task<ApiResponse> CloudUploadsApi::postShift(OrderedJson shift)
{
    ApiResponse response = co_await m_client.post(QStringLiteral("/shifts"), std::move(shift), kRecordUploadTimeout);
    if (!response.hasResponse())
        QIV_WARN("API") << "postShift error: " + response.error;
    co_return response;
}

QCoro::Task<ApiResponse> CloudUploadsApi::postCashEntry(OrderedJson entry)
{
    ApiResponse response
        = co_await m_client.post(QStringLiteral("/cash-register"), std::move(entry), kRecordUploadTimeout);
    if (!response.hasResponse())
        QIV_WARN("API") << "postCashEntry error: " + response.error;
    co_return response;
}
