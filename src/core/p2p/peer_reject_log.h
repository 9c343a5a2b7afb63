#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <chrono>

// Says why a peer's message was refused, at most once per interval for each
// sender: a till whose clock is off, or a stranger on the network, would
// otherwise fill the log at the rate it sends.
class PeerRejectLog
{
public:
    // `tag` is the component's log tag without brackets.
    PeerRejectLog(QString tag, std::chrono::milliseconds interval);

    // Answers whether a line was written.
    bool note(const QString &sender, const QString &reason);

private:
    QString m_tag;
    std::chrono::milliseconds m_interval;
    QHash<QString, QElapsedTimer> m_lastLine;
    QElapsedTimer m_sweptAt;
};
