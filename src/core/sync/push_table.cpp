#include "sync/push_table.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_uploads_api.h"
#include "store/sync/row_ids.h"
#include "utils/log.h"

namespace {

OrderedJson col(const QVariantMap &row, const char *key)
{
    return CloudUploadsApi::jsonOfColumn(row.value(QLatin1String(key)));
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

QString answerOf(const ApiResponse &response, const CloudClient &client)
{
    if (!response.hasResponse())
        return response.error;
    return QStringLiteral("HTTP %1: %2").arg(response.statusCode).arg(client.bodyForLog(response.body));
}

PushTable::Outcome outcomeOf(const ApiResponse &response, const CloudClient &client)
{
    return { CloudUploadsApi::isAcceptedAnswer(response), statusReason(response), response.isNotJudged(),
        answerOf(response, client) };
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

QCoro::Task<PushTable::Outcome> sendAttendance(
    CloudUploadsApi &uploads, CloudClient &client, QVariantMap row, QString token)
{
    const ApiResponse response = co_await uploads.postAttendance(row, syncIdOf(row), std::move(token));
    co_return PushTable::Outcome { CloudUploadsApi::isAcceptedAnswer(response),
        response.hasResponse() ? statusReason(response) : response.error, response.isNotJudged(),
        answerOf(response, client) };
}

QCoro::Task<PushTable::Outcome> sendSale(CloudUploadsApi &uploads, CloudClient &client, QVariantMap row)
{
    const QString id = idOf(row);
    const QString syncId = syncIdOf(row);
    const ApiResponse response = co_await uploads.uploadTransaction(row);
    if (!CloudUploadsApi::isAcceptedAnswer(response)) {
        if (response.statusCode != 200 && response.statusCode != 201)
            QIV_WARN("Sync") << "Transaction " + id + " failed HTTP " + QString::number(response.statusCode) + ": "
                    + client.bodyForLog(response.body);
        else
            QIV_WARN("Sync") << "Transaction " + id
                    + " answer is not a JSON object: " + client.bodyForLog(response.body);
        co_return PushTable::Outcome { false, statusReason(response), response.isNotJudged(),
            answerOf(response, client) };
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
                co_return PushTable::Outcome { false, reason, false, answerOf(response, client) };
            }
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

QCoro::Task<PushTable::Outcome> sendCashEntry(CloudUploadsApi &uploads, CloudClient &client, QVariantMap row)
{
    co_return outcomeOf(co_await uploads.postCashEntry(cashEntryBody(row)), client);
}

QCoro::Task<PushTable::Outcome> sendItem(CloudUploadsApi &uploads, OrderedJson item, QString type)
{
    const CloudUploadsApi::ItemUpload sent = co_await uploads.sendSingleItem(std::move(item), type);
    co_return PushTable::Outcome { sent == CloudUploadsApi::ItemUpload::Accepted, QStringLiteral("upload_failed"),
        sent == CloudUploadsApi::ItemUpload::Unreachable };
}

PushTable itemTable(CloudUploadsApi &uploads, SyncQueueStore::Table table, const QString &type, const QString &step,
    const QString &kind, const QString &noun)
{
    PushTable item { table, step, kind, noun };
    item.honoursForce = false;
    item.send = [&uploads, type](sql::Database &db, QVariantMap row, PushTable::Session) {
        return sendItem(uploads, PushTable::itemBody(db, type, row), type);
    };
    return item;
}

} // namespace

PushTable PushTable::sales(CloudUploadsApi &uploads, CloudClient &client)
{
    PushTable sales { SyncQueueStore::Table::Transactions, QStringLiteral("_pushTransactions"),
        QStringLiteral("Transaction"), QStringLiteral("transaction(s)") };
    sales.skipSynced = true;
    sales.sentElsewhere = [&uploads](const QString &id) { return uploads.isSaleUploading(id); };
    sales.send = [&uploads, &client](
                     sql::Database &, QVariantMap row, Session) { return sendSale(uploads, client, std::move(row)); };
    return sales;
}

QList<PushTable> PushTable::records(CloudUploadsApi &uploads, CloudClient &client)
{
    PushTable attendance { SyncQueueStore::Table::Attendance, QStringLiteral("_pushAttendance"),
        QStringLiteral("Attendance"), QStringLiteral("attendance(s)") };
    attendance.signedInOnly = true;
    attendance.skipSynced = true;
    attendance.send = [&uploads, &client](sql::Database &, QVariantMap row, Session session) {
        return sendAttendance(uploads, client, std::move(row), std::move(session.token));
    };

    PushTable shifts { SyncQueueStore::Table::Shifts, QStringLiteral("_pushShifts"), QStringLiteral("Shift"),
        QStringLiteral("shift(s)") };
    shifts.needsDeviceId = true;
    shifts.send = [&uploads, &client](sql::Database &, QVariantMap row, Session session) {
        return sendShift(uploads, client, std::move(row), std::move(session.deviceId));
    };

    PushTable cash { SyncQueueStore::Table::CashEntries, QStringLiteral("_pushCashEntries"),
        QStringLiteral("Cash entry"), QStringLiteral("cash entry(s)") };
    cash.send = [&uploads, &client](sql::Database &, QVariantMap row, Session) {
        return sendCashEntry(uploads, client, std::move(row));
    };

    return { attendance, sales(uploads, client), shifts, cash,
        itemTable(uploads, SyncQueueStore::Table::RawMaterials, QStringLiteral("raw_material"),
            QStringLiteral("_pushRawMaterials"), QStringLiteral("RawMaterial"),
            QStringLiteral("raw_material(s) to server")),
        itemTable(uploads, SyncQueueStore::Table::Products, QStringLiteral("product"), QStringLiteral("_pushProducts"),
            QStringLiteral("Product"), QStringLiteral("product(s) to server")),
        itemTable(uploads, SyncQueueStore::Table::Customers, QStringLiteral("customer"),
            QStringLiteral("_pushCustomers"), QStringLiteral("Customer"), QStringLiteral("customer(s) to server")) };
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
