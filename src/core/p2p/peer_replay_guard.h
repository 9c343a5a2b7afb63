#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <deque>
#include <set>
#include <tuple>

// Remembers the signed datagrams a till has taken, by sender and nonce, for
// as long as their signature would still pass as fresh, so that one heard on
// the network cannot be played again. Only datagrams with a valid signature
// get here, so only holders of the outlet key fill it; still, one of them
// must not crowd the others out. Each sender keeps at most `perSender`
// entries and gives up its own oldest beyond that, and a full table gives
// way at the sender holding the most (of equals, the one whose oldest entry
// is oldest). A fresh datagram is never refused for want of room: refusing
// would let a key holder silence the master, while forgetting costs only
// the oldest entries of whoever sent the most.
class PeerReplayGuard
{
public:
    struct Limits
    {
        qsizetype total = 8192;
        qsizetype perSender = 1024;
        // How long an entry is kept: a signature is good for the allowed
        // clock skew either side of the receiver's clock.
        std::chrono::milliseconds window { 600000 };
    };

    explicit PeerReplayGuard(Limits limits);

    // True when (sender, nonce) was not taken within the window; it is then
    // remembered. `nowMs` is a monotonic clock that only moves forward.
    bool firstSeen(const QString &sender, const QString &nonce, qint64 nowMs);

    qsizetype size() const { return m_total; }
    qsizetype sizeOf(const QString &sender) const;

private:
    struct Entry
    {
        qint64 expiresAt = 0;
        QString nonce;
    };
    // Entries in the order they came, which is also the order they expire in.
    struct Sender
    {
        std::deque<Entry> order;
        QSet<QString> nonces;
    };

    // Drops the sender's expired entries; with `atLeastOne`, its oldest one
    // when none had expired.
    void trim(const QString &senderId, qint64 nowMs, bool atLeastOne);
    // (entries, minus the oldest entry's expiry, id): the set's last element
    // is the sender that gives way.
    using Rank = std::tuple<qsizetype, qint64, QString>;
    static Rank rankOf(const QString &senderId, const Sender &entries);
    void unrank(const QString &senderId, const Sender &entries);

    Limits m_limits;
    QHash<QString, Sender> m_senders;
    std::set<Rank> m_ranks;
    qsizetype m_total = 0;
};
