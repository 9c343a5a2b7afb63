/*
 * Moves customers, customer groups and purchase history between the cloud and the local customer
 * store. Pulls send a GET through CloudClient, take the named list out of a 200 answer with
 * listOfAnswer() and write it row by row to the store. Customers and groups created here, and
 * customers edited here, go to the store first; new rows are marked "pending", and customer
 * changes then trigger the push callback, so no request is sent from those methods. Purchase
 * history is fetched on demand and returned without being stored. Group ids from the server carry
 * a prefix in the store, and the pulls and the search by group must agree on it.
 */
#include "cloud/cloud_customers_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"
#include "store/customers/customer_store.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QDate>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Marks group ids that came from the server: group 7 is stored as "srv_7". writeCustomerGroups(),
// writeCustomer() and searchCustomersLocalByGroup() all build ids with it, so changing it would
// separate already stored groups from newly pulled customers.
const QString kServerGroupPrefix = QStringLiteral("srv_");

// The list under `key` of a 200 answer; a body that is not a JSON object
// is reported, so nothing is written from a page that is not the list.
Result<OrderedJson> listOfAnswer(const ApiResponse &response, const char *key)
{
    const Result<OrderedJson> answer = JsonUtil::parse(response.body);
    if (!answer)
        return Result<OrderedJson>(answer.error());
    if (!answer->is_object())
        return Result<OrderedJson>::failure(QStringLiteral("answer is not a JSON object"));
    return CloudValue::list(*answer, key);
}

// Stops at the first group that has no id or that the store refuses, and hands that error to the
// caller.
Result<void> writeCustomerGroups(CustomerStore &store, const OrderedJson &groups)
{
    // Taken once before the loop, so all groups without an "updated_at" in the same answer get the
    // same time.
    const QString now = IsoTime::nowLocalIso();
    for (const OrderedJson &group : groups) {
        const OrderedJson *id = CloudValue::member(group, "id");
        if (!id)
            return Result<void>::failure(QStringLiteral("customer group without an id in the answer"));
        const QString updatedAt = CloudValue::textOr(group, "updated_at", now);
        const Result<void> written = store.writeGroup(
            { kServerGroupPrefix + CloudValue::textOf(*id), CloudValue::textOr(group, "name", QStringLiteral("")),
                CloudValue::textOr(group, "color", QStringLiteral("#6366F1")),
                CloudValue::textOr(group, "description", QStringLiteral("")), updatedAt });
        if (!written)
            return written;
    }
    return {};
}

// Merges one server customer with the row the store may already hold under the same id. An error
// from any step ends the write of this customer.
Result<void> writeCustomer(CustomerStore &store, const OrderedJson &customer)
{
    // The sync id comes first because createCustomer() gives a new row the same value for "id" and
    // "sync_id". An answer with sync_id "cust_1700000000000" and id 42 is therefore matched to the
    // local row, and 42 is passed along separately as the server's id. Without a sync id the
    // server's id is the key.
    QVariant id = CloudValue::text(customer, "sync_id");
    if (id.isNull())
        id = CloudValue::text(customer, "id");
    if (id.isNull())
        return Result<void>::failure(QStringLiteral("customer without an id in the answer"));

    const Result<QVariantMap> local = store.storedFields(id);
    if (!local)
        return Result<void>::failure(local.errorMessage());
    const QVariantMap existing = *local;

    // A customer edited here and not yet uploaded stays queued for the push;
    // the server's copy only fills in what it knows.
    const QString localStatus = existing.value(QStringLiteral("sync_status")).toString();
    // A row with no stored status yields an empty string here, which is neither "pending" nor
    // "failed", so it becomes "synced".
    const QString status = localStatus == QLatin1String("pending") || localStatus == QLatin1String("failed")
        ? localStatus
        : QStringLiteral("synced");
    // For birth date, address and notes, a null from the server means "not told", so the stored
    // value is passed back instead of being blanked.
    const auto serverOrLocal = [&](const char *key) {
        const QVariant server = CloudValue::text(customer, key);
        return server.isNull() ? existing.value(QString::fromLatin1(key)) : server;
    };
    const QVariant groupId = CloudValue::text(customer, "group_id");

    // A customer without a group must keep a null group id; adding the prefix regardless would
    // give the bare text "srv_", which names no group.
    return store.writeFromCloud({ id, CloudValue::raw(customer, "id"),
        CloudValue::textOr(customer, "name", QStringLiteral("")), CloudValue::text(customer, "phone"),
        CloudValue::text(customer, "email"), serverOrLocal("birth_date"), serverOrLocal("address"),
        serverOrLocal("notes"), groupId.isNull() ? QVariant() : QVariant(kServerGroupPrefix + groupId.toString()),
        CloudValue::lenientInteger(customer, "points"), CloudValue::lenientNumber(customer, "total_spent"),
        CloudValue::lenientInteger(customer, "visit_count"), status, CloudValue::text(customer, "updated_at") });
}

// One transaction spans the whole list. The first failing customer ends the loop, and its error
// becomes the result that inTransaction() receives.
Result<void> writeCustomers(CustomerStore &store, const OrderedJson &customers)
{
    return store.inTransaction([&]() -> Result<void> {
        for (const OrderedJson &customer : customers) {
            const Result<void> written = writeCustomer(store, customer);
            if (!written)
                return written;
        }
        return {};
    });
}

Result<void> insertCustomer(CustomerStore &store, const QVariantMap &row)
{
    const Result<void> written = store.insertLocal(row);
    if (!written)
        QIV_WARN("API") << "createCustomer error: " + written.errorMessage();
    return written;
}

// Keeps "not given" apart from "given but empty": nullopt becomes a null QVariant, while an empty
// string stays an empty string.
QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Needs both tests: "2024-02-30" has ten characters but is no real date, and the length check
// holds the text to the full form with two-digit month and day.
bool isPlainDate(const QString &text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// One sale of the purchase history as the customer dialog lists it.
CustomerSaleRecord purchaseOf(const OrderedJson &sale)
{
    // Items are rebuilt with just two keys, "productName" and "quantity", whichever spelling the
    // answer used. A sale whose "items" is absent or not an array ends up with an empty array.
    OrderedJson items = OrderedJson::array();
    if (const OrderedJson *listed = CloudValue::member(sale, "items"); listed && listed->is_array()) {
        for (const OrderedJson &item : *listed) {
            OrderedJson line = OrderedJson::object();
            QString name = CloudValue::textOr(item, "product_name", QString());
            // The camelCase spelling is read only when member() finds no "product_name".
            if (!CloudValue::member(item, "product_name"))
                name = CloudValue::textOr(item, "productName", QString());
            line["productName"] = name.toStdString();
            const OrderedJson *quantity = CloudValue::member(item, "quantity");
            // The JSON value is copied without conversion, so 1.5 stays 1.5; an item without a
            // quantity counts as 1.
            line["quantity"] = quantity ? *quantity : OrderedJson(1);
            items.push_back(std::move(line));
        }
    }
    return { CloudValue::textOr(sale, "order_number", QStringLiteral("-")),
        CloudValue::lenientNumber(sale, "grand_total"), JsonUtil::dumpString(items),
        CloudValue::textOr(sale, "created_at", QString()) };
}

} // namespace

// CloudClient cannot be copied, so the one passed in must outlive this object.
CloudCustomersApi::CloudCustomersApi(CloudClient &client, CustomerStore &customers, RequestPush requestPush)
    : m_client(client), m_customers(customers), m_requestPush(std::move(requestPush))
{ }

// Local customer edits go to the cloud with the next push; the engine is
// asked for it now, without waiting.
void CloudCustomersApi::askForPush()
{
    // The callback may be empty; the edit is already in the store at this point, so nothing is
    // lost by not asking.
    if (m_requestPush)
        m_requestPush();
}

// Returns the number of groups in the answer once all are written. An empty list and every failure
// both give 0; only failures leave a log line.
QCoro::Task<int> CloudCustomersApi::syncCustomerGroups()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/customer-groups"));
    if (!response.hasResponse()) {
        QIV_WARN("API") << "syncCustomerGroups error: " + response.error;
        co_return 0;
    }
    // A 401 ends here like any other status, because the client's get() has already signalled the
    // expired session.
    if (response.statusCode != 200) {
        QIV_WARN("API") << QStringLiteral("syncCustomerGroups error: HTTP %1").arg(response.statusCode);
        co_return 0;
    }
    const Result<OrderedJson> groups = listOfAnswer(response, "groups");
    if (!groups) {
        QIV_WARN("API") << "syncCustomerGroups error: " + groups.errorMessage();
        co_return 0;
    }
    if (groups->empty())
        co_return 0;
    const Result<void> written = writeCustomerGroups(m_customers, *groups);
    if (!written) {
        QIV_WARN("API") << "syncCustomerGroups error: " + written.errorMessage();
        co_return 0;
    }
    co_return int(groups->size());
}

// Same steps and same meaning of 0 as syncCustomerGroups(), but the rows are written in one
// transaction. Without `updatedAfter` the request carries no filter.
QCoro::Task<int> CloudCustomersApi::syncCustomers(std::optional<QString> updatedAfter)
{
    QString path = QStringLiteral("/customers");
    // A time such as "2024-05-01T10:00:00+02:00" needs encoding: its "+" is sent as "%2B", since a
    // bare "+" in a query is commonly read as a space.
    if (updatedAfter)
        path += QStringLiteral("?updated_after=") + QString::fromLatin1(QUrl::toPercentEncoding(*updatedAfter));
    const ApiResponse response = co_await m_client.get(path);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "syncCustomers error: " + response.error;
        co_return 0;
    }
    if (response.statusCode != 200) {
        QIV_WARN("API") << QStringLiteral("syncCustomers error: HTTP %1").arg(response.statusCode);
        co_return 0;
    }
    const Result<OrderedJson> customers = listOfAnswer(response, "customers");
    if (!customers) {
        QIV_WARN("API") << "syncCustomers error: " + customers.errorMessage();
        co_return 0;
    }
    if (customers->empty())
        co_return 0;
    const Result<void> written = writeCustomers(m_customers, *customers);
    if (!written) {
        QIV_WARN("API") << "syncCustomers error: " + written.errorMessage();
        co_return 0;
    }
    co_return int(customers->size());
}

// Completes without waiting for the network: the row is inserted locally as "pending" and the push
// is asked for afterwards. Returns nullopt, and asks for no push, when the insert fails.
QCoro::Task<std::optional<CustomerRecord>> CloudCustomersApi::createCustomer(QString name, std::optional<QString> phone,
    std::optional<QString> email, std::optional<QString> birthDate, std::optional<QString> address)
{
    const QString id = QStringLiteral("cust_%1").arg(Clock::currentMSecsSinceEpoch());
    const QString now = IsoTime::nowLocalIso();
    // Missing phone and email are stored as empty text, while missing birth date and address are
    // stored as null. "sync_id" repeats the id so that writeCustomer() can find this row again
    // when the server sends it back.
    const QVariantMap row { { "id", id }, { "name", name }, { "phone", phone.value_or(QStringLiteral("")) },
        { "email", email.value_or(QStringLiteral("")) }, { "birth_date", textOrNull(birthDate) },
        { "address", textOrNull(address) }, { "points", 0 }, { "total_spent", 0.0 }, { "visit_count", 0 },
        { "notes", QStringLiteral("") }, { "sync_status", QStringLiteral("pending") }, { "sync_id", id },
        { "created_at", now }, { "updated_at", now } };

    if (!insertCustomer(m_customers, row))
        co_return std::nullopt;
    askForPush();
    CustomerRecord created;
    created.id = id;
    created.name = name;
    created.phone = phone.value_or(QString());
    created.email = email.value_or(QString());
    created.birthDate = birthDate.value_or(QString());
    created.address = address.value_or(QString());
    co_return created;
}

// Arguments left out are still handed to the store: phone, email and notes as empty text, birth
// date and address as null. Callers should therefore pass the values they want to keep.
QCoro::Task<bool> CloudCustomersApi::updateCustomer(QString id, QString name, std::optional<QString> phone,
    std::optional<QString> email, std::optional<QString> birthDate, std::optional<QString> address,
    std::optional<QString> notes)
{
    const Result<void> written
        = m_customers.updateLocal(id, name, phone.value_or(QStringLiteral("")), email.value_or(QStringLiteral("")),
            textOrNull(birthDate), textOrNull(address), notes.value_or(QStringLiteral("")), IsoTime::nowLocalIso());
    if (!written) {
        QIV_WARN("API") << "updateCustomer error: " + written.errorMessage();
        co_return false;
    }
    // Asked for only after the store has accepted the edit, so the push can find it.
    askForPush();
    co_return true;
}

// A local insert only, with status "pending". The "cg_" id keeps groups made here apart from the
// "srv_" ids of pulled ones.
std::optional<CustomerGroupRecord> CloudCustomersApi::createCustomerGroup(
    QString name, QString color, QString description)
{
    const QString now = IsoTime::nowLocalIso();
    const QString id = QStringLiteral("cg_%1").arg(Clock::currentMSecsSinceEpoch());
    const QVariantMap row { { "id", id }, { "name", name }, { "color", color }, { "description", description },
        { "sync_status", QStringLiteral("pending") }, { "created_at", now }, { "updated_at", now } };
    const Result<void> written = m_customers.insertLocalGroup(row);
    if (!written) {
        QIV_WARN("API") << "createCustomerGroup error: " + written.errorMessage();
        return std::nullopt;
    }
    return CustomerGroupRecord { id, name, color, description };
}

// The id goes to the store unchanged, so it must be in its stored form, such as "srv_7" or a "cg_"
// id. No request is sent to the cloud.
bool CloudCustomersApi::deleteCustomerGroup(QString groupId)
{
    const Result<void> deleted = m_customers.deleteGroup(groupId);
    if (!deleted)
        QIV_WARN("API") << "deleteCustomerGroup error: " + deleted.errorMessage();
    return deleted.isOk();
}

// A failed read is logged and looks like an empty list to the caller, unlike
// searchCustomersLocalByGroup(), which passes the error on.
QList<CustomerGroupRecord> CloudCustomersApi::getCustomerGroups()
{
    Result<QList<CustomerGroupRecord>> groups = m_customers.groups();
    if (!groups) {
        QIV_WARN("API") << "getCustomerGroups error: " + groups.errorMessage();
        return {};
    }
    // `groups` is not const so that the list can be moved out here instead of copied.
    return std::move(groups).value();
}

Result<QList<CustomerRecord>> CloudCustomersApi::searchCustomersLocalByGroup(
    QString query, std::optional<QString> groupId)
{
    // Lower-cased and wrapped for a "contains" match: "Ann" becomes "%ann%". An empty query
    // becomes "%%", which as a LIKE pattern matches any text.
    const QString pattern = u'%' + query.toLower() + u'%';
    std::optional<QPair<QString, QString>> ids;
    if (groupId) {
        // Pulled groups are stored as "srv_" ids, but customers may hold the
        // bare server id; either form finds both.
        const QString bare
            = groupId->startsWith(kServerGroupPrefix) ? groupId->mid(kServerGroupPrefix.size()) : *groupId;
        // Both "srv_7" and "7" give the pair ("srv_7", "7"). Stripping the prefix first prevents
        // "srv_srv_7".
        ids = qMakePair(kServerGroupPrefix + bare, bare);
    }
    return m_customers.search(pattern, ids);
}

// Gets completed sales of one customer within a date range, in the order the server lists them.
// Failures are returned, not logged, and a non-200 answer also carries its status code so the
// caller can tell it from a connection error. One request is made, asking for up to 500 sales.
QCoro::Task<Result<QList<CustomerSaleRecord>>> CloudCustomersApi::fetchCustomerTransactions(
    QString customerId, QString dateFrom, QString dateTo)
{
    using History = Result<QList<CustomerSaleRecord>>;
    // Checked before anything is sent, so a malformed date costs no request.
    if (!isPlainDate(dateFrom) || !isPlainDate(dateTo))
        co_return History::failure(
            QStringLiteral("fetchCustomerTransactions: dates must be yyyy-MM-dd (%1, %2)").arg(dateFrom, dateTo));
    // Every value goes in percent-encoded, so "&", "=" or "+" in an id stay
    // part of the id.
    auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // QUrlQuery expects its items already percent-encoded and does not encode "+" itself. An id
    // "a&b+1" is added as "a%26b%2B1", and FullyEncoded below keeps it that way in the path.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("customer_id"), encoded(customerId));
    query.addQueryItem(QStringLiteral("status"), QStringLiteral("completed"));
    query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("500"));
    query.addQueryItem(QStringLiteral("date_from"), encoded(dateFrom));
    query.addQueryItem(QStringLiteral("date_to"), encoded(dateTo));
    const ApiResponse response
        = co_await m_client.get(QStringLiteral("/transactions?") + query.toString(QUrl::FullyEncoded));
    if (!response.hasResponse())
        co_return History::failure(QStringLiteral("fetchCustomerTransactions error: ") + response.error);
    if (response.statusCode != 200)
        co_return History::failure(
            QStringLiteral("fetchCustomerTransactions HTTP %1").arg(response.statusCode), response.statusCode);
    const Result<OrderedJson> sales = listOfAnswer(response, "data");
    if (!sales)
        co_return History::failure(QStringLiteral("fetchCustomerTransactions error: ") + sales.errorMessage());
    QList<CustomerSaleRecord> history;
    for (const OrderedJson &sale : *sales)
        history.append(purchaseOf(sale));
    co_return history;
}
