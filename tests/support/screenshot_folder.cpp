/*
 * Settles at construction whether pictures are taken: the path stays empty, and saving off, when
 * the variable is unset or the folder cannot be made.
 */
#include "support/screenshot_folder.h"

#include <QMetaObject>

ScreenshotFolder::ScreenshotFolder(const QObject &test)
{
    const QString root = qEnvironmentVariable("QIV_UI_SCREENSHOTS");
    if (root.isEmpty())
        return;
    const QString path = QDir(root).filePath(QString::fromLatin1(test.metaObject()->className()));
    if (QDir().mkpath(path))
        m_path = path;
    else
        qWarning("QIV_UI_SCREENSHOTS: cannot create %s", qPrintable(path));
}
