#pragma once

#include "p2p/local_sync_service.h"
#include "p2p/p2p_client_service.h"
#include "p2p/p2p_discovery_service.h"
#include "p2p/p2p_event_processor.h"
#include "p2p/p2p_server_service.h"
#include "p2p/peer_outlet_key.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/stock_helper.h"
#include "store/sync/peer_sync_store.h"
#include "support/memory_secret_store.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// One till's LAN peer sync over its own database and secret store, on a
// loopback address, with the intervals at a tenth: the coordinator and the
// services it drives, as the app root builds them. Several tills of one
// test share a discovery port and a server port on their own addresses.
class PeerTill : public QObject
{
    Q_OBJECT

public:
    struct Ports
    {
        quint16 discovery = 0;
        quint16 server = 0;
        // Bound on port 0 and kept while any copy lives, so nothing else
        // takes the ports the system gave between the choice and the tills'
        // own binds: a shared UDP socket on the discovery port and a
        // listener on 127.0.0.1 on the server port (the tills serve on
        // other loopback addresses).
        std::shared_ptr<QObject> holders;
    };

    // Ports for a test's tills, held as said above.
    static Ports freePorts();

    // `secrets` lets a till start again over the same stored key; a new
    // store when null.
    PeerTill(const QString &deviceId, const QString &address, Ports ports, const QString &databasePath,
        std::shared_ptr<MemorySecretStore> secrets = nullptr);
    ~PeerTill() override;

    // Writes the outlet's peer-sync mode as a settings download would.
    void setMode(const QString &mode);
    // Stores `key` as the outlet key before peer sync starts.
    void setKey(const QByteArray &key);
    void setOnline(bool online);
    // Seeds a held order "O1" in the journal with line "L1" (3 x P1 in
    // "Minuman" at 10000, stock 10), as every till holds it.
    void seedHeldOrder();
    int revisionOf(const QString &orderId);
    double stockOf(const QString &productId);
    qint64 lastLocalSeq();
    int eventCount(const QString &origin);

    QString id;
    QString address;
    std::shared_ptr<MemorySecretStore> secrets;
    LocalDatabase database;
    StockHelper stock;
    OrderRevisionService journal;
    PeerSyncStore store;
    P2PEventProcessor processor;
    PeerOutletKey key;
    P2PDiscoveryService discovery;
    P2PServerService server;
    P2PClientService client;
    bool online = true;
    LocalSyncService sync;

Q_SIGNALS:
    void onlineChanged();
};
