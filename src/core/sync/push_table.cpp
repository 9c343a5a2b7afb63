#include "sync/push_table.h"

#include "cloud/api_sync_service.h"
#include "cloud/cloud_request.h"
#include "sync/row_ids.h"
#include "utils/log.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>

namespace {

OrderedJson col(const QVariantMap &row, const char *key)
{
    return ApiSyncService::jsonOfColumn(row.value(QLatin1String(key)));
}

OrderedJson colOr(const QVariantMap &row, const char *key, OrderedJson fallback)
{
    OrderedJson value = col(row, key);
    return value.is_null() ? fallback : value;
}

QString statusReason(const ApiResponse &response)
{
    if (!response.hasResponse())
        return QStringLiteral("no_response");
    if (response.statusCode == 200 || response.statusCode == 201)
        return QStringLiteral("invalid_response");
    return QString::number(response.statusCode);
}

PushTable::Outcome outcomeOf(const ApiResponse &response)
{
    return { ApiSyncService::isAcceptedAnswer(response), statusReason(response), response.isNotJudged() };
}

OrderedJson shiftBody(const QVariantMap &row, const QString &deviceId)
{
    OrderedJson shift = OrderedJson::object();
    shift["sync_id"] = syncIdOf(row).toStdString();
    static const std::pair<const char *, const char *> kColumns[]
        = { { "cashier_name", "cashierName" }, { "start_time", "startTime" }, { "end_time", "endTime" },
              { "starting_cash", "startingCash" }, { "ending_cash", "endingCash" }, { "expected_cash", "expectedCash" },
              { "actual_cash", "actualCash" }, { "difference", "difference" }, { "total_sales", "totalSales" },
              { "total_discount", "totalDiscount" }, { "total_transactions", "totalTransactions" } };
    for (const auto &[key, name] : kColumns)
        shift[key] = col(row, name);
    shift["total_cash"] = colOr(row, "totalCash", 0);
    shift["total_non_cash"] = colOr(row, "totalNonCash", 0);
    shift["device_id"] = colOr(row, "device_id", deviceId.toStdString());
    shift["status"] = col(row, "status");
    return shift;
}

OrderedJson cashEntryBody(const QVariantMap &row)
{
    OrderedJson entry = OrderedJson::object();
    entry["sync_id"] = syncIdOf(row).toStdString();
    entry["type"] = col(row, "type");
    entry["amount"] = col(row, "amount");
    entry["notes"] = col(row, "notes");
    entry["cashier_name"] = col(row, "cashierName");
    return entry;
}

QCoro::Task<PushTable::Outcome> sendAttendance(ApiSyncService &cloud, QVariantMap row, QString token)
{
    std::unique_ptr<QHttpMultiPart> parts = cloud.attendanceMultipart(row, syncIdOf(row));
    const ApiSyncService::HeaderList headers = ApiSyncService::bearerHeaders(token);
    const QNetworkRequest request = ApiSyncService::requestWith(cloud.urlFor(QStringLiteral("/attendance")), headers);
    const auto bound = cloud.effectiveTimeout(ApiSyncService::kRecordUploadTimeout);
    const ApiResponse response
        = co_await CloudRequest::sendMultipart(cloud.networkAccessManager(), request, std::move(parts), bound, bound);
    co_return PushTable::Outcome { ApiSyncService::isAcceptedAnswer(response),
        response.hasResponse() ? statusReason(response) : response.error, response.isNotJudged() };
}

QCoro::Task<PushTable::Outcome> sendSale(ApiSyncService &cloud, QVariantMap row)
{
    const QString id = idOf(row);
    const QString syncId = syncIdOf(row);
    const ApiResponse response = co_await cloud.uploadTransaction(row);
    if (!ApiSyncService::isAcceptedAnswer(response)) {
        if (response.statusCode != 200 && response.statusCode != 201)
            QIV_WARN("Sync") << "Transaction " + id + " failed HTTP " + QString::number(response.statusCode) + ": "
                    + cloud.bodyForLog(response.body);
        else
            QIV_WARN("Sync") << "Transaction " + id
                    + " answer is not a JSON object: " + cloud.bodyForLog(response.body);
        co_return PushTable::Outcome { false, statusReason(response), response.isNotJudged() };
    }
    const OrderedJson answer = JsonUtil::parse(response.body).value();
    const auto results = answer.find("results");
    if (results != answer.end() && results->is_array()) {
        for (const OrderedJson &entry : *results) {
            if (!entry.is_object() || !entry.contains("sync_id") || !entry["sync_id"].is_string()
                || QString::fromStdString(entry["sync_id"].get<std::string>()) != syncId)
                continue;
            if (entry.contains("status") && entry["status"] == "failed") {
                const auto reasonText = JsonUtil::string(entry, "reason");
                const QString reason = reasonText ? *reasonText : QStringLiteral("server_rejected");
                QIV_WARN("Sync") << "Transaction " + id + " server rejected: " + reason;
                co_return PushTable::Outcome { false, reason };
            }
            break;
        }
    }
    co_return PushTable::Outcome { true, QString() };
}

QCoro::Task<PushTable::Outcome> sendShift(ApiSyncService &cloud, QVariantMap row, QString deviceId)
{
    co_return outcomeOf(co_await cloud.postShift(shiftBody(row, deviceId)));
}

QCoro::Task<PushTable::Outcome> sendCashEntry(ApiSyncService &cloud, QVariantMap row)
{
    co_return outcomeOf(co_await cloud.postCashEntry(cashEntryBody(row)));
}

QCoro::Task<PushTable::Outcome> sendItem(ApiSyncService &cloud, OrderedJson item, QString type)
{
    const ApiSyncService::ItemUpload sent = co_await cloud.sendSingleItem(std::move(item), type);
    co_return PushTable::Outcome { sent == ApiSyncService::ItemUpload::Accepted, QStringLiteral("upload_failed"),
        sent == ApiSyncService::ItemUpload::Unreachable };
}

PushTable itemTable(ApiSyncService &cloud, SyncQueueStore::Table table, const QString &type, const QString &step,
    const QString &kind, const QString &noun)
{
    PushTable item { table, step, kind, noun };
    item.honoursForce = false;
    item.send = [&cloud, type](sql::Database &db, QVariantMap row, PushTable::Session) {
        return sendItem(cloud, PushTable::itemBody(db, type, row), type);
    };
    return item;
}

} // namespace

PushTable PushTable::sales(ApiSyncService &cloud)
{
    PushTable sales { SyncQueueStore::Table::Transactions, QStringLiteral("_pushTransactions"),
        QStringLiteral("Transaction"), QStringLiteral("transaction(s)") };
    sales.skipSynced = true;
    sales.sentElsewhere = [&cloud](const QString &id) { return cloud.isSaleUploading(id); };
    sales.send = [&cloud](sql::Database &, QVariantMap row, Session) { return sendSale(cloud, std::move(row)); };
    return sales;
}

QList<PushTable> PushTable::records(ApiSyncService &cloud)
{
    PushTable attendance { SyncQueueStore::Table::Attendance, QStringLiteral("_pushAttendance"),
        QStringLiteral("Attendance"), QStringLiteral("attendance(s)") };
    attendance.signedInOnly = true;
    attendance.skipSynced = true;
    attendance.send = [&cloud](sql::Database &, QVariantMap row, Session session) {
        return sendAttendance(cloud, std::move(row), std::move(session.token));
    };

    PushTable shifts { SyncQueueStore::Table::Shifts, QStringLiteral("_pushShifts"), QStringLiteral("Shift"),
        QStringLiteral("shift(s)") };
    shifts.needsDeviceId = true;
    shifts.send = [&cloud](sql::Database &, QVariantMap row, Session session) {
        return sendShift(cloud, std::move(row), std::move(session.deviceId));
    };

    PushTable cash { SyncQueueStore::Table::CashEntries, QStringLiteral("_pushCashEntries"),
        QStringLiteral("Cash entry"), QStringLiteral("cash entry(s)") };
    cash.send = [&cloud](sql::Database &, QVariantMap row, Session) { return sendCashEntry(cloud, std::move(row)); };

    return { attendance, sales(cloud), shifts, cash,
        itemTable(cloud, SyncQueueStore::Table::RawMaterials, QStringLiteral("raw_material"),
            QStringLiteral("_pushRawMaterials"), QStringLiteral("RawMaterial"),
            QStringLiteral("raw_material(s) to server")),
        itemTable(cloud, SyncQueueStore::Table::Products, QStringLiteral("product"), QStringLiteral("_pushProducts"),
            QStringLiteral("Product"), QStringLiteral("product(s) to server")),
        itemTable(cloud, SyncQueueStore::Table::Customers, QStringLiteral("customer"), QStringLiteral("_pushCustomers"),
            QStringLiteral("Customer"), QStringLiteral("customer(s) to server")) };
}

OrderedJson PushTable::itemBody(sql::Database &db, const QString &type, const QVariantMap &row)
{
    const QString id = idOf(row);
    OrderedJson item = OrderedJson::object();
    item["id"] = id.toStdString();
    item["sync_id"] = syncIdOf(row).toStdString();
    item["name"] = col(row, "name");
    if (type == QLatin1String("raw_material")) {
        item["unit"] = col(row, "unit");
        item["stock"] = col(row, "stock");
        item["cost_price"] = colOr(row, "costPrice", colOr(row, "cost", 0));
    } else if (type == QLatin1String("product")) {
        item["category_id"] = col(row, "categoryId");
        item["price"] = col(row, "price");
        item["cost_price"] = colOr(row, "costPrice", 0);
        item["stock"] = col(row, "stock");
        item["tracking_mode"] = colOr(row, "trackingMode", "none");
        item["description"] = col(row, "description");
        item["sku"] = col(row, "sku");
        item["is_available"] = colOr(row, "isAvailable", 1);
        item["updated_at"] = col(row, "updatedAt");
        OrderedJson materials = OrderedJson::array();
        auto links = SyncQueueStore(db).productRawMaterials(id);
        if (links.isOk()) {
            for (const QVariantMap &link : links.value()) {
                OrderedJson material = OrderedJson::object();
                material["raw_material_id"] = col(link, "rawMaterialId");
                material["quantity_used"] = col(link, "quantityUsed");
                material["unit"] = col(link, "unit");
                materials.push_back(std::move(material));
            }
        }
        item["raw_materials"] = std::move(materials);
    } else {
        for (const char *name : { "phone", "email", "birth_date", "address", "notes" })
            item[name] = col(row, name);
    }
    return item;
}
