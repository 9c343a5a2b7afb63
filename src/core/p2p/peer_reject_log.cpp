#include "p2p/peer_reject_log.h"

#include "utils/log.h"

#include <utility>

namespace {

// Senders are addresses of the local network; a flood from many forged
// sources must not grow the table without end.
constexpr qsizetype kMaxSenders = 1024;

} // namespace

PeerRejectLog::PeerRejectLog(QString tag, std::chrono::milliseconds interval)
    : m_tag(std::move(tag)), m_interval(interval)
{ }

bool PeerRejectLog::note(const QString &sender, const QString &reason)
{
    auto found = m_lastLine.find(sender);
    if (found != m_lastLine.end() && found->isValid() && found->elapsed() < m_interval.count())
        return false;
    if (found == m_lastLine.end()) {
        if (m_lastLine.size() >= kMaxSenders)
            m_lastLine.clear();
        found = m_lastLine.insert(sender, QElapsedTimer());
    }
    found->start();
    qCDebug(lcQiv).noquote() << QStringLiteral("[%1] Pesan dari %2 ditolak: %3.").arg(m_tag, sender, reason);
    return true;
}
