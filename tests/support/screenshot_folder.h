#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QTest>

// Pictures of a screen to look at by eye. They are taken only when
// QIV_UI_SCREENSHOTS names a folder, and go into a sub-folder named after the
// test class, so an ordinary run writes nothing and two test programs never
// overwrite each other's pictures.
class ScreenshotFolder
{
public:
    explicit ScreenshotFolder(const QObject &test);

    bool isWanted() const { return !m_path.isEmpty(); }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }

    // Saves what `widget` shows as `name`; does nothing when no pictures
    // are wanted. A wanted picture that cannot be written fails the test.
    template <typename Widget> void save(Widget &widget, const QString &name) const
    {
        if (isWanted())
            QVERIFY2(widget.grab().save(filePath(name)), qPrintable(filePath(name)));
    }

private:
    QString m_path;
};
