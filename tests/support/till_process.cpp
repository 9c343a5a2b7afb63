/*
 * Runs the till binary as a child process under a redirected home and ends it once its startup
 * line has been printed.
 */
#include "support/till_process.h"

#include <QTest>

TillProcess::TillProcess(const QString &home) : m_environment(QProcessEnvironment::systemEnvironment())
{
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/share"));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

bool TillProcess::start(const QString &binary)
{
    // Copied to the process only here, so changes made through environment() after this call do
    // not reach the child.
    m_process.setProcessEnvironment(m_environment);
    m_process.start(binary, { QStringLiteral("--windowed") });
    return m_process.waitForStarted();
}

bool TillProcess::terminateOnceStarted(QByteArray &output)
{
    // Each poll appends to `output`, so the text is found even when it arrives split over two
    // reads.
    const bool started
        = QTest::qWaitFor([&] { return (output += m_process.readAll()).contains("[Startup] Font scale"); }, 30000);
    m_process.terminate(); // SIGTERM
    const bool ended = m_process.waitForFinished(20000);
    output += m_process.readAll();
    return started && ended;
}
