/*
 * Hands links to the desktop and, on Linux, can first ask xdg-mime whether an application is
 * registered for the scheme.
 */
#include "ui/widgets/url_launcher.h"

#include "utils/log.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

bool UrlLauncher::hasHandler(const QUrl &url)
{
#if defined(Q_OS_LINUX)
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without the tool nothing can be asked, so the link gets the benefit of the doubt.
    if (tool.isEmpty())
        return true;
    QProcess query;
    query.start(tool,
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + url.scheme() });
    // A short bound: the question is asked on the UI thread.
    if (!query.waitForFinished(2000)) {
        // The short wait lets the killed process end before its QProcess is destroyed. A query
        // that timed out counts as no handler.
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    // A zero exit code alone is not enough, as empty output names no application.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(url)
    return true;
#endif
}

bool UrlLauncher::open(const QUrl &url)
{
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        QIV_DEBUG("PaymentScreen") << "cannot open link with scheme" << url.scheme();
    return opened;
}
