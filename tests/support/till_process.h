#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The built till run as a process of its own, offscreen, with its data
// (`<home>/share`) and preferences (`<home>/config`) below a folder of the
// test's choosing, so nothing of the user's own till is touched.
class TillProcess
{
public:
    explicit TillProcess(const QString &home);

    // Adjust before start().
    QProcessEnvironment &environment() { return m_environment; }
    QProcess &process() { return m_process; }

    bool start(const QString &binary);
    // Waits (up to 30 s) until the till has finished starting, then ends it
    // with SIGTERM; everything it printed. False when either wait ran out.
    bool terminateOnceStarted(QByteArray &output);

private:
    QProcessEnvironment m_environment;
    QProcess m_process;
};
