#pragma once

#include "models/peer_record.h"
#include "models/product.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalDatabase;

// The LAN peer sync's tables (the event log, the known peers and the till's
// own state row "default") and the few reads that applying a peer's event
// needs beside the journal's own writes.
class PeerSyncStore
{
public:
    // One row of the event log as it is written.
    struct EventRow
    {
        QString id;
        QString deviceId;
        qint64 localSeq = 0;
        QString eventType;
        QString payload;
        QString createdAt;
        QString appliedAt;
    };

    // A sent journal line as a void from a peer must find it.
    struct JournalLine
    {
        QString orderId;
        // Its quantity less what cancellations already took.
        double remaining = 0;
        // The option ids the line carried, one per choice; nullopt for a
        // line journalled before they were kept.
        std::optional<QStringList> extraIds;
    };

    explicit PeerSyncStore(LocalDatabase &database);

    // Creates the row "default" for this device when there is none.
    Result<void> ensureLocalState(const QString &deviceId);
    // "unknown" when there is no row or no value.
    Result<QString> role();
    Result<void> setRole(const QString &role);
    Result<qint64> lastLocalSeq();
    // Takes the next sequence number and logs the event under it (origin
    // "local") in one transaction, so two events never share a number and a
    // number is never taken by an event that was not written. `row.localSeq`
    // is ignored; the answer is the number given.
    Result<qint64> appendLocalEvent(const EventRow &row);
    Result<bool> hasProcessed(const QString &deviceId, qint64 localSeq);
    // Whether an event with that id is logged, whatever its sequence number.
    Result<bool> hasEvent(const QString &eventId);
    // Origin "peer"; an event already logged is left as it is. Answers
    // whether the row was written.
    Result<bool> insertPeerEvent(const EventRow &row);
    // Every peer but this till, the last seen first.
    Result<QList<PeerRecord>> knownPeers();
    // The outlet's mode text; "off" when there is no row or no value.
    Result<QString> outletSyncMode();

    // A catalogue product with its category's name; nullopt when there is none.
    Result<std::optional<Product>> product(const QString &productId);
    // The active journal line `itemId`; nullopt when the journal has none.
    Result<std::optional<JournalLine>> journalLine(const QString &itemId);

private:
    LocalDatabase &m_database;
};
