#include "support/sample_outlet_cloud.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/clock.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>
#include <QUuid>

using Answer = StandInCloud::Answer;

namespace {

// Records without a time of their own count as changed long ago, so an
// incremental pull after the first download finds nothing new.
const char *const kSampleUpdatedAt = "2026-01-01T00:00:00";

Answer jsonAnswer(int status, const OrderedJson &body)
{
    return Answer::json(status, JsonUtil::dump(body));
}

Answer messageAnswer(int status, const char *message)
{
    OrderedJson body = OrderedJson::object();
    body["message"] = message;
    return jsonAnswer(status, body);
}

// A missing key, or a value that is not an object, gives a shared null instead of an error, so
// lookups can be nested without checks. The result otherwise refers into the object passed in,
// which must outlive it; pass a named object or a member, not a temporary whose member is kept.
const OrderedJson &sampleMember(const OrderedJson &object, const char *key)
{
    static const OrderedJson kNull;
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

// Returns a copy, with anything but an array becoming an empty one. Callers can therefore loop
// over a list the sample lacks, and change the copied records without touching the sample.
OrderedJson sampleList(const OrderedJson &object, const char *key)
{
    const OrderedJson &list = sampleMember(object, key);
    return list.is_array() ? list : OrderedJson::array();
}

// Integers become text too, so an id written as 7 in one place and "7" in another compares equal.
// Null, fractions, booleans, lists and objects give an empty text, which callers treat as absent.
QString sampleText(const OrderedJson &object, const char *key)
{
    const OrderedJson &value = sampleMember(object, key);
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

// A key that is not in the query gives an empty text, the same as a key without a value. Percent
// escapes are decoded, so the result can be compared with plain text.
QString queryValue(const StandInCloud::Request &request, const char *key)
{
    return QUrlQuery(request.query).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// The whole path must match, case included; the query is held apart in the request and plays no
// part.
bool pathIs(const StandInCloud::Request &request, const char *path)
{
    return request.path == QLatin1String(path);
}

// How long a login QR's token may be redeemed, as the till's QR shows it.
constexpr int kPairingSeconds = 600;

// A commission record is the same record when sent again (its status
// changed to "void", or a retry): the cloud keeps the last one sent.
QString commissionRecordKey(const OrderedJson &record)
{
    // The separators are there even when a member is missing, so the key is never empty and store
    // always finds the earlier row to replace. Order A1, user 5, product 9 and group 2 give
    // "A1|5|9|2"; without a group the key is "A1|5|9|".
    return QStringList { sampleText(record, "order_number"), sampleText(record, "user_id"),
        sampleText(record, "product_id"), sampleText(record, "commission_group_id") }
        .join(u'|');
}

// Only JSON numbers count: a number written as text, like a missing one, gives 0, so one odd
// record cannot stop a report.
double sampleNumber(const OrderedJson &object, const char *key)
{
    const OrderedJson &value = sampleMember(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

} // namespace

SampleOutletCloud::SampleOutletCloud(StandInCloud &cloud, OrderedJson sample, QObject *parent)
    : QObject(parent), m_cloud(cloud), m_sample(std::move(sample))
{ }

// The responder holds a pointer to this object, so it is taken out before the members go. The
// cloud is held by reference and must therefore outlive this object.
SampleOutletCloud::~SampleOutletCloud()
{
    m_cloud.setResponder({});
}

// Fails with a message naming the path when the file cannot be read, is not JSON or has no account
// object. Nothing else is checked here, because the lists are read through sampleList, which turns
// a missing one into an empty one.
Result<OrderedJson> SampleOutletCloud::readSample(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<OrderedJson>::failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    Result<OrderedJson> parsed = JsonUtil::parse(file.readAll());
    if (!parsed)
        return Result<OrderedJson>::failure(QStringLiteral("%1 is not JSON: %2").arg(path, parsed.errorMessage()));
    if (!parsed->is_object() || !sampleMember(*parsed, "account").is_object())
        return Result<OrderedJson>::failure(QStringLiteral("%1 holds no \"account\" object").arg(path));
    return parsed;
}

QString SampleOutletCloud::sourceSamplePath()
{
    // The macro has to expand to a string literal, set by the build, since QStringLiteral takes
    // nothing else.
    return QStringLiteral(QIV_STANDIN_SAMPLE);
}

// The first step that fails returns its error, and the responder is installed last, so no request
// reaches this object before its tables, stock and sequences are ready.
Result<void> SampleOutletCloud::open(const QString &uploadsFile)
{
    m_uploads = std::make_unique<sql::Database>();
    if (Result<void> opened = m_uploads->open(uploadsFile); !opened)
        return opened;
    // The tables are created only if absent, so an uploads file from an earlier run goes on being
    // used. UNIQUE (kind, sync_id) is what store relies on to turn a repeated upload into an
    // update; rows whose sync_id is NULL never conflict with each other in SQLite.
    const Result<void> created = m_uploads->execScript(
        "CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
        "sync_id TEXT, outlet_id TEXT, body TEXT NOT NULL, first_received_at TEXT NOT NULL, "
        "last_received_at TEXT NOT NULL, times_received INTEGER NOT NULL DEFAULT 1, UNIQUE (kind, sync_id));"
        "CREATE TABLE IF NOT EXISTS order_sequences (outlet_id TEXT NOT NULL, day TEXT NOT NULL, "
        "last INTEGER NOT NULL, PRIMARY KEY (outlet_id, day));");
    if (!created)
        return created;
    // The stock works on the same database, so m_uploads must be open before it is built and must
    // stay alive as long as it is used.
    m_stock = std::make_unique<SampleStock>(*m_uploads, m_sample);
    if (Result<void> stocked = m_stock->open(); !stocked)
        return stocked;
    // Numbering goes on after a restart: a saved last of 12 makes the next number of that outlet
    // and day 13. The key built here must have the same form as in nextOrderNumber, the outlet id,
    // a bar and the ISO date, or the count would start again at 1.
    sql::Statement given = m_uploads->prepare("SELECT outlet_id, day, last FROM order_sequences");
    while (given.step() == sql::Step::Row)
        m_sequences.insert(given.text(0) + u'|' + given.text(1), given.integer(2));
    // Wraps respond so that each request is logged with its outcome, including those refused or
    // left unanswered. The lambda captures this, which is why the destructor removes it.
    m_cloud.setResponder([this](const StandInCloud::Request &request) {
        std::optional<Answer> answer = respond(request);
        // No answer at all is logged as 404.
        const int status = answer ? answer->status : 404;
        QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + QString::fromLatin1(request.method)
            + u' ' + request.fullPath + (request.query.isEmpty() ? QString() : u'?' + request.query) + u' '
            + QString::number(status);
        const QByteArray outlet = request.header("X-Outlet-Id");
        if (!outlet.isEmpty())
            line += QStringLiteral(" outlet=") + QString::fromUtf8(outlet);
        Q_EMIT requestLogged(line);
        return answer;
    });
    return {};
}

QString SampleOutletCloud::email() const
{
    return sampleText(sampleMember(m_sample, "account"), "email");
}

QString SampleOutletCloud::password() const
{
    return sampleText(sampleMember(m_sample, "account"), "password");
}

QStringList SampleOutletCloud::staffPins() const
{
    QStringList lines;
    for (const OrderedJson &employee : sampleList(m_sample, "employees")) {
        // The three texts go in through one arg call, so a percent sign in a name is not taken for
        // the next placeholder. A line reads like "Name (role): pin".
        lines.append(QStringLiteral("%1 (%2): %3")
                         .arg(sampleText(employee, "name"), sampleText(employee, "role"), sampleText(employee, "pin")));
    }
    return lines;
}

// The sample can hold addresses that begin with a slash, as it cannot know the port. These get the
// local host and the port the cloud has at the time of the call; others pass through unchanged.
QString SampleOutletCloud::absolute(const QString &address) const
{
    if (!address.startsWith(u'/'))
        return address;
    return QStringLiteral("http://127.0.0.1:%1").arg(m_cloud.port()) + address;
}

// --- answers ------------------------------------------------------------------

std::optional<Answer> SampleOutletCloud::respond(const StandInCloud::Request &request)
{
    // The order of these checks matters: what stands above the token comparison is answered
    // without an Authorization header, and whatever falls through must carry the token.
    if (request.method == "GET" && pathIs(request, "/_standin/uploads"))
        return uploadList(request);
    // The page's text comes from a callable that may be unset. The path is then treated like any
    // other and falls through to the token check.
    if (request.method == "GET" && m_printsPage && pathIs(request, "/_standin/prints"))
        return Answer { 200, m_printsPage().toUtf8(), { { "Content-Type", "text/plain; charset=utf-8" } } };
    if (request.method == "GET" && request.path.startsWith(QLatin1String("/img/")))
        return picture(request.path);

    const OrderedJson &account = sampleMember(m_sample, "account");
    if (request.method == "POST" && pathIs(request, "/auth/login")) {
        const Result<OrderedJson> body = JsonUtil::parse(request.body);
        // The parse result is tested first, since the later conditions read the body. The email
        // matches in any letter case, the password only exactly; a body without these members
        // gives empty texts.
        if (!body || sampleText(*body, "email").compare(email(), Qt::CaseInsensitive) != 0
            || sampleText(*body, "password") != password())
            return messageAnswer(401, "Email atau password salah.");
        return signInAnswer();
    }
    if (request.method == "POST" && pathIs(request, "/pairing/redeem"))
        return redeemPairing(request);

    // The whole header value is compared, prefix included. The sample holds a single token, so
    // tills signed in by password and tills signed in by pairing present the same one.
    const QByteArray expected = "Bearer " + QByteArray::fromStdString(sampleText(account, "token").toStdString());
    if (request.header("Authorization") != expected)
        return messageAnswer(401, "Unauthenticated.");
    return respondSignedIn(request);
}

// An empty result means the path or method is not known here. That happens for unmatched GETs and
// for methods other than GET and POST; a POST that matches nothing above is taken as an upload
// instead.
std::optional<Answer> SampleOutletCloud::respondSignedIn(const StandInCloud::Request &request)
{
    const OrderedJson &account = sampleMember(m_sample, "account");
    if (request.method == "GET") {
        if (pathIs(request, "/auth/me"))
            return jsonAnswer(200, OrderedJson { { "user", sampleMember(account, "user") } });
        if (pathIs(request, "/auth/my-outlets")) {
            OrderedJson outlets = OrderedJson::array();
            // Each outlet is copied by the loop, so erasing its settings leaves the sample whole.
            // outletSettings still needs them there, as it is the one answer that sends them.
            for (OrderedJson outlet : sampleList(m_sample, "outlets")) {
                outlet.erase("settings");
                outlets.push_back(outlet);
            }
            return jsonAnswer(200, OrderedJson { { "outlets", outlets } });
        }
        if (pathIs(request, "/outlet/settings"))
            return outletSettings(request);
        // This list is sent as a bare array, while the other lists are wrapped in an object under
        // a key.
        if (pathIs(request, "/delivery-services"))
            return jsonAnswer(200, sampleList(m_sample, "delivery_services"));
        if (pathIs(request, "/employees"))
            return jsonAnswer(200, OrderedJson { { "employees", sampleList(m_sample, "employees") } });
        if (pathIs(request, "/products"))
            return catalogue("products", request);
        if (pathIs(request, "/promos"))
            return catalogue("promos", request);
        // The quantities come from m_stock, which uploaded sales and raw materials are passed to.
        // The sample's own list is sent only if there is no stock object.
        if (pathIs(request, "/stock/raw-materials"))
            return jsonAnswer(200,
                OrderedJson {
                    { "raw_materials", m_stock ? m_stock->rawMaterials() : sampleList(m_sample, "raw_materials") } });
        if (pathIs(request, "/customers"))
            return catalogue("customers", request);
        if (pathIs(request, "/customer-groups"))
            return jsonAnswer(200, OrderedJson { { "groups", sampleList(m_sample, "customer_groups") } });
        if (pathIs(request, "/v2/point-rules")) {
            // Without point rules in the sample this is null, and both lists below come out empty
            // rather than missing.
            const OrderedJson &rules = sampleMember(m_sample, "point_rules");
            return jsonAnswer(200,
                OrderedJson { { "earn_rules", sampleList(rules, "earn_rules") },
                    { "redeem_rules", sampleList(rules, "redeem_rules") } });
        }
        if (pathIs(request, "/commissions/groups"))
            return jsonAnswer(200, OrderedJson { { "data", sampleList(m_sample, "commission_groups") } });
        if (pathIs(request, "/reports/commission"))
            return commissionReport(request);
        // The answers from here to the active orders are fixed: no log entries and no further
        // page, an unchanging menu version, no table states and no open orders. Uploaded orders
        // are stored but do not show up in them.
        if (pathIs(request, "/sync/logs"))
            return jsonAnswer(200,
                OrderedJson { { "sync_logs", OrderedJson::array() }, { "last_id", nullptr }, { "has_more", false } });
        if (pathIs(request, "/menu/version"))
            return jsonAnswer(200, OrderedJson { { "version", "1" } });
        if (pathIs(request, "/tables/states"))
            return jsonAnswer(200, OrderedJson { { "table_states", OrderedJson::array() } });
        if (pathIs(request, "/orders/active"))
            return jsonAnswer(200, OrderedJson { { "active_orders", OrderedJson::array() } });
        // The history downloads: the sales and cash entries the outlet's
        // tills uploaded, so a second till shows the first one's day.
        if (pathIs(request, "/transactions") || pathIs(request, "/cash-register"))
            return history().answer(request);
        if (pathIs(request, "/shifts"))
            return jsonAnswer(200, OrderedJson { { "shifts", OrderedJson::array() } });
        if (pathIs(request, "/attendance"))
            return jsonAnswer(200, OrderedJson { { "attendance", OrderedJson::array() } });
        return std::nullopt;
    }
    if (request.method != "POST")
        return std::nullopt;
    // There is no session or device record to change, so both calls are only acknowledged and the
    // token goes on working.
    if (pathIs(request, "/auth/logout") || pathIs(request, "/devices"))
        return jsonAnswer(200, OrderedJson { { "message", "OK" } });
    if (pathIs(request, "/transaction-sequences/generate"))
        return nextOrderNumber(request);
    if (pathIs(request, "/pairing/create"))
        return createPairing();
    // Claims, releases and locks change no record here: one till, no rivals.
    if (request.path.startsWith(QLatin1String("/tables/")) || request.path.endsWith(QLatin1String("/split-lock"))
        || pathIs(request, "/products/toggle-availability"))
        return jsonAnswer(200, OrderedJson { { "message", "OK" } });
    // Must stay the last step, because it accepts every remaining POST: one placed after it would
    // never be reached, and an unknown path is stored with the path as its kind.
    return respondToUpload(request);
}

// The outlet is chosen by the X-Outlet-Id header alone, compared as text so that a numeric id in
// the sample matches too. An id the sample does not hold gets a 404.
Answer SampleOutletCloud::outletSettings(const StandInCloud::Request &request) const
{
    const QString outletId = QString::fromUtf8(request.header("X-Outlet-Id"));
    for (const OrderedJson &outlet : sampleList(m_sample, "outlets")) {
        if (sampleText(outlet, "id") == outletId)
            return jsonAnswer(200, sampleMember(outlet, "settings"));
    }
    return messageAnswer(404, "Outlet tidak ditemukan.");
}

// Shared by the password login and redeemPairing, so both give a till the same token, user,
// outlets and device. The settings are taken out of a copy of each outlet, for the till to ask for
// separately.
Answer SampleOutletCloud::signInAnswer() const
{
    const OrderedJson &account = sampleMember(m_sample, "account");
    OrderedJson answer = OrderedJson::object();
    answer["token"] = sampleMember(account, "token");
    answer["user"] = sampleMember(account, "user");
    OrderedJson outlets = OrderedJson::array();
    for (const OrderedJson &outlet : sampleList(m_sample, "outlets")) {
        OrderedJson entry = outlet;
        entry.erase("settings");
        outlets.push_back(entry);
    }
    answer["outlets"] = outlets;
    answer["device"] = sampleMember(account, "device");
    return jsonAnswer(200, answer);
}

// The master's login QR: a token another till redeems once, within its time,
// for the same sign-in as the owner's.
Answer SampleOutletCloud::createPairing()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expired tokens are cleared out whenever a new one is made, while those still running stay
    // redeemable beside it. The loop goes on from the iterator erase returns, since the erased one
    // can no longer be advanced.
    for (auto it = m_pairings.begin(); it != m_pairings.end();)
        it = it.value() <= now ? m_pairings.erase(it) : std::next(it);
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The map holds the time each token ends, not when it was made: one created at 12:00:00 can be
    // redeemed until just before 12:10:00. It lives in memory only, so a restart forgets all
    // pending tokens.
    m_pairings.insert(token, now.addSecs(kPairingSeconds));
    return jsonAnswer(200, OrderedJson { { "token", token.toStdString() }, { "expires_in", kPairingSeconds } });
}

Answer SampleOutletCloud::redeemPairing(const StandInCloud::Request &request)
{
    const Result<OrderedJson> body = JsonUtil::parse(request.body);
    // A body that does not parse, is no object or has no token leaves this empty, and the same 401
    // as for an unknown token follows.
    const QString token = body ? sampleText(*body, "token") : QString();
    const auto found = m_pairings.constFind(token);
    if (token.isEmpty() || found == m_pairings.constEnd())
        return messageAnswer(401, "Kode login tidak dikenal.");
    // Worked out before the removal, because removing the entry invalidates the iterator. The
    // token is then removed whether or not it has expired, so a second try with it is answered as
    // unknown.
    const bool expired = found.value() <= QDateTime::currentDateTimeUtc();
    m_pairings.remove(token);
    if (expired)
        return messageAnswer(401, "Kode login sudah kedaluwarsa.");
    return signInAnswer();
}

// One sequence per outlet and day for all its tills, numbered as a till
// numbers its own sales when the cloud is away (yyMMdd, the sequence, the
// device's number).
Answer SampleOutletCloud::nextOrderNumber(const StandInCloud::Request &request)
{
    // An unreadable body counts as an empty object: the till still gets a number, with the outlet
    // taken from the header and the device and cashier numbers as 0.
    const Result<OrderedJson> parsed = JsonUtil::parse(request.body);
    const OrderedJson body = parsed && parsed->is_object() ? *parsed : OrderedJson::object();
    QString outletId = sampleText(body, "outlet_id");
    if (outletId.isEmpty())
        outletId = QString::fromUtf8(request.header("X-Outlet-Id"));
    // The till's clock, which tests fix: a day's numbers then never depend
    // on when the test runs.
    const QDate today = Clock::now().date();
    const QString day = today.toString(Qt::ISODate);
    const QString key = outletId + u'|' + day;
    // The first number of an outlet's day is 1, as an absent key counts as 0. The memory copy is
    // raised before the database is written, so a failed write cannot lead to the same number
    // being given twice in this run.
    const int sequence = m_sequences.value(key, 0) + 1;
    m_sequences.insert(key, sequence);
    if (m_uploads) {
        // The insert creates the day's row, and the conflict clause overwrites its last number
        // after that, so there is one row per outlet and day for open to read back.
        const Result<void> kept = m_uploads
                                      ->prepare("INSERT INTO order_sequences (outlet_id, day, last) VALUES (?, ?, ?) "
                                                "ON CONFLICT (outlet_id, day) DO UPDATE SET last = excluded.last")
                                      .bindAll(outletId, day, sequence)
                                      .exec();
        // The number is still given: it is unique while this process runs.
        if (!kept)
            qWarning().noquote() << "[StandIn] order sequence not kept:" << kept.errorMessage();
    }
    const OrderedJson &deviceNumber = sampleMember(body, "device_number");
    const qint64 device = deviceNumber.is_number() ? deviceNumber.get<qint64>() : 0;
    OrderedJson answer = OrderedJson::object();
    // On 5 January 2026, sequence 7 on device 2 gives "260105-007-2". Three digits is the least
    // width, not a limit: sequence 1000 is written in full.
    answer["order_number"] = QStringLiteral("%1%2-%3")
                                 .arg(today.toString(QStringLiteral("yyMMdd")))
                                 .arg(sequence, 3, 10, QLatin1Char('0'))
                                 .arg(device)
                                 .toStdString();
    answer["sequence"] = sequence;
    answer["date"] = day.toStdString();
    answer["outlet_id"] = outletId.toStdString();
    answer["device_id"] = sampleText(body, "device_id").toStdString();
    answer["device_number"] = device;
    answer["cashier_id"] = sampleText(body, "cashier_id").toStdString();
    const OrderedJson &cashierNumber = sampleMember(body, "cashier_number");
    answer["cashier_number"] = cashierNumber.is_number() ? cashierNumber.get<qint64>() : 0;
    return jsonAnswer(200, answer);
}

// The commission report over the records the tills of the outlet uploaded,
// by the day of their sale; void records count for nothing.
Answer SampleOutletCloud::commissionReport(const StandInCloud::Request &request) const
{
    // Both days must be given and valid, as there is no default range; a missing parameter is an
    // empty text, which is no valid date and leads to the 422.
    const QDate from = QDate::fromString(queryValue(request, "date_from"), Qt::ISODate);
    const QDate to = QDate::fromString(queryValue(request, "date_to"), Qt::ISODate);
    if (!from.isValid() || !to.isValid())
        return messageAnswer(422, "date_from dan date_to harus tanggal (yyyy-MM-dd).");
    const QString outletId = QString::fromUtf8(request.header("X-Outlet-Id"));
    QHash<QString, QString> groupNames;
    for (const OrderedJson &group : sampleList(m_sample, "commission_groups"))
        groupNames.insert(sampleText(group, "id"), sampleText(group, "name"));

    // Running sums for one employee while the records are read. The orders are kept as a list
    // without repeats, because the summary counts orders, not records.
    struct Employee
    {
        OrderedJson id;
        OrderedJson name;
        QStringList orders;
        double total = 0;
    };
    QList<Employee> employees;
    OrderedJson detail = OrderedJson::array();
    double grandTotal = 0;
    // store keeps one row per commission key, so each record appears here once, with the body and
    // status it was last sent with.
    for (const Upload &upload : uploads(QStringLiteral("commission_record"))) {
        const OrderedJson &record = upload.body;
        // The first ten characters are the day as the till wrote it: "2026-01-05T23:10:00" counts
        // for 5 January, with no change of time zone.
        const QDate day = QDate::fromString(sampleText(record, "transaction_date").left(10), Qt::ISODate);
        // Both ends of the range are included, so equal dates report a single day. The outlet
        // decides only when both the request and the row name one; if either does not, the record
        // is counted.
        if (sampleText(record, "status") == QLatin1String("void") || !day.isValid() || day < from || day > to
            || (!outletId.isEmpty() && !upload.outletId.isEmpty() && upload.outletId != outletId))
            continue;
        const double amount = sampleNumber(record, "amount");
        OrderedJson entry = OrderedJson::object();
        entry["employee_id"] = sampleMember(record, "user_id");
        entry["transaction_date"] = sampleMember(record, "transaction_date");
        entry["order_number"] = sampleMember(record, "order_number");
        entry["product_name"] = sampleMember(record, "product_name");
        const QString group = groupNames.value(sampleText(record, "commission_group_id"));
        // A group the sample does not know leaves group_name out of the entry instead of sending
        // an empty one.
        if (!group.isEmpty())
            entry["group_name"] = group.toStdString();
        entry["commission_value_type"] = sampleMember(record, "commission_value_type");
        entry["commission_value"] = sampleNumber(record, "commission_value");
        entry["amount"] = amount;
        detail.push_back(entry);
        grandTotal += amount;

        // Employees are matched by the JSON value of user_id, so here a numeric 5 and a text "5"
        // are two people. The name comes from the first record met for each.
        auto employee = std::find_if(employees.begin(), employees.end(),
            [&](const Employee &known) { return known.id == sampleMember(record, "user_id"); });
        if (employee == employees.end()) {
            employees.append(
                Employee { sampleMember(record, "user_id"), sampleMember(record, "employee_name"), {}, 0 });
            // Appending may move the list's storage, so the iterator is taken again before it is
            // used below.
            employee = std::prev(employees.end());
        }
        const QString order = sampleText(record, "order_number");
        // Two records of 1000 and 500 on order A and one of 2000 on order B give this employee a
        // record_count of 2 and a total of 3500.
        if (!employee->orders.contains(order))
            employee->orders.append(order);
        employee->total += amount;
    }
    OrderedJson summary = OrderedJson::array();
    for (const Employee &employee : std::as_const(employees)) {
        summary.push_back(OrderedJson { { "employee_id", employee.id }, { "employee_name", employee.name },
            { "record_count", employee.orders.size() }, { "total_commission", employee.total } });
    }
    return jsonAnswer(200, OrderedJson { { "summary", summary }, { "detail", detail }, { "grand_total", grandTotal } });
}

// The lists the pulls ask for with "updated_after": only records changed
// since then, which in a fixed sample is none after the first download.
Answer SampleOutletCloud::catalogue(const char *key, const StandInCloud::Request &request) const
{
    // Without this parameter the pull is a first download and gets everything.
    const QString after = queryValue(request, "updated_after");
    // Times are compared as text, which matches their order in time only while both sides use the
    // same ISO layout. A record changed exactly at the given time is not sent again. One without a
    // time of its own, asked for after "2026-03-01T00:00:00", is left out.
    const auto changed = [&after](const OrderedJson &record) {
        const QString updated = sampleText(record, "updated_at");
        return after.isEmpty() || (updated.isEmpty() ? QString::fromLatin1(kSampleUpdatedAt) : updated) > after;
    };
    OrderedJson answer = OrderedJson::object();
    // The products pull is the only one that also carries categories and billing units and has its
    // photo addresses completed; promos and customers send just their list.
    const bool products = qstrcmp(key, "products") == 0;
    if (products) {
        OrderedJson categories = OrderedJson::array();
        for (const OrderedJson &category : sampleList(m_sample, "categories")) {
            if (changed(category))
                categories.push_back(category);
        }
        answer["categories"] = categories;
    }
    OrderedJson list = OrderedJson::array();
    // Taken by value because photo_path is rewritten below; the sample keeps its short address,
    // and the port is filled in anew for each answer.
    for (OrderedJson record : sampleList(m_sample, key)) {
        if (!changed(record))
            continue;
        if (products && sampleMember(record, "photo_path").is_string())
            record["photo_path"] = absolute(sampleText(record, "photo_path")).toStdString();
        list.push_back(record);
    }
    // Set even when nothing has changed, so the caller finds an empty list rather than no key.
    answer[key] = list;
    // Timed-billing units come with the products, whole on every pull.
    if (products && m_sample.contains("billing_units"))
        answer["billing_units"] = sampleList(m_sample, "billing_units");
    return jsonAnswer(200, answer);
}

namespace {

// What a category's pictures show, by the category's place in the sample.
enum class PictureSubject { Cup, Glass, Plate, Bowl, Cake, Box, GamePad };

// Adding 360 before the remainder keeps the hue from going negative: hue 10 turned by -30 gives
// 340. A grey has no hue and no saturation, so it comes out looking the same.
QColor shiftedHue(const QColor &colour, int degrees)
{
    const QColor hsv = colour.toHsv();
    return QColor::fromHsv((hsv.hue() + 360 + degrees) % 360, hsv.saturation(), hsv.value());
}

// All coordinates are fixed for the 240 by 180 image that picture makes, with the table's edge at
// y 150. Later shapes cover earlier ones, so the order of the calls is part of each drawing. The
// content colour marks what differs between products; the rest is mostly white.
void drawSubject(QPainter &painter, PictureSubject subject, const QColor &content)
{
    const QColor white(255, 255, 255);
    const QColor shade(255, 255, 255, 150);
    // Shapes are filled without an outline unless a case sets a pen; the painter is not restored
    // afterwards, and picture draws nothing more with it.
    painter.setPen(Qt::NoPen);
    switch (subject) {
    case PictureSubject::Cup: {
        painter.setBrush(white);
        // The saucer comes first, so that the cup's body stands in front of it.
        painter.drawEllipse(QPointF(120, 146), 76, 14);
        QPainterPath body;
        body.moveTo(74, 72);
        body.lineTo(166, 72);
        body.cubicTo(164, 120, 150, 142, 120, 142);
        body.cubicTo(90, 142, 76, 120, 74, 72);
        painter.drawPath(body);
        painter.setBrush(content.darker(140));
        painter.drawEllipse(QPointF(120, 74), 44, 9);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(white, 9));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at -90 and spanning 180 draws the right half of the ellipse, which is the
        // handle.
        painter.drawArc(QRectF(150, 84, 36, 34), -90 * 16, 180 * 16);
        painter.setPen(QPen(shade, 4, Qt::SolidLine, Qt::RoundCap));
        for (int x : { 100, 120, 140 }) {
            QPainterPath steam;
            steam.moveTo(x, 58);
            steam.cubicTo(x - 10, 46, x + 10, 38, x, 24);
            painter.drawPath(steam);
        }
        break;
    }
    case PictureSubject::Glass: {
        QPainterPath glass;
        glass.moveTo(88, 36);
        glass.lineTo(152, 36);
        glass.lineTo(144, 156);
        glass.lineTo(96, 156);
        glass.closeSubpath();
        painter.setBrush(QColor(255, 255, 255, 90));
        painter.drawPath(glass);
        QPainterPath drink;
        // The drink's corners lie just inside the glass: at y 70 the slanted sides are at about x
        // 90 and 150, and the drink runs from 91 to 149. Moving one outline means moving the
        // other.
        drink.moveTo(91, 70);
        drink.lineTo(149, 70);
        drink.lineTo(144, 156);
        drink.lineTo(96, 156);
        drink.closeSubpath();
        painter.setBrush(content);
        painter.drawPath(drink);
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(100, 80, 18, 18), 4, 4);
        painter.drawRoundedRect(QRectF(122, 96, 18, 18), 4, 4);
        painter.setPen(QPen(QColor(0xEF4444), 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(134, 14), QPointF(126, 120));
        painter.setPen(QPen(white, 3));
        painter.setBrush(Qt::NoBrush);
        // The outline is drawn again last, without a fill, so that the rim stays visible over the
        // drink and the straw.
        painter.drawPath(glass);
        break;
    }
    case PictureSubject::Plate:
        painter.setBrush(white);
        painter.drawEllipse(QPointF(120, 128), 96, 30);
        painter.setBrush(QColor(226, 232, 240));
        painter.drawEllipse(QPointF(120, 128), 70, 20);
        painter.setBrush(content);
        // Centred 18 above the plate's middle, so the food looks heaped on it rather than painted
        // flat.
        painter.drawEllipse(QPointF(120, 110), 56, 30);
        painter.setBrush(QColor(0x16A34A));
        for (const QPointF &leaf : { QPointF(98, 94), QPointF(124, 86), QPointF(146, 100) })
            painter.drawEllipse(leaf, 8, 5);
        break;
    case PictureSubject::Bowl: {
        painter.setBrush(content);
        for (const QPointF &bit : { QPointF(88, 98), QPointF(112, 92), QPointF(136, 96), QPointF(158, 102),
                 QPointF(100, 78), QPointF(126, 74), QPointF(148, 82) })
            painter.drawEllipse(bit, 15, 13);
        painter.setBrush(white);
        // The half from 180 degrees on, counter-clockwise, is the lower one, so the bowl spans y
        // 105 to 160. It is drawn after the food to hide the lower edge of the front pieces.
        painter.drawChord(QRectF(52, 50, 136, 110), 180 * 16, 180 * 16);
        break;
    }
    case PictureSubject::Cake: {
        QPainterPath slice;
        slice.moveTo(54, 150);
        slice.lineTo(186, 150);
        slice.lineTo(186, 84);
        slice.lineTo(54, 118);
        slice.closeSubpath();
        painter.setBrush(QColor(0xFDE68A));
        painter.drawPath(slice);
        painter.setBrush(white);
        painter.drawRect(QRectF(54, 124, 132, 8));
        painter.setBrush(content);
        // The topping follows the slope of the slice's upper edge and is drawn after the cream
        // band, which it overlaps at the left end.
        QPainterPath top;
        top.moveTo(54, 118);
        top.lineTo(186, 84);
        top.lineTo(186, 96);
        top.lineTo(54, 128);
        top.closeSubpath();
        painter.drawPath(top);
        painter.setBrush(QColor(0xDC2626));
        painter.drawEllipse(QPointF(170, 74), 11, 11);
        break;
    }
    case PictureSubject::Box:
        painter.setBrush(content);
        painter.drawRoundedRect(QRectF(66, 62, 108, 92), 8, 8);
        painter.setBrush(white);
        painter.drawRect(QRectF(112, 62, 16, 92));
        painter.drawRect(QRectF(66, 98, 108, 14));
        painter.drawEllipse(QPointF(106, 54), 16, 10);
        painter.drawEllipse(QPointF(134, 54), 16, 10);
        break;
    case PictureSubject::GamePad:
        painter.setBrush(content);
        painter.drawRoundedRect(QRectF(50, 70, 140, 70), 34, 34);
        painter.setBrush(white);
        // The two bars share the centre (89, 103) and so form a cross; the four round buttons lie
        // around (150, 108).
        painter.drawRect(QRectF(74, 98, 30, 10));
        painter.drawRect(QRectF(84, 88, 10, 30));
        for (const QPointF &button : { QPointF(150, 94), QPointF(166, 108), QPointF(150, 122), QPointF(134, 108) })
            painter.drawEllipse(button, 7, 7);
        break;
    }
}

} // namespace

// A small picture per product, drawn on request so the sample file stays
// text: what its category sells (a cup, a glass, a plate...) on a table in
// the category's colour, the product's own shade of it. No lettering: the
// till's placeholder is the initials, and a picture must not look like one.
Answer SampleOutletCloud::picture(const QString &path) const
{
    // Skips the five characters of "/img/", which respond has already checked for; with the four
    // of ".png" cut off below, "/img/p1.png" leaves the id "p1".
    QString id = path.mid(5);
    if (!id.endsWith(QLatin1String(".png")))
        return messageAnswer(404, "not found");
    id.chop(4);
    for (const OrderedJson &product : sampleList(m_sample, "products")) {
        if (sampleText(product, "id") != id)
            continue;
        // This grey is used when no category matches the product, and again below when the
        // category's colour text is not one Qt can read.
        QColor colour(0x64748B);
        int place = 0;
        const OrderedJson categories = sampleList(m_sample, "categories");
        for (size_t i = 0; i < categories.size(); ++i) {
            if (sampleText(categories[i], "id") == sampleText(product, "category_id")) {
                colour = QColor(sampleText(categories[i], "color"));
                place = int(i);
            }
        }
        if (!colour.isValid())
            colour = QColor(0x64748B);
        // Stable across runs (unlike qHash): each product its own shade.
        int shift = 0;
        // The remainder keeps the value from 0 to 60, so the hue turns by -30 to 30 degrees and
        // stays near the category's colour. For "p1", 112 leaves 51, then 51 * 31 + 49 = 1630
        // leaves 44, a turn of 14 degrees.
        for (const QChar unit : id)
            shift = (shift * 31 + unit.unicode()) % 61;
        const QColor content = shiftedHue(colour, shift - 30);

        // A new QImage holds undefined pixels; the wall's gradient fills all of it before anything
        // else is drawn.
        QImage image(240, 180, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient wall(0, 0, 0, 180);
        wall.setColorAt(0, colour.lighter(185));
        wall.setColorAt(1, colour.lighter(135));
        painter.fillRect(image.rect(), wall);
        painter.fillRect(QRectF(0, 150, 240, 30), colour.lighter(115));
        constexpr PictureSubject kSubjects[] = { PictureSubject::Cup, PictureSubject::Glass, PictureSubject::Plate,
            PictureSubject::Bowl, PictureSubject::Cake, PictureSubject::Box, PictureSubject::GamePad };
        // The subjects repeat after seven categories: the eighth, at place 7, shows a cup again.
        // Changing the order of the sample's categories therefore changes their pictures.
        drawSubject(painter, kSubjects[place % int(std::size(kSubjects))], content);
        // Painting has to be finished before the image is read for encoding.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        Answer answer = Answer::json(200, png);
        answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
        return answer;
    }
    return messageAnswer(404, "not found");
}

// --- uploads ------------------------------------------------------------------

Answer SampleOutletCloud::respondToUpload(const StandInCloud::Request &request)
{
    const QString outletId = QString::fromUtf8(request.header("X-Outlet-Id"));
    // Multipart requests are told by their parts and handled before the JSON parse, which would
    // turn them away.
    if (!request.parts.isEmpty()) {
        // Multipart uploads (attendance, photos): the text fields as an object.
        OrderedJson fields = OrderedJson::object();
        for (const StandInCloud::Part &part : request.parts) {
            // A file is recorded by name and size only, as in "<photo.jpg, 20480 bytes>", so the
            // uploads table stays readable and small. Plain fields keep their text.
            if (part.fileName.isEmpty())
                fields[part.name.toStdString()] = part.data.toStdString();
            else
                fields[part.name.toStdString()] = QStringLiteral("<%1, %2 bytes>")
                                                      .arg(QString::fromUtf8(part.fileName))
                                                      .arg(part.data.size())
                                                      .toStdString();
        }
        const QString kind = pathIs(request, "/attendance") ? QStringLiteral("attendance") : request.path;
        if (!store(kind, sampleText(fields, "sync_id"), outletId, fields))
            return messageAnswer(500, "upload not stored");
        return jsonAnswer(pathIs(request, "/attendance") ? 201 : 200, OrderedJson { { "success", true } });
    }

    const Result<OrderedJson> parsed = JsonUtil::parse(request.body);
    if (!parsed || !parsed->is_object())
        return messageAnswer(422, "Body bukan objek JSON.");
    const OrderedJson &body = *parsed;

    if (pathIs(request, "/sync/upload")) {
        OrderedJson results = OrderedJson::array();
        // Each item gets its own result and the answer is 200 even if some failed, so the till can
        // tell which ones to send again. An item that is no object, or cannot be stored, is
        // reported as failed.
        for (const OrderedJson &item : sampleList(body, "items")) {
            const QString syncId = sampleText(item, "sync_id");
            keepStockOf(item, syncId);
            const bool kept = item.is_object() && store(sampleText(item, "type"), syncId, outletId, item);
            // The sync_id is echoed as the JSON value that arrived, not as text, so the sender
            // gets back the same type it sent.
            results.push_back(OrderedJson {
                { "sync_id", sampleMember(item, "sync_id") }, { "status", kept ? "success" : "failed" } });
        }
        return jsonAnswer(200, OrderedJson { { "results", results } });
    }

    // One row per commission record, for the commission report.
    if (pathIs(request, "/commissions/sync-records")) {
        // The first record that cannot be kept ends the request with a 500, and those before it
        // stay stored. Sending the whole batch again does no harm, since each record replaces its
        // own row.
        for (const OrderedJson &record : sampleList(body, "records")) {
            if (!record.is_object()
                || !store(QStringLiteral("commission_record"), commissionRecordKey(record), outletId, record))
                return messageAnswer(500, "upload not stored");
        }
        return jsonAnswer(200, OrderedJson { { "success", true }, { "message", "OK" } });
    }

    // Endpoints without a name below keep their path as the kind, so they still show up in the
    // upload list. The names must match those that history asks for.
    QString kind = request.path;
    if (pathIs(request, "/shifts"))
        kind = QStringLiteral("shift");
    else if (pathIs(request, "/cash-register"))
        kind = QStringLiteral("cash_entry");
    else if (pathIs(request, "/orders/sync"))
        kind = QStringLiteral("order");
    else if (pathIs(request, "/error/log"))
        kind = QStringLiteral("error_log");
    // An order sent without a sync_id is known by its own id, so sending it again updates its row
    // instead of adding one. Other kinds without a sync_id get a new row each time.
    QString syncId = sampleText(body, "sync_id");
    if (syncId.isEmpty() && kind == QLatin1String("order"))
        syncId = sampleText(body, "id");
    if (!store(kind, syncId, outletId, body))
        return messageAnswer(500, "upload not stored");
    const bool created = kind == QLatin1String("shift") || kind == QLatin1String("cash_entry");
    return jsonAnswer(created ? 201 : 200, OrderedJson { { "success", true }, { "message", "OK" } });
}

// Before the item is stored: a sale is compared with what its last upload
// left, so one sent again changes no stock.
void SampleOutletCloud::keepStockOf(const OrderedJson &item, const QString &syncId)
{
    // Stock is followed only for raw materials and for sales with a sync_id; without one there
    // would be no earlier upload to compare a sale with.
    if (!m_stock || !item.is_object())
        return;
    const QString type = sampleText(item, "type");
    if (type == QLatin1String("raw_material")) {
        m_stock->materialArrived(item);
        return;
    }
    if (type != QLatin1String("transaction") || syncId.isEmpty())
        return;
    // Stays null when the sale has not been seen before or its stored body cannot be read.
    // saleArrived gets both versions, the earlier one first.
    OrderedJson previous;
    {
        // The inner block ends this statement before the stock, which works on the same database,
        // is called.
        sql::Statement last = m_uploads->prepare("SELECT body FROM uploads WHERE kind = 'transaction' AND sync_id = ?");
        last.bindAll(syncId);
        if (last.step() == sql::Step::Row) {
            Result<OrderedJson> parsed = JsonUtil::parse(last.text(0));
            if (parsed)
                previous = std::move(parsed).value();
        }
    }
    m_stock->saleArrived(previous, item);
}

// Keeps one row per kind and sync_id, holding the last body received, and returns false if there
// is no database or the write fails. Callers turn that into an error for the till.
bool SampleOutletCloud::store(
    const QString &kind, const QString &syncId, const QString &outletId, const OrderedJson &body)
{
    if (!m_uploads)
        return false;
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    // A repeat replaces the body and the last time, keeps the id and first_received_at, and raises
    // times_received from 1 to 2. An outlet already known survives a repeat that names none. An
    // empty sync_id is bound as NULL, because NULLs never conflict; as empty texts, all such
    // uploads of a kind would fall into one row.
    const Result<void> stored
        = m_uploads
              ->prepare(
                  "INSERT INTO uploads (kind, sync_id, outlet_id, body, first_received_at, last_received_at) "
                  "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (kind, sync_id) DO UPDATE SET body = excluded.body, "
                  "outlet_id = coalesce(excluded.outlet_id, outlet_id), last_received_at = excluded.last_received_at, "
                  "times_received = times_received + 1")
              .bindAll(kind, syncId.isEmpty() ? QVariant() : QVariant(syncId),
                  outletId.isEmpty() ? QVariant() : QVariant(outletId), JsonUtil::dumpString(body), now, now)
              .exec();
    if (!stored)
        qWarning().noquote() << "[StandIn] upload not stored:" << stored.errorMessage();
    return stored.isOk();
}

// Read from the uploads file on each pull, under the ids of its rows, so
// a record keeps its id across restarts of the stand-in.
CloudHistory SampleOutletCloud::history() const
{
    // Built anew for each request, so uploads that arrived since the last pull are included. Every
    // outlet's rows are handed over, each with its outlet id.
    CloudHistory history;
    for (const Upload &sale : uploads(QStringLiteral("transaction")))
        history.keepSale(sale.body, sale.outletId, sale.id);
    for (const Upload &entry : uploads(QStringLiteral("cash_entry")))
        history.keepCashEntry(entry.body, entry.outletId, entry.id);
    return history;
}

// An empty kind selects every upload, which is what the upload list asks for when its query names
// none. Before open has created the database the list is empty.
QList<SampleOutletCloud::Upload> SampleOutletCloud::uploads(const QString &kind) const
{
    QList<Upload> found;
    if (!m_uploads)
        return found;
    // The kind is bound twice, once to see whether it is empty and once to compare; coalesce lets
    // a NULL count as empty too. Ordering by id gives the order of first arrival, which a repeated
    // upload does not change.
    sql::Statement rows = m_uploads->prepare("SELECT id, kind, sync_id, outlet_id, times_received, body FROM uploads "
                                             "WHERE coalesce(?, '') = '' OR kind = ? ORDER BY id");
    rows.bindAll(kind, kind);
    while (rows.step() == sql::Step::Row) {
        Upload upload;
        upload.id = rows.int64(0);
        upload.kind = rows.text(1);
        upload.syncId = rows.text(2);
        upload.outletId = rows.text(3);
        upload.timesReceived = rows.integer(4);
        const Result<OrderedJson> body = JsonUtil::parse(rows.text(5));
        // A body that cannot be parsed becomes null, so the row is still listed with its other
        // columns.
        upload.body = body ? *body : OrderedJson();
        found.append(upload);
    }
    return found;
}

Answer SampleOutletCloud::uploadList(const StandInCloud::Request &request) const
{
    OrderedJson list = OrderedJson::array();
    for (const Upload &upload : uploads(queryValue(request, "kind"))) {
        OrderedJson entry = OrderedJson::object();
        entry["id"] = upload.id;
        entry["kind"] = upload.kind.toStdString();
        // uploads gives an empty text for an id stored as NULL; it is turned back into a JSON null
        // here, as is the outlet below, so a reader can tell that none was sent.
        entry["sync_id"] = JsonUtil::textOrNull(upload.syncId.isEmpty() ? std::nullopt : std::optional(upload.syncId));
        entry["outlet_id"]
            = JsonUtil::textOrNull(upload.outletId.isEmpty() ? std::nullopt : std::optional(upload.outletId));
        entry["times_received"] = upload.timesReceived;
        entry["body"] = upload.body;
        list.push_back(entry);
    }
    return jsonAnswer(200, OrderedJson { { "uploads", list } });
}
