#pragma once

#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

// Finding and tapping a screen's parts by object name. The last match wins:
// a page rebuilt in place leaves its newest widgets last.
namespace ScreenProbe {

template <typename W = QWidget> W *find(QWidget *screen, const QString &name)
{
    const QList<W *> all = screen->findChildren<W *>(name);
    return all.isEmpty() ? nullptr : all.last();
}

inline void tap(QWidget *screen, const QString &name)
{
    QWidget *widget = find(screen, name);
    QVERIFY2(widget, qPrintable(name));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace ScreenProbe
