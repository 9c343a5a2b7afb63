/*
 * Routes Qt's messages into a list guarded by a mutex, since they may come from several threads.
 * The static handler finds its object through g_active, so only one capture may live at a time.
 */
#include "support/log_capture.h"

#include "support/thread_warnings.h"

namespace {
LogCapture *g_active = nullptr;
}

LogCapture::LogCapture()
{
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_active = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!g_active)
        return;
    {
        QMutexLocker lock(&g_active->m_mutex);
        g_active->m_lines.append(message);
    }
    // Still fails the test while the lines are collected.
    if (ThreadWarnings::matches(message) && g_active->m_previous)
        g_active->m_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString &fragment) const
{
    // Takes no lock itself: count() locks the mutex, which is not recursive.
    return count(fragment) > 0;
}

int LogCapture::count(const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    for (const QString &line : m_lines)
        n += line.contains(fragment) ? 1 : 0;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
