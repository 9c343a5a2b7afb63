#include "p2p/peer_reject_log.h"

#include "utils/log.h"

#include <utility>

namespace {

// Senders are addresses of the local network; a flood from many forged
// sources must not grow the table without end.
constexpr qsizetype kMaxSenders = 1024;
constexpr qint64 kRejectLogSweepMs = 1000;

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
        if (m_lastLine.size() >= kMaxSenders) {
            // Emptying the table would write a line for every sender of a
            // flood again: only senders whose interval passed make room, and
            // a new one gets no line until then. The table is looked over at
            // most once a second, not at each datagram of the flood.
            if (m_sweptAt.isValid() && m_sweptAt.elapsed() < kRejectLogSweepMs)
                return false;
            m_sweptAt.start();
            for (auto it = m_lastLine.begin(); it != m_lastLine.end();)
                it = it->elapsed() >= m_interval.count() ? m_lastLine.erase(it) : std::next(it);
            if (m_lastLine.size() >= kMaxSenders)
                return false;
        }
        found = m_lastLine.insert(sender, QElapsedTimer());
    }
    found->start();
    qCDebug(lcQiv).noquote() << QStringLiteral("[%1] Pesan dari %2 ditolak: %3.").arg(m_tag, sender, reason);
    return true;
}
