/*
 * Builds a working till in layers: the cloud fixture with its scripted answers, the stored
 * products and customer, the peer service, the engine parts and finally the order provider. Each
 * layer uses the ones before it, and the sale flows are created on first use from pointers into
 * them. When a setup step fails, the constructor returns early and isReady() stays false; tests
 * must check it first, because the accessors dereference members that may then be null. Payments
 * can leave pushes running, so settle() is called before checking their results and again on
 * destruction.
 */
#include "support/sale_completion_rig.h"

#include "cloud/cloud_client.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/fake_lan_printer.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Finishes at once with a successful empty list, so the provider gets no promo rules from this
// source.
QCoro::Task<Result<QList<PromoRule>>> rigNoPromos()
{
    co_return Result<QList<PromoRule>>(QList<PromoRule> {});
}

} // namespace

SaleCompletionRig::SaleCompletionRig()
{
    using Answer = StandInCloud::Answer;
    m_cloud = std::make_unique<CloudFixture>();
    if (!m_cloud->isReady())
        return;
    m_cloud->signIn(QStringLiteral("tok"));
    m_cloud->client().setTimeoutCap(2000ms);
    StandInCloud &cloud = m_cloud->cloud();
    // The one endpoint set up here to fail: asking for a sequence number gets a 500, while the
    // others below answer 200.
    cloud.setAnswer("POST", "/transaction-sequences/generate", Answer::json(500, "{}"));
    cloud.setAnswer("POST", "/orders/sync", Answer::json(200, "{}"));
    cloud.setAnswer("POST", "/orders/*/complete", Answer::json(200, "{}"));
    cloud.setAnswer("POST", "/orders/*/split-lock", Answer::json(200, "{}"));
    cloud.setAnswer("POST", "/tables/*/release", Answer::json(200, "{}"));
    cloud.setAnswer("POST", "/tables/*/complete-sub-orders", Answer::json(200, "{}"));
    // The upload succeeds as a request, but the empty list gives no result for any single row.
    cloud.setAnswer("POST", "/sync/upload", Answer::json(200, R"({"results":[]})"));
    cloud.setAnswer("POST", "/commissions/sync-records", Answer::json(200, R"({"results":[]})"));
    sql::Database *db = database().database();
    if (!db)
        return;
    if (!db->execScript("INSERT INTO categories (id, name, createdAt) VALUES ('cm', 'Makanan', 'x'), "
                        "('cd', 'Minuman', 'x');"
                        "INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) VALUES "
                        "('nasi', 'cm', 'Nasi Goreng', 10000, 20, 'product', 'x'), "
                        "('teh', 'cd', 'Es Teh', 5000, 20, 'product', 'x');"
                        "INSERT INTO customers (id, name, phone, email, points, total_spent, visit_count) VALUES "
                        "('cust_1', 'Budi', '0812-3456 789', 'budi@contoh.id', 100, 0, 0);"))
        return;
    m_peer = std::make_unique<LocalSyncService>();
    m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
    OrderProvider::Collaborators with = m_parts->collaborators();
    with.promoSource = [] { return rigNoPromos(); };
    // With this off, the rig calls init() itself and waits for it, so m_ready is set only after
    // init() has finished.
    with.startImmediately = false;
    m_orders = std::make_unique<OrderProvider>(with);
    QCoro::waitFor(m_orders->init());
    m_ready = true;
}

SaleCompletionRig::~SaleCompletionRig()
{
    // m_parts is null when setup stopped early, and settle() dereferences it. Waiting comes first
    // so that no push is still running when the objects below are freed.
    if (m_parts)
        settle();
    // Freed in the reverse of the order they were built, because the provider works on the parts,
    // and the parts were made from the peer and the cloud fixture.
    m_orders.reset();
    m_parts.reset();
    m_peer.reset();
    m_cloud.reset();
}

void SaleCompletionRig::settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_parts->sync.isPushing(), 5000);
    // Runs the event loop briefly so that a push queued behind the first one can start; the second
    // check then waits for that one too. Each check allows 5 seconds, and a timeout fails the test
    // and returns from settle().
    QTest::qWait(20);
    QTRY_VERIFY_WITH_TIMEOUT(!m_parts->sync.isPushing(), 5000);
}

// Returns a new struct on each call, so a test can swap a member and build its own SaleCompletion.
// The pointers belong to the rig and must not be used after it is gone.
SaleCompletion::Collaborators SaleCompletionRig::collaborators()
{
    SaleCompletion::Collaborators with;
    with.database = &database();
    with.sales = &m_parts->sales;
    with.orders = m_orders.get();
    with.sync = &m_parts->sync;
    with.cloud = &m_cloud->api();
    with.deviceIds = &m_cloud->deviceIds();
    with.stock = &m_parts->stock;
    return with;
}

SaleCompletion &SaleCompletionRig::completion()
{
    // Later calls return the same object, so any state it keeps carries over between payments in
    // one test.
    if (!m_completion)
        m_completion = std::make_unique<SaleCompletion>(collaborators());
    return *m_completion;
}

SplitProductFlow &SaleCompletionRig::splitProducts()
{
    if (!m_splitProducts)
        m_splitProducts = std::make_unique<SplitProductFlow>(
            SplitProductFlow::Collaborators { m_orders.get(), &m_parts->stock, &database() });
    return *m_splitProducts;
}

HeldOrderVoid &SaleCompletionRig::heldOrderVoid()
{
    if (!m_heldOrderVoid) {
        HeldOrderVoid::Collaborators with;
        with.orders = m_orders.get();
        with.database = &database();
        with.activeOrders = &cloud().stores().activeOrders;
        with.sales = &m_parts->sales;
        with.stock = &m_parts->stock;
        with.cloud = &m_cloud->api();
        with.sync = &m_parts->sync;
        m_heldOrderVoid = std::make_unique<HeldOrderVoid>(with);
    }
    return *m_heldOrderVoid;
}

bool SaleCompletionRig::addPrinter(const QString &id, const QString &role, const FakeLanPrinter &printer,
    bool autoPrint, const QStringList &categories)
{
    PrinterConfig config;
    config.id = id;
    config.name = id;
    config.type = QStringLiteral("lan");
    config.ipAddress = QStringLiteral("127.0.0.1");
    // The port is read once, at this call, so the fake printer must already be listening.
    config.port = printer.port();
    config.role = role;
    config.kategoriProduk = categories;
    config.autoReconnect = false;
    config.autoPrintPayment = autoPrint;
    return QCoro::waitFor(m_parts->printers.savePrinter(config)).isOk();
}

QString SaleCompletionRig::text(const char *sqlText, const QString &bound)
{
    sql::Statement row = database().database()->prepare(sqlText);
    row.bindAll(bound);
    return row.step() == sql::Step::Row ? row.text(0) : QStringLiteral("<none>");
}

double SaleCompletionRig::number(const char *sqlText, const QString &bound)
{
    sql::Statement row = database().database()->prepare(sqlText);
    row.bindAll(bound);
    // A missing row and a NULL value both give -1, so a stored -1 cannot be told apart from them.
    return row.step() == sql::Step::Row && !row.isNull(0) ? row.real(0) : -1;
}

Product SaleCompletionRig::product(const QString &id, double price, const QString &category)
{
    Product p;
    p.id = id;
    // Any id other than "nasi" is named Es Teh, and any category other than "Makanan" gets the id
    // "cd". The price is the caller's and is not read from the stored row.
    p.name = id == QLatin1String("nasi") ? QStringLiteral("Nasi Goreng") : QStringLiteral("Es Teh");
    p.categoryId = category == QLatin1String("Makanan") ? QStringLiteral("cm") : QStringLiteral("cd");
    p.categoryName = category;
    p.price = price;
    return p;
}

// A quantity of zero or less leaves its line out: order("o1", 2, 0) has the single line "o1-nasi"
// with quantity 2 and the number "N-o1".
Order SaleCompletionRig::order(const QString &id, double nasi, double teh)
{
    QList<OrderItem> lines;
    if (nasi > 0)
        lines.append(OrderItem(
            id + QStringLiteral("-nasi"), product(QStringLiteral("nasi"), 10000, QStringLiteral("Makanan")), nasi));
    if (teh > 0)
        lines.append(OrderItem(
            id + QStringLiteral("-teh"), product(QStringLiteral("teh"), 5000, QStringLiteral("Minuman")), teh));
    return Order(id, QStringLiteral("lainnya"), lines, QStringLiteral("N-") + id);
}
