/*
 * Tracks nonces in a queue and a set for each sender, while m_ranks orders the senders by how much
 * they hold. A rank is computed from the queue, so it must be taken out before the queue changes
 * and put back afterwards.
 */
#include "p2p/peer_replay_guard.h"

#include <algorithm>

PeerReplayGuard::PeerReplayGuard(Limits limits) : m_limits(limits)
{
    // At least one entry must fit, or the eviction in firstSeen() would look for a last rank in an
    // empty set.
    m_limits.total = std::max<qsizetype>(1, m_limits.total);
    m_limits.perSender = std::clamp<qsizetype>(m_limits.perSender, 1, m_limits.total);
}

qsizetype PeerReplayGuard::sizeOf(const QString &sender) const
{
    const auto found = m_senders.constFind(sender);
    return found == m_senders.cend() ? 0 : qsizetype(found->order.size());
}

bool PeerReplayGuard::firstSeen(const QString &sender, const QString &nonce, qint64 nowMs)
{
    trim(sender, nowMs, false);
    if (const auto found = m_senders.constFind(sender); found != m_senders.cend() && found->nonces.contains(nonce))
        return false;
    // The last rank's id is copied in the second case because trim() erases that rank while still
    // using the id.
    if (sizeOf(sender) >= m_limits.perSender)
        trim(sender, nowMs, true);
    else if (m_total >= m_limits.total)
        trim(QString(std::get<2>(*m_ranks.rbegin())), nowMs, true);
    // Looked up only now, since trim() may have erased this sender along with its last entry.
    Sender &entries = m_senders[sender];
    unrank(sender, entries);
    entries.order.push_back(Entry { nowMs + m_limits.window.count(), nonce });
    entries.nonces.insert(nonce);
    m_ranks.insert(rankOf(sender, entries));
    ++m_total;
    return true;
}

void PeerReplayGuard::trim(const QString &senderId, qint64 nowMs, bool atLeastOne)
{
    const auto found = m_senders.find(senderId);
    if (found == m_senders.end())
        return;
    Sender &entries = found.value();
    unrank(senderId, entries);
    const qsizetype before = qsizetype(entries.order.size());
    while (!entries.order.empty()
        && (entries.order.front().expiresAt <= nowMs || (atLeastOne && qsizetype(entries.order.size()) == before))) {
        entries.nonces.remove(entries.order.front().nonce);
        entries.order.pop_front();
    }
    m_total -= before - qsizetype(entries.order.size());
    if (entries.order.empty())
        m_senders.erase(found);
    else
        m_ranks.insert(rankOf(senderId, entries));
}

PeerReplayGuard::Rank PeerReplayGuard::rankOf(const QString &senderId, const Sender &entries)
{
    // Needs a non-empty queue. With equal counts, expiries 500 and 900 rank as -500 and -900, so
    // the sender with 500 comes last and gives way.
    return { qsizetype(entries.order.size()), -entries.order.front().expiresAt, senderId };
}

void PeerReplayGuard::unrank(const QString &senderId, const Sender &entries)
{
    if (!entries.order.empty())
        m_ranks.erase(rankOf(senderId, entries));
}
