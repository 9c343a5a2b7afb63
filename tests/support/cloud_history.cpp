/*
 * Keeps uploaded sales and cash entries in memory and replays them as history lists. Uploads pass
 * through keepUpload() into keep(), which files each record under its sync id; answer() filters,
 * sorts and, for sales, pages what was kept. Both kinds of record draw their ids from one counter.
 */
#include "support/cloud_history.h"

#include <QUrlQuery>

#include <algorithm>

namespace {

// Integers come back as text, so a sale id sent as 17 or "17" finds the same record. Fractions,
// booleans, null and missing keys all give an empty string.
QString historyText(const OrderedJson &record, const char *key)
{
    if (!record.is_object())
        return {};
    const auto it = record.find(key);
    if (it == record.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    return {};
}

// A whole number of the query, or `fallback` when it is missing or not one.
int historyQueryNumber(const QUrlQuery &query, const char *key, int fallback)
{
    bool ok = false;
    const int value = query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
    // Zero and negative numbers fall back too, which keeps the page size usable as a divisor and
    // the first page at 1.
    return ok && value > 0 ? value : fallback;
}

// The page size when the pull names none, as paged lists of a cloud go.
constexpr int kDefaultPerPage = 15;

} // namespace

void CloudHistory::keep(Records &records, const OrderedJson &body, const QString &outletId, std::optional<qint64> id)
{
    // A body that is not an object has no sync id either, so every kept body is an object.
    const QString syncId = historyText(body, "sync_id");
    if (syncId.isEmpty())
        return;
    // The counter moves past ids given by the caller: after an id of 40, the next one made here is
    // 41 or higher.
    if (id)
        m_lastId = std::max(m_lastId, *id);
    // The hash holds positions in the list. They stay valid because records are only appended or
    // changed in place, never removed or reordered.
    const auto found = records.bySyncId.constFind(syncId);
    if (found != records.bySyncId.cend()) {
        Record &kept = records.list[*found];
        kept.body = body;
        // A repeat that names no outlet leaves the known one in place. The record's id is kept
        // even when the caller passes another.
        if (!outletId.isEmpty())
            kept.outletId = outletId;
        return;
    }
    records.bySyncId.insert(syncId, records.list.size());
    records.list.append(Record { id ? *id : ++m_lastId, outletId, body });
}

void CloudHistory::keepSale(const OrderedJson &sale, const QString &outletId, std::optional<qint64> id)
{
    keep(m_sales, sale, outletId, id);
}

void CloudHistory::keepCashEntry(const OrderedJson &entry, const QString &outletId, std::optional<qint64> id)
{
    keep(m_entries, entry, outletId, id);
}

void CloudHistory::keepUpload(const StandInCloud::Request &request)
{
    if (request.method != "POST")
        return;
    // Bodies that don't parse or aren't objects are skipped without an error, as are upload items
    // of other types.
    const Result<OrderedJson> body = JsonUtil::parse(request.body);
    if (!body || !body->is_object())
        return;
    const QString outletId = QString::fromUtf8(request.header("X-Outlet-Id"));
    if (request.path == QLatin1String("/cash-register")) {
        keepCashEntry(*body, outletId);
        return;
    }
    if (request.path != QLatin1String("/sync/upload"))
        return;
    const auto items = body->find("items");
    if (items == body->end() || !items->is_array())
        return;
    for (const OrderedJson &item : *items) {
        if (historyText(item, "type") == QLatin1String("transaction"))
            keepSale(item, outletId);
    }
}

// The result points into the list of `records`, so it must be used before anything more is kept.
QList<const CloudHistory::Record *> CloudHistory::listed(
    const Records &records, const StandInCloud::Request &request) const
{
    const QUrlQuery query(request.query);
    const QString from = query.queryItemValue(QStringLiteral("date_from"));
    const QString to = query.queryItemValue(QStringLiteral("date_to"));
    const QString outletId = QString::fromUtf8(request.header("X-Outlet-Id"));
    QList<const Record *> found;
    for (const Record &record : records.list) {
        if (!outletId.isEmpty() && !record.outletId.isEmpty() && record.outletId != outletId)
            continue;
        // The first ten characters are the date, as in 2024-05-31, and dates in that form compare
        // correctly as text. Both bounds are inclusive. A record without `created_at` drops out
        // once `date_from` is set, but passes `date_to` alone.
        const QString day = historyText(record.body, "created_at").left(10);
        if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
            continue;
        found.append(&record);
    }
    // Equal times fall back to the higher id first, so the order, and with it the page split,
    // stays the same between pulls.
    std::stable_sort(found.begin(), found.end(), [](const Record *a, const Record *b) {
        const QString atA = historyText(a->body, "created_at");
        const QString atB = historyText(b->body, "created_at");
        return atA != atB ? atA > atB : a->id > b->id;
    });
    return found;
}

namespace {

OrderedJson historyListed(qint64 id, const OrderedJson &body)
{
    OrderedJson record = OrderedJson::object();
    record["id"] = id;
    for (auto field = body.begin(); field != body.end(); ++field) {
        // An `id` sent by the till is dropped, since it would overwrite the cloud's own.
        if (field.key() != "id")
            record[field.key()] = field.value();
    }
    return record;
}

} // namespace

OrderedJson CloudHistory::listedEntry(const Record &entry) const
{
    OrderedJson record = historyListed(entry.id, entry.body);
    if (m_saleLink != SaleLink::CloudId)
        return record;
    // A missing `sale_id` reads as empty text, which is never a key because records without a sync
    // id are not kept. An entry whose sale is unknown here keeps the value it was sent with.
    const auto named = m_sales.bySyncId.constFind(historyText(entry.body, "sale_id"));
    if (named != m_sales.bySyncId.cend())
        record["sale_id"] = m_sales.list.at(*named).id;
    return record;
}

std::optional<StandInCloud::Answer> CloudHistory::answer(const StandInCloud::Request &request) const
{
    if (request.method != "GET")
        return std::nullopt;
    OrderedJson answer = OrderedJson::object();
    if (request.path == QLatin1String("/transactions")) {
        const QList<const Record *> sales = listed(m_sales, request);
        const QUrlQuery query(request.query);
        const int perPage = historyQueryNumber(query, "per_page", kDefaultPerPage);
        // Rounds up: 31 sales at 15 per page give (31 + 14) / 15 = 3 pages. An empty list still
        // counts as one page.
        const int lastPage = std::max<int>(1, int((sales.size() + perPage - 1) / perPage));
        const int page = historyQueryNumber(query, "page", 1);
        OrderedJson data = OrderedJson::array();
        // Page 2 at 15 per page covers positions 15 to 29. A page past the end gives an empty
        // list, with the requested number still reported as current. Widening before the
        // multiplication keeps large query values from overflowing int.
        for (qsizetype i = qsizetype(page - 1) * perPage; i < sales.size() && i < qsizetype(page) * perPage; ++i)
            data.push_back(historyListed(sales.at(i)->id, sales.at(i)->body));
        answer["data"] = std::move(data);
        answer["current_page"] = page;
        answer["last_page"] = lastPage;
        answer["per_page"] = perPage;
        answer["total"] = sales.size();
    } else if (request.path == QLatin1String("/cash-register")) {
        OrderedJson data = OrderedJson::array();
        for (const Record *entry : listed(m_entries, request))
            data.push_back(listedEntry(*entry));
        answer["data"] = std::move(data);
    } else {
        return std::nullopt;
    }
    return StandInCloud::Answer::json(200, JsonUtil::dump(answer));
}
