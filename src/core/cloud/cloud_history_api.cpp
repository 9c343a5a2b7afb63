#include "cloud/cloud_history_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"
#include "config/preferences.h"
#include "store/database/local_database.h"
#include "store/database/sliced_writer.h"
#include "store/sales/history_pull_store.h"
#include "store/sales/refund_entry_notes.h"
#include "store/sales/stock_helper.h"
#include "store/sql/database.h"
#include "store/sql/transaction.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/owned_wait.h"

#include <QDate>
#include <QList>
#include <QMultiHash>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

constexpr int kSalesPageSize = 500;
constexpr int kSalesDays = 90;
constexpr int kRecentDays = 30;
constexpr const char *kCashPull = "syncCashRegisterEntriesFromServer";

// A local calendar date `days` before today, as the cloud's filters take it.
QString historyDayAgo(int days)
{
    return Clock::now().addDays(-days).date().toString(Qt::ISODate);
}

bool isPlainDay(const QString &text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Server id 42 becomes "srv_42"; an id that is already a local one (it
// holds "-") stays as it is.
QString localIdOfServer(const QString &serverId)
{
    return serverId.contains(QLatin1Char('-')) ? serverId : QStringLiteral("srv_") + serverId;
}

// The first of the keys present (null counts as absent).
const OrderedJson *firstOf(const OrderedJson &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const OrderedJson *value = CloudValue::member(record, key))
            return value;
    }
    return nullptr;
}

QString historyText(const OrderedJson &record, std::initializer_list<const char *> keys, const QString &fallback)
{
    const OrderedJson *value = firstOf(record, keys);
    return value ? CloudValue::textOf(*value) : fallback;
}

double historyNumber(const OrderedJson &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (CloudValue::member(record, key))
            return CloudValue::lenientNumber(record, key);
    }
    return 0;
}

qint64 historyInteger(const OrderedJson &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (CloudValue::member(record, key))
            return CloudValue::lenientInteger(record, key);
    }
    return 0;
}

bool isWholeNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// A line's options: a list, or JSON text of a list; anything else none.
std::optional<OrderedJson> lineExtras(const OrderedJson &line)
{
    const OrderedJson *extras = CloudValue::member(line, "extras");
    if (!extras)
        return std::nullopt;
    OrderedJson list;
    if (extras->is_array()) {
        list = *extras;
    } else if (extras->is_string()) {
        Result<OrderedJson> parsed = JsonUtil::parse(QString::fromStdString(extras->get<std::string>()));
        if (!parsed || !parsed->is_array())
            return std::nullopt;
        list = std::move(parsed).value();
    } else {
        return std::nullopt;
    }
    if (list.empty())
        return std::nullopt;
    return list;
}

struct ConvertedLine
{
    OrderedJson json;
    // The local product whose stock a finished sale lowers; none when no
    // local product answers to the line's id.
    std::optional<QString> stockProductId;
    double quantity = 0;
};

Result<ConvertedLine> convertLine(sql::Database &db, const OrderedJson &line, const QString &saleKey)
{
    ConvertedLine converted;
    QString productId;
    QString lookedUp;
    if (const OrderedJson *syncId = CloudValue::member(line, "product_sync_id")) {
        productId = CloudValue::textOf(*syncId);
        lookedUp = productId;
    } else {
        productId = historyText(line, { "product_id", "productId" }, QStringLiteral(""));
        lookedUp = productId;
    }
    if (!lookedUp.isEmpty()) {
        Result<std::optional<QString>> local = HistoryPullStore::productIdFor(db, lookedUp);
        if (!local)
            return local.error();
        if (*local) {
            // A cloud number becomes the local product's id; any other text
            // is kept as the cloud wrote it.
            if (!CloudValue::member(line, "product_sync_id") && isWholeNumber(productId))
                productId = **local;
            converted.stockProductId = **local;
        } else {
            QIV_DEBUG("API") << "syncTx " + saleKey + " line product " + lookedUp
                    + " not found locally, stock unchanged";
        }
    }
    converted.quantity = CloudValue::lenientNumber(line, "quantity");
    OrderedJson &json = converted.json;
    json = OrderedJson::object();
    json["productId"] = productId.toStdString();
    json["productName"] = historyText(line, { "product_name", "productName" }, QStringLiteral("Unknown")).toStdString();
    json["quantity"] = converted.quantity;
    json["price"] = historyNumber(line, { "unit_price", "price" });
    json["total"] = CloudValue::lenientNumber(line, "total");
    json["notes"] = historyText(line, { "notes" }, QStringLiteral("")).toStdString();
    if (std::optional<OrderedJson> extras = lineExtras(line))
        json["extras"] = std::move(*extras);
    return converted;
}

// A number the cloud may send as text ("20000.00"); none when absent or
// not a number, so a damaged value never reads as 0.
std::optional<double> historyOptionalNumber(const OrderedJson &record, const char *key)
{
    const OrderedJson *value = CloudValue::member(record, key);
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        return std::nullopt;
    bool ok = false;
    const double number = QString::fromStdString(value->get<std::string>()).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

OrderedJson convertPayment(const OrderedJson &payment)
{
    OrderedJson json = OrderedJson::object();
    json["method"] = historyText(payment, { "method" }, QStringLiteral("cash")).toStdString();
    json["amount"] = CloudValue::lenientNumber(payment, "amount");
    json["reference"] = historyText(payment, { "reference" }, QStringLiteral("")).toStdString();
    json["methodLabel"]
        = historyText(payment, { "method_label", "methodLabel", "method" }, QStringLiteral("")).toStdString();
    // The amount is what was tendered: a cash part paid with a larger note
    // settled only what it applied, the rest went back as change. Tills
    // that predate the two keys send neither.
    for (const char *key : { "applied_amount", "change_amount" }) {
        if (const std::optional<double> value = historyOptionalNumber(payment, key))
            json[key] = *value;
    }
    return json;
}

// A pulled row that met a local row not uploaded yet was left alone; one
// line says so.
Result<void> keptUnlessUnsent(const Result<bool> &written, const char *what, const QString &id)
{
    if (!written)
        return written.error();
    if (!*written)
        QIV_INFO("API")
            << QStringLiteral("Pull skips %1 %2: the local row is not uploaded yet").arg(QString::fromLatin1(what), id);
    return {};
}

Result<void> writeShift(sql::Database &db, const OrderedJson &record)
{
    const QString serverId = historyText(record, { "id" }, QStringLiteral(""));
    if (serverId.isEmpty())
        return Error { QStringLiteral("shift without id") };
    const QString now = IsoTime::nowLocalIso();
    HistoryPullStore::ShiftRow shift;
    shift.id = localIdOfServer(serverId);
    shift.cashierName = historyText(record, { "cashier_name", "cashierName" }, QStringLiteral("Unknown"));
    shift.startTime = historyText(record, { "start_time", "startTime" }, now);
    // A shift the cloud lists without an end is still open: an end of the
    // pull's time would close it here and cut its sales at the pull.
    if (const OrderedJson *end = firstOf(record, { "end_time", "endTime" }); end && !CloudValue::textOf(*end).isEmpty())
        shift.endTime = CloudValue::textOf(*end);
    shift.startingCash = historyNumber(record, { "starting_cash", "startingCash" });
    shift.endingCash = historyNumber(record, { "ending_cash", "endingCash" });
    shift.expectedCash = historyNumber(record, { "expected_cash", "expectedCash" });
    shift.actualCash = historyNumber(record, { "actual_cash", "actualCash" });
    shift.difference = historyNumber(record, { "difference" });
    shift.totalSales = historyNumber(record, { "total_sales", "totalSales" });
    shift.totalDiscount = historyNumber(record, { "total_discount", "totalDiscount" });
    shift.totalTransactions = historyInteger(record, { "total_transactions", "totalTransactions" });
    shift.status = historyText(record, { "status" }, QStringLiteral("closed"));
    shift.serverId = serverId;
    shift.totalCash = historyNumber(record, { "total_cash", "totalCash" });
    shift.totalNonCash = historyNumber(record, { "total_non_cash", "totalNonCash" });
    shift.deviceId = CloudValue::text(record, "device_id");
    return keptUnlessUnsent(HistoryPullStore::replaceShift(db, shift), "shift", shift.id);
}

// The lines a refund gave back, as the refund stores them: a list, or the
// text of one.
std::optional<QString> refundedLines(const OrderedJson &record)
{
    const OrderedJson *lines = CloudValue::member(record, "refund_items");
    if (!lines)
        return std::nullopt;
    if (lines->is_array())
        return JsonUtil::dumpString(*lines);
    if (!lines->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(lines->get<std::string>());
    const Result<OrderedJson> parsed = JsonUtil::parse(text);
    return parsed && parsed->is_array() ? std::optional<QString>(text) : std::nullopt;
}

// The sale a refund's entry gives back: the one the cloud links it to (by
// its sync id or id here), else the refunded sale its notes number. A link
// that names no sale here (an id of the cloud's own, or a sale not pulled
// yet) is kept only when the notes name none either. Every figure nets a
// refund from the sale its entry names.
Result<std::optional<QString>> refundedSaleOf(
    sql::Database &db, const OrderedJson &record, const HistoryPullStore::CashEntryRow &entry)
{
    if (entry.type != QLatin1String("refund") && entry.type != QLatin1String("out"))
        return std::optional<QString>();
    const QString linked = historyText(record, { "sale_id" }, QStringLiteral(""));
    if (!linked.isEmpty()) {
        Result<std::optional<HistoryPullStore::LocalSale>> local = HistoryPullStore::findSale(db, linked);
        if (!local)
            return local.error();
        if (*local)
            return std::optional<QString>((*local)->id);
    }
    Result<std::optional<QString>> byNotes = RefundEntryNotes::saleGivenBack(
        db, { entry.id, entry.cloudId, entry.type, entry.notes, entry.createdAt, entry.amount });
    if (!byNotes || *byNotes || linked.isEmpty())
        return byNotes;
    return std::optional<QString>(linked);
}

Result<void> writeCashEntry(sql::Database &db, const OrderedJson &record)
{
    // The till that wrote an entry keys it by its sync id, as the sales
    // pull keys sales: this till's own entry comes back as itself.
    const QString serverId = historyText(record, { "id" }, QStringLiteral(""));
    const QString syncId = historyText(record, { "sync_id" }, QStringLiteral(""));
    if (serverId.isEmpty() && syncId.isEmpty())
        return Error { QStringLiteral("entry without id") };
    HistoryPullStore::CashEntryRow entry;
    entry.id = syncId.isEmpty() ? localIdOfServer(serverId) : syncId;
    if (!syncId.isEmpty() && !serverId.isEmpty())
        entry.cloudId = localIdOfServer(serverId);
    entry.type = historyText(record, { "type" }, QStringLiteral("in"));
    entry.amount = CloudValue::lenientNumber(record, "amount");
    entry.notes = historyText(record, { "notes" }, QStringLiteral(""));
    entry.cashierName = historyText(record, { "cashier_name", "cashierName" }, QStringLiteral(""));
    entry.createdAt = historyText(record, { "created_at", "createdAt" }, IsoTime::nowLocalIso());
    Result<std::optional<QString>> sale = refundedSaleOf(db, record, entry);
    if (!sale)
        return sale.error();
    entry.saleId = *sale;
    if (entry.saleId)
        entry.refundItems = refundedLines(record);
    return keptUnlessUnsent(HistoryPullStore::replaceCashEntry(db, entry), "cash entry", entry.id);
}

bool isRefundStatus(const QString &status)
{
    return status == QLatin1String("refunded") || status == QLatin1String("partial_refund");
}

// Entries the cloud links to a sale go first, so that an entry known only
// by its notes finds the sales already given back; a refund's cash "out"
// follows the "refund" entry whose sale it shares.
OrderedJson inWritingOrder(const OrderedJson &records)
{
    const auto rank = [](const OrderedJson &record) {
        if (!record.is_object())
            return 4;
        const int linked = historyText(record, { "sale_id" }, QStringLiteral("")).isEmpty() ? 2 : 0;
        return linked + (historyText(record, { "type" }, QString()) == QLatin1String("out") ? 1 : 0);
    };
    std::vector<const OrderedJson *> ordered;
    for (const OrderedJson &record : records)
        ordered.push_back(&record);
    std::stable_sort(ordered.begin(), ordered.end(),
        [&rank](const OrderedJson *a, const OrderedJson *b) { return rank(*a) < rank(*b); });
    OrderedJson list = OrderedJson::array();
    for (const OrderedJson *record : ordered)
        list.push_back(*record);
    return list;
}

// A paid sale the cloud now lists as given back; a refund is never undone,
// and a refund's own till already stored it so.
bool refundedSince(const QString &stored, const QString &cloud)
{
    const bool paid = stored == QLatin1String("completed") || stored == QLatin1String("partial");
    return paid && isRefundStatus(cloud);
}

// One page of the cloud's sales. Its value as a QFuture's needs a default
// state, which Result has not.
struct SalesPage
{
    // None when the page cannot be read (`error` says why); shared, so that
    // handing it from the worker copies no sale.
    std::shared_ptr<const OrderedJson> sales;
    int lastPage = 1;
    QString error;
};

// A page of 500 sales is hundreds of kilobytes: reading it would hold the
// screen for longer than a frame, so a worker reads it.
SalesPage readSalesPage(const QByteArray &body)
{
    Result<OrderedJson> parsed = JsonUtil::parse(body);
    if (!parsed)
        return { nullptr, 1, parsed.errorMessage() };
    OrderedJson answer = std::move(parsed).value();
    if (!answer.is_object())
        return { nullptr, 1, QStringLiteral("answer is not a JSON object") };
    SalesPage page;
    if (const OrderedJson *last = CloudValue::member(answer, "last_page"); last && last->is_number())
        page.lastPage = int(std::clamp(std::trunc(last->get<double>()), -1.0, 1.0e6));
    OrderedJson sales = OrderedJson::array();
    if (CloudValue::member(answer, "data")) {
        OrderedJson &data = answer["data"];
        if (!data.is_array())
            return { nullptr, 1, QStringLiteral("\"data\" is not a list") };
        sales = std::move(data);
    }
    page.sales = std::make_shared<const OrderedJson>(std::move(sales));
    return page;
}

QString whatFailed(const std::exception &failure)
{
    return QString::fromUtf8(failure.what());
}

} // namespace

// The drawer entries a sales run pulled, in writing order, found by the
// keys a refunded sale may be known by.
struct CloudHistoryApi::CashEntries
{
    OrderedJson records = OrderedJson::array();
    QMultiHash<QString, qsizetype> byLink; // the sale the cloud links
    QMultiHash<QString, qsizetype> byNumber; // the "R-" number of the notes

    explicit CashEntries(const std::optional<OrderedJson> &pulled)
    {
        if (!pulled)
            return;
        records = inWritingOrder(*pulled);
        for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
            const OrderedJson &record = records[size_t(i)];
            if (!record.is_object())
                continue;
            if (const QString link = historyText(record, { "sale_id" }, QStringLiteral("")); !link.isEmpty())
                byLink.insert(link, i);
            const std::optional<QString> number = RefundEntryNotes::refundNumber(
                historyText(record, { "type" }, QString()), historyText(record, { "notes" }, QString()));
            if (number)
                byNumber.insert(*number, i);
        }
    }

    // Written with a refunded sale, inside its savepoint: a screen that
    // reloads meanwhile never sees the refund without its amount. One that
    // fails here is left to the run's pass over every entry.
    void writeFor(sql::Database &db, const OrderedJson &sale) const
    {
        if (records.empty() || !isRefundStatus(historyText(sale, { "status" }, QString())))
            return;
        QList<qsizetype> found;
        for (const char *key : { "sync_id", "id" }) {
            if (const QString link = historyText(sale, { key }, QStringLiteral("")); !link.isEmpty())
                found += byLink.values(link);
        }
        if (const QString number = historyText(sale, { "order_number" }, QStringLiteral("")); !number.isEmpty())
            found += byNumber.values(number);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const qsizetype i : std::as_const(found)) {
            sql::Transaction savepoint(db);
            if (!savepoint.isActive())
                return;
            Result<void> written = Result<void>::success();
            try {
                written = writeCashEntry(db, records[size_t(i)]);
            } catch (const std::exception &failure) {
                written = Error { whatFailed(failure) };
            }
            if (written)
                written = savepoint.commit();
            if (!written)
                savepoint.rollback();
        }
    }
};

// One sales pull that later callers can wait for.
struct CloudHistoryApi::Flight
{
    QString dates;
    Generation store = 0;
    int result = -1;
    bool done = false;
    QList<std::coroutine_handle<>> waiters;
};

// Holds a plain pointer: the awaiting coroutine keeps the flight alive, and
// GCC 12 may destroy an awaited temporary twice.
struct CloudHistoryApi::FlightEnd
{
    Flight *flight;
    bool await_ready() const noexcept { return flight->done; }
    void await_suspend(std::coroutine_handle<> waiter) { flight->waiters.append(waiter); }
    void await_resume() const noexcept { }
};

CloudHistoryApi::CloudHistoryApi(CloudClient &client, LocalDatabase &database) : m_client(client), m_database(database)
{
    static_assert(std::is_same_v<Generation, LocalDatabase::Generation>);
}

CloudHistoryApi::~CloudHistoryApi() = default;

QCoro::Task<int> CloudHistoryApi::syncTransactionsFromServer(
    std::optional<QString> dateFrom, std::optional<QString> dateTo)
{
    const Generation startedOn = m_database.generation();
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return 0;
    const QString from = dateFrom.value_or(historyDayAgo(kSalesDays));
    if (!isPlainDay(from) || (dateTo && !isPlainDay(*dateTo))) {
        QIV_DEBUG("API") << "syncTransactions error: dates must be yyyy-MM-dd: " + from + " / "
                + dateTo.value_or(QString());
        co_return -1;
    }
    // Two pulls side by side would both find a sale missing, store it once
    // and lower its stock twice: one pull at a time.
    const QString dates = from + QLatin1Char('|') + dateTo.value_or(QString());
    while (m_salesFlight) {
        const std::shared_ptr<Flight> running = m_salesFlight;
        FlightEnd end { running.get() };
        co_await end;
        // A pull of the store before a clear answers nothing of this one.
        if (running->dates == dates && running->store == startedOn)
            co_return running->result;
    }
    const auto flight = std::make_shared<Flight>();
    flight->dates = dates;
    flight->store = startedOn;
    m_salesFlight = flight;
    flight->result = co_await pullSales(from, dateTo, startedOn);
    flight->done = true;
    if (m_salesFlight == flight)
        m_salesFlight.reset();
    // Waiters go on from the event loop, not inside this pull's last step.
    for (const std::coroutine_handle<> waiter : std::exchange(flight->waiters, {}))
        QTimer::singleShot(0, &m_lifetime, [waiter] { waiter.resume(); });
    co_return flight->result;
}

QCoro::Task<int> CloudHistoryApi::pullSales(QString dateFrom, std::optional<QString> dateTo, Generation startedOn)
{
    // The drawer entries come with the sales, asked first so that no wait
    // on the network falls between a refunded sale and its refund. A refund
    // comes after its sale: they go back to the earlier of the two periods.
    const std::optional<OrderedJson> pulled = co_await fetchRecent(
        QStringLiteral("/cash-register"), std::min(dateFrom, historyDayAgo(kRecentDays)), kCashPull, "entries");
    const CashEntries entries(pulled);
    const int count = co_await pullSalePages(std::move(dateFrom), std::move(dateTo), entries, startedOn);
    if (pulled)
        co_await writeCashEntries(entries.records, startedOn);
    co_return count;
}

QCoro::Task<int> CloudHistoryApi::pullSalePages(
    QString dateFrom, std::optional<QString> dateTo, const CashEntries &entries, Generation startedOn)
{
    int count = 0;
    int pagesRead = 0;
    // Each wait on the network or the worker is a turn in which the outlet
    // may be switched or the data wiped: the pull then ends, whatever the
    // cloud still lists, and reports the failure.
    const auto storeCleared = [this, startedOn] {
        if (m_database.generation() == startedOn)
            return false;
        QIV_DEBUG("API") << QStringLiteral("syncTransactions stopped: ")
                + QLatin1String(LocalDatabase::kClearedMeanwhile);
        return true;
    };
    try {
        for (int page = 1;; ++page) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("date_from"), dateFrom);
            query.addQueryItem(QStringLiteral("per_page"), QString::number(kSalesPageSize));
            query.addQueryItem(QStringLiteral("page"), QString::number(page));
            if (dateTo)
                query.addQueryItem(QStringLiteral("date_to"), *dateTo);
            const ApiResponse response
                = co_await m_client.get(QStringLiteral("/transactions?") + query.toString(QUrl::FullyEncoded));
            if (storeCleared())
                co_return -1;
            if (!response.hasResponse()) {
                QIV_DEBUG("API") << "syncTransactions error: " + response.error;
                co_return -1;
            }
            if (response.statusCode != 200) {
                QIV_DEBUG("API")
                    << QStringLiteral("syncTransactions failed: %1 (page %2)").arg(response.statusCode).arg(page);
                co_return -1;
            }
            OwnedWait::Finished<SalesPage> reading
                = OwnedWait::finished(m_lifetime, QtConcurrent::run(readSalesPage, response.body));
            const SalesPage read = co_await reading;
            if (storeCleared())
                co_return -1;
            if (!read.sales)
                throw std::runtime_error(read.error.toStdString());
            ++pagesRead;
            if (read.sales->empty())
                break;
            Result<int> applied = co_await applySalesPage(*read.sales, entries, startedOn);
            if (!applied)
                throw std::runtime_error(applied.errorMessage().toStdString());
            count += *applied;
            if (page >= read.lastPage)
                break;
        }
    } catch (const std::exception &failure) {
        QIV_DEBUG("API") << "syncTransactions error: " + whatFailed(failure);
        co_return -1;
    }
    QIV_DEBUG("API") << QStringLiteral("syncTransactions: %1 new transactions pulled from server (%2 page(s))")
                            .arg(count)
                            .arg(pagesRead);
    co_return count;
}

// A page is written a slice at a time, so the screen keeps running; a
// sale, the stock it lowers and the entries of its refund are one
// savepoint, so a bad sale is skipped alone and a kill never keeps one
// without the others.
QCoro::Task<Result<int>> CloudHistoryApi::applySalesPage(
    const OrderedJson &sales, const CashEntries &entries, Generation startedOn)
{
    return SlicedWriter::write(
        m_lifetime, m_database, startedOn, qsizetype(sales.size()),
        [this, &sales, &entries](sql::Database &db, qsizetype index) {
            const OrderedJson &sale = sales[size_t(index)];
            Result<int> applied = applySale(db, sale);
            if (applied)
                entries.writeFor(db, sale);
            return applied;
        },
        [](qsizetype, const QString &error) { QIV_DEBUG("API") << "syncTransactions insert error: " + error; });
}

Result<int> CloudHistoryApi::applySale(sql::Database &db, const OrderedJson &sale)
{
    if (!sale.is_object())
        return Error { QStringLiteral("sale is not an object") };
    const QString key = historyText(sale, { "sync_id", "id" }, QStringLiteral(""));
    if (key.isEmpty())
        return Error { QStringLiteral("sale without sync_id or id") };
    const QString status = historyText(sale, { "status" }, QStringLiteral("completed"));

    int count = 0;
    Result<std::optional<HistoryPullStore::LocalSale>> local = HistoryPullStore::findSale(db, key);
    if (!local)
        return local.error();
    if (*local) {
        const HistoryPullStore::LocalSale &row = **local;
        if (row.syncStatus != QLatin1String("synced")) {
            QIV_INFO("API") << "Pull skips sale " + row.id + ": the local row is not uploaded yet";
            return count;
        }
        if (row.status == QLatin1String("unpaid")
            && (status == QLatin1String("completed") || status == QLatin1String("voided"))) {
            if (Result<void> settled = HistoryPullStore::settleSale(db, row.id, status); !settled)
                return settled.error();
            QIV_DEBUG("API") << "syncTx " + key + " status updated: unpaid → " + status;
            ++count;
        } else if (refundedSince(row.status, status)) {
            // Refunded on another till after this one stored it: every
            // figure reads the refund from the status and its entries,
            // which name the sale by the refund's number.
            if (Result<void> taken = HistoryPullStore::takeRefund(db, row.id, status,
                    historyText(sale, { "order_number" }, QStringLiteral("")), CloudValue::text(sale, "void_reason"),
                    CloudValue::text(sale, "void_approved_by"));
                !taken)
                return taken.error();
            QIV_DEBUG("API") << "syncTx " + key + " status updated: " + row.status + " → " + status;
            ++count;
        }
        // A sale stored here with its lines is this till's own record.
        if (!row.items.isEmpty() && row.items != QLatin1String("[]")) {
            QIV_DEBUG("API") << "syncTx " + key + " already exists with items, skipping";
            return count;
        }
    }

    OrderedJson items = OrderedJson::array();
    QList<ConvertedLine> lines;
    if (const OrderedJson *list = CloudValue::member(sale, "items"); list && list->is_array()) {
        for (const OrderedJson &line : *list) {
            if (!line.is_object())
                return Error { QStringLiteral("sale line is not an object") };
            Result<ConvertedLine> converted = convertLine(db, line, key);
            if (!converted)
                return converted.error();
            items.push_back(converted->json);
            lines.append(std::move(converted).value());
        }
    }
    OrderedJson payments = OrderedJson::array();
    if (const OrderedJson *list = CloudValue::member(sale, "payments"); list && list->is_array()) {
        for (const OrderedJson &payment : *list) {
            if (!payment.is_object())
                return Error { QStringLiteral("payment is not an object") };
            payments.push_back(convertPayment(payment));
        }
    }
    const QString itemsText = JsonUtil::dumpString(items);
    const QString paymentsText = JsonUtil::dumpString(payments);

    if (*local) {
        if (Result<void> filled = HistoryPullStore::fillSale(db, (*local)->id, itemsText, paymentsText, status);
            !filled)
            return filled.error();
        QIV_DEBUG("API") << "syncTx " + key + " patched items+status (was empty)";
        return count + 1;
    }

    HistoryPullStore::SaleRow row;
    row.id = key;
    row.orderId = historyText(sale, { "order_id" }, key);
    row.orderNumber = historyText(sale, { "order_number" }, QStringLiteral(""));
    row.orderType = historyText(sale, { "order_type" }, QStringLiteral("dine_in"));
    row.tableName = CloudValue::text(sale, "table_name");
    row.customerName = CloudValue::text(sale, "customer_name");
    row.customerId = CloudValue::text(sale, "customer_id");
    row.cashierName = historyText(sale, { "cashier_name" }, QStringLiteral(""));
    row.items = itemsText;
    row.payments = paymentsText;
    row.subtotal = CloudValue::lenientNumber(sale, "subtotal");
    row.discount = CloudValue::lenientNumber(sale, "discount");
    row.tax = CloudValue::lenientNumber(sale, "tax");
    row.serviceCharge = CloudValue::lenientNumber(sale, "service_charge");
    row.grandTotal = CloudValue::lenientNumber(sale, "grand_total");
    row.mdrAmount = CloudValue::lenientNumber(sale, "mdr_amount");
    row.mdrFeeAmount = CloudValue::lenientNumber(sale, "mdr_fee_amount");
    row.roundingAmount = CloudValue::lenientNumber(sale, "rounding_amount");
    row.paymentMethodType = CloudValue::text(sale, "payment_method_type");
    row.pointsRedeemed = CloudValue::lenientInteger(sale, "points_redeemed");
    row.promoId = CloudValue::text(sale, "promo_id");
    row.promoName = CloudValue::text(sale, "promo_name");
    row.promoType = CloudValue::text(sale, "promo_type");
    row.status = status;
    row.voidReason = CloudValue::text(sale, "void_reason");
    row.voidApprovedBy = CloudValue::text(sale, "void_approved_by");
    row.deviceId = CloudValue::text(sale, "device_id");
    row.createdAt = historyText(sale, { "created_at" }, IsoTime::nowLocalIso());
    Result<bool> inserted = HistoryPullStore::insertSale(db, row);
    if (!inserted)
        return inserted.error();
    if (!*inserted)
        return count;
    if (status == QLatin1String("completed")) {
        StockHelper stock(m_database);
        for (const ConvertedLine &line : std::as_const(lines)) {
            if (!line.stockProductId || line.stockProductId->isEmpty() || line.quantity <= 0)
                continue;
            if (Result<void> lowered = stock.deductStock(*line.stockProductId, line.quantity, &db); !lowered)
                return lowered.error();
        }
    }
    return count + 1;
}

QCoro::Task<int> CloudHistoryApi::syncShiftsFromServer()
{
    return pullRecent(QStringLiteral("/shifts"), "syncShiftsFromServer", "shifts", "shifts", &writeShift);
}

QCoro::Task<int> CloudHistoryApi::syncCashRegisterEntriesFromServer()
{
    const Generation startedOn = m_database.generation();
    const std::optional<OrderedJson> pulled
        = co_await fetchRecent(QStringLiteral("/cash-register"), historyDayAgo(kRecentDays), kCashPull, "entries");
    if (!pulled)
        co_return 0;
    const OrderedJson ordered = inWritingOrder(*pulled);
    co_return co_await writeCashEntries(ordered, startedOn);
}

QCoro::Task<int> CloudHistoryApi::writeCashEntries(const OrderedJson &records, Generation startedOn)
{
    return writeRecent(records, kCashPull, "entries", &writeCashEntry, startedOn);
}

QCoro::Task<int> CloudHistoryApi::pullRecent(
    QString path, const char *name, const char *listKey, const char *unit, RowWriter write)
{
    const Generation startedOn = m_database.generation();
    const std::optional<OrderedJson> records = co_await fetchRecent(path, historyDayAgo(kRecentDays), name, listKey);
    if (!records)
        co_return 0;
    co_return co_await writeRecent(*records, name, unit, write, startedOn);
}

QCoro::Task<std::optional<OrderedJson>> CloudHistoryApi::fetchRecent(
    QString path, QString dateFrom, const char *name, const char *listKey)
{
    const QString operation = QString::fromLatin1(name);
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("date_from"), dateFrom);
    const ApiResponse response = co_await m_client.get(path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded));
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << operation + " error: " + response.error;
        co_return std::nullopt;
    }
    if (response.statusCode != 200) {
        QIV_DEBUG("API") << operation + " failed: " + QString::number(response.statusCode);
        co_return std::nullopt;
    }
    Result<OrderedJson> answer = JsonUtil::parse(response.body);
    if (!answer || !answer->is_object()) {
        QIV_DEBUG("API") << operation
                + " error: " + (answer ? QStringLiteral("answer is not a JSON object") : answer.errorMessage());
        co_return std::nullopt;
    }
    Result<OrderedJson> records = CloudValue::list(*answer, "data");
    if (records && records->empty() && !CloudValue::member(*answer, "data"))
        records = CloudValue::list(*answer, listKey);
    if (!records) {
        QIV_DEBUG("API") << operation + " error: " + records.errorMessage();
        co_return std::nullopt;
    }
    co_return std::move(records).value();
}

QCoro::Task<int> CloudHistoryApi::writeRecent(
    const OrderedJson &records, const char *name, const char *unit, RowWriter write, Generation startedOn)
{
    if (records.empty())
        co_return 0;
    const QString operation = QString::fromLatin1(name);
    const SlicedWriter::Write writeRecord = [&records, write](sql::Database &db, qsizetype index) -> Result<int> {
        const OrderedJson &record = records[size_t(index)];
        if (!record.is_object())
            return Error { QStringLiteral("record is not an object") };
        if (Result<void> done = write(db, record); !done)
            return done.error();
        return 1;
    };
    const SlicedWriter::Skipped skipped
        = [&operation](qsizetype, const QString &error) { QIV_DEBUG("API") << operation + " insert error: " + error; };
    const Result<int> written = co_await SlicedWriter::write(
        m_lifetime, m_database, startedOn, qsizetype(records.size()), writeRecord, skipped);
    if (!written) {
        QIV_DEBUG("API") << operation + " error: " + written.errorMessage();
        co_return 0;
    }
    QIV_DEBUG("API")
        << QStringLiteral("%1: %2 %3 pulled from server").arg(operation).arg(*written).arg(QLatin1String(unit));
    co_return *written;
}

QCoro::Task<bool> CloudHistoryApi::syncAttendance()
{
    const Generation startedOn = m_database.generation();
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token) {
        QIV_DEBUG("API") << "syncAttendance: no token, skipping";
        co_return false;
    }
    const ApiResponse response = co_await m_client.get(QStringLiteral("/attendance"));
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << "syncAttendance error: " + response.error;
        co_return false;
    }
    QIV_DEBUG("API")
        << QStringLiteral("syncAttendance HTTP %1, body length: %2").arg(response.statusCode).arg(response.body.size());
    if (response.statusCode != 200) {
        QIV_DEBUG("API") << QStringLiteral("syncAttendance failed: %1 — %2")
                                .arg(response.statusCode)
                                .arg(m_client.maskedBody(response.body).left(200));
        co_return false;
    }
    Result<OrderedJson> answer = JsonUtil::parse(response.body);
    const OrderedJson *records = answer && answer->is_object() ? CloudValue::member(*answer, "attendance") : nullptr;
    if (!records) {
        QIV_DEBUG("API") << "syncAttendance: response has no \"attendance\" key.";
        co_return true;
    }
    if (!records->is_array()) {
        QIV_DEBUG("API") << "syncAttendance error: \"attendance\" is not a list";
        co_return false;
    }
    const int received = int(records->size());
    QIV_DEBUG("API") << QStringLiteral("syncAttendance: received %1 records from server").arg(received);
    if (received == 0)
        co_return true;

    const std::optional<QString> outletId = m_client.preferences().getString(PreferenceKeys::SelectedOutletId);
    // Photos are fetched first: a write transaction never waits on the network.
    QList<HistoryPullStore::AttendanceRow> rows;
    QStringList keptIds;
    for (const OrderedJson &record : *records) {
        const QString serverId = record.is_object() ? historyText(record, { "id" }, QStringLiteral("")) : QString();
        if (serverId.isEmpty()) {
            QIV_DEBUG("API") << "syncAttendance insert error for record " + serverId + ": record without id";
            continue;
        }
        HistoryPullStore::AttendanceRow row;
        row.id = localIdOfServer(serverId);
        keptIds.append(row.id);
        row.serverId = serverId;
        row.userId = historyText(record, { "user_id" }, QStringLiteral(""));
        row.userName = historyText(record, { "user_name" }, QStringLiteral(""));
        row.type = historyText(record, { "type" }, QStringLiteral("in"));
        row.timestamp = historyText(record, { "timestamp" }, IsoTime::nowLocalIso());
        row.note = CloudValue::text(record, "note");
        const QVariant outlet = CloudValue::text(record, "outlet_id");
        row.outletId = outlet.isNull() && outletId ? QVariant(*outletId) : outlet;
        // Only a web address is a photo of the cloud's; anything else would
        // name a file on this machine.
        const QString photoUrl = historyText(record, { "photo_url" }, QStringLiteral(""));
        if (photoUrl.startsWith(QLatin1String("http://")) || photoUrl.startsWith(QLatin1String("https://"))) {
            const std::optional<QString> cached
                = co_await m_client.downloadAndCacheImage(photoUrl, QStringLiteral("att"));
            row.photoPath = cached ? QVariant(*cached) : QVariant();
        }
        rows.append(std::move(row));
    }

    const Result<int> written = co_await SlicedWriter::write(
        m_lifetime, m_database, startedOn, rows.size(),
        [&rows](sql::Database &db, qsizetype index) -> Result<int> {
            const HistoryPullStore::AttendanceRow &row = rows.at(index);
            if (Result<void> done
                = keptUnlessUnsent(HistoryPullStore::replaceAttendance(db, row), "attendance", row.id);
                !done)
                return done.error();
            return 1;
        },
        [&rows](qsizetype index, const QString &error) {
            QIV_DEBUG("API") << "syncAttendance insert error for record " + rows.at(index).serverId + ": " + error;
        });
    // Only once every record is written: a row the cloud still lists is
    // never removed for a slice not written yet.
    if (written && outletId && !outletId->isEmpty() && !keptIds.isEmpty()) {
        const Result<int> removed = m_database.inTransaction(
            [&](sql::Database &db) { return HistoryPullStore::removeVanishedAttendance(db, *outletId, keptIds); });
        if (!removed) {
            QIV_DEBUG("API") << "syncAttendance error: " + removed.errorMessage();
            co_return false;
        }
    }
    if (!written) {
        QIV_DEBUG("API") << "syncAttendance error: " + written.errorMessage();
        co_return false;
    }
    QIV_DEBUG("API") << QStringLiteral("syncAttendance OK: %1/%2 records inserted").arg(*written).arg(received);
    co_return true;
}
