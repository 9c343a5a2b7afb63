/*
 * Assembles a whole till for peer-sync tests: database, stores, event processor, key, the three
 * network services and the coordinator that drives them. The services fetch the device id, key and
 * clock through callbacks when they need them, and the coordinator works on pointers to the till's
 * own members. A test takes its ports first, builds its tills on them, writes key and mode, and
 * then starts sync. The query methods read the till's database directly, so they show what sync
 * really stored.
 */
#include "support/peer_till.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/seed_sql.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

using namespace std::chrono_literals;

namespace {

// A plain function rather than a coroutine lambda: its argument lives in
// the coroutine's frame, whatever becomes of the caller's closure.
QCoro::Task<QString> peerTillId(QString id)
{
    co_return id;
}

qint64 peerTillNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The loopback broadcast address reaches tills on different 127.x addresses of one machine. The
// watchdog spans four heartbeats (800 ms against 200 ms), so one late heartbeat does not look like
// a lost peer; keep that margin when changing either.
P2PDiscoveryService::Options discoveryOptions(const QString &address, quint16 port)
{
    P2PDiscoveryService::Options options;
    options.port = port;
    options.broadcastTarget = QHostAddress(QStringLiteral("127.255.255.255"));
    options.ownAddress = address;
    options.election = 400ms;
    options.heartbeat = 200ms;
    options.watchdog = 800ms;
    return options;
}

// Hands out pointers to the till's members and lambdas over the till itself, so the coordinator
// must be built after them and destroyed before them. Declaring sync as the last data member of
// PeerTill ensures both.
LocalSyncService::Collaborators coordinatorOf(PeerTill *till)
{
    LocalSyncService::Collaborators with;
    with.store = &till->store;
    with.processor = &till->processor;
    with.discovery = &till->discovery;
    with.server = &till->server;
    with.client = &till->client;
    with.key = &till->key;
    with.deviceId = [till] { return peerTillId(till->id); };
    with.isOnline = [till] { return till->online; };
    // The connection is tied to the given context, so it ends when either the context or the till
    // is destroyed.
    with.watchConnectivity = [till](QObject *context, std::function<void()> onChange) {
        QObject::connect(till, &PeerTill::onlineChanged, context, [onChange = std::move(onChange)] { onChange(); });
    };
    with.nowMs = peerTillNow;
    return with;
}

// Gives the first column of the first row, or -1 when there is no row. A null argument means
// nothing to bind, while an empty but non-null string is still bound.
qint64 singleNumber(LocalDatabase &database, const QByteArray &sqlText, const QString &argument = QString())
{
    sql::Statement statement = database.database()->prepare(sqlText);
    if (!argument.isNull())
        statement.bindAll(argument);
    return statement.step() == sql::Step::Row ? statement.int64(0) : -1;
}

} // namespace

// Binding to port 0 lets the system pick. The shared parent object owns both sockets and closes
// them when the last Ports copy goes. A failed bind only logs a warning, and that port is then 0.
PeerTill::Ports PeerTill::freePorts()
{
    auto holders = std::make_shared<QObject>();
    auto *udp = new QUdpSocket(holders.get());
    if (!udp->bind(QHostAddress(QHostAddress::AnyIPv4), 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        qWarning() << "PeerTill: no discovery port:" << udp->errorString();
    auto *tcp = new QTcpServer(holders.get());
    if (!tcp->listen(QHostAddress(QHostAddress::LocalHost), 0))
        qWarning() << "PeerTill: no server port:" << tcp->errorString();
    return { udp->localPort(), tcp->serverPort(), std::move(holders) };
}

// Only the two port numbers are kept, so the caller must hold its own Ports copy for as long as
// the ports should stay reserved. Members are initialised in the header's order, which puts each
// one after those it refers to.
PeerTill::PeerTill(const QString &deviceId, const QString &tillAddress, Ports ports, const QString &databasePath,
    std::shared_ptr<MemorySecretStore> givenSecrets)
    : id(deviceId),
      address(tillAddress),
      secrets(givenSecrets ? std::move(givenSecrets) : std::make_shared<MemorySecretStore>()),
      database(databasePath),
      stock(database),
      journal(database, stock),
      store(database),
      processor(journal, store),
      key(*secrets),
      discovery(P2PDiscoveryService::Collaborators {
                    [this] { return peerTillId(id); },
                    [this] { return key.bytes(); },
                    peerTillNow,
                },
          discoveryOptions(tillAddress, ports.discovery)),
      server(P2PServerService::Collaborators { [this] { return key.bytes(); }, peerTillNow },
          P2PServerService::Options { QHostAddress(tillAddress), ports.server }),
      client(P2PClientService::Collaborators { [this] { return key.bytes(); }, peerTillNow },
          P2PClientService::Options { ports.server }),
      sync(coordinatorOf(this))
{ }

PeerTill::~PeerTill()
{
    // Blocks until peer sync has stopped, while the members it uses still exist.
    QCoro::waitFor(sync.stopP2P());
}

// Adds the settings row with blank fields if it is missing; otherwise it changes the mode alone
// and leaves the other columns as they were.
void PeerTill::setMode(const QString &mode)
{
    SeedSql::exec(database,
        "INSERT INTO outlet_settings (id, namaOutlet, alamat, telepon, footer, outletId, updatedAt, p2pSyncMode) "
        "VALUES ('default', '', '', '', '', '', '', ?) ON CONFLICT (id) DO UPDATE SET p2pSyncMode = "
        "excluded.p2pSyncMode",
        { mode });
}

void PeerTill::setKey(const QByteArray &outletKey)
{
    secrets->m_values.insert(QString::fromLatin1(PeerMessageAuth::kSecretName), PeerOutletKey::encode(outletKey));
}

void PeerTill::setOnline(bool isOnline)
{
    if (online == isOnline)
        return;
    // Set before the signal, so a listener that asks for the state already gets the new one.
    online = isOnline;
    Q_EMIT onlineChanged();
}

void PeerTill::seedHeldOrder()
{
    SeedSql::exec(database, "INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Minuman', '')");
    SeedSql::exec(database,
        "INSERT INTO products (id, name, price, categoryId, isAvailable, stock, trackingMode, costPrice, createdAt) "
        "VALUES ('P1', 'Es Teh', 10000, 'c1', 1, 10, 'product', 4000, '')");
    // Repeats the id, name, price and category of the rows above; change both together.
    Product product;
    product.id = QStringLiteral("P1");
    product.name = QStringLiteral("Es Teh");
    product.categoryId = QStringLiteral("c1");
    product.categoryName = QStringLiteral("Minuman");
    product.price = 10000;
    const Order order(QStringLiteral("O1"), QStringLiteral("dine_in"), { OrderItem(QStringLiteral("L1"), product, 3) },
        QStringLiteral("A-001"));
    if (const Result<void> saved = journal.saveInitialOrder(order); !saved)
        QFAIL(qPrintable(saved.errorMessage()));
}

int PeerTill::revisionOf(const QString &orderId)
{
    return static_cast<int>(singleNumber(database, "SELECT revisionNumber FROM orders WHERE id = ?", orderId));
}

double PeerTill::stockOf(const QString &productId)
{
    sql::Statement statement = database.database()->prepare("SELECT stock FROM products WHERE id = ?");
    statement.bindAll(productId);
    return statement.step() == sql::Step::Row ? statement.real(0) : -1;
}

qint64 PeerTill::lastLocalSeq()
{
    return singleNumber(database, "SELECT lastLocalSeq FROM p2p_local_state WHERE id = 'default'");
}

int PeerTill::eventCount(const QString &origin)
{
    // COUNT(*) yields a row even without matches, so an unknown origin gives 0, not -1.
    return static_cast<int>(singleNumber(database, "SELECT COUNT(*) FROM p2p_sync_events WHERE origin = ?", origin));
}
