#pragma once

#include <QColor>
#include <QImage>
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

// What a button, tab or check box shows of its caption: a single "&" marks
// the next letter as a shortcut and vanishes, "&&" shows one "&".
inline QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                shown += caption.at(++i);
            continue;
        }
        shown += caption.at(i);
    }
    return shown;
}

// The part of its window that `widget` covers, as drawn with everything
// behind it (a child's grab alone leaves out the fills under it).
inline QImage drawnArea(QWidget *widget)
{
    QWidget *top = widget->window();
    return top->grab(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size())).toImage();
}

// How many opaque pixels of `image` lie within `tolerance` (per channel) of `colour`.
inline int pixelsNear(const QImage &image, const QColor &colour, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 128 && qAbs(pixel.red() - colour.red()) <= tolerance
                && qAbs(pixel.green() - colour.green()) <= tolerance && qAbs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// An icon-only button shows its icon on no fill of the icon's colour: some of
// its pixels have that colour, most do not.
inline bool iconStandsOut(QWidget *button, const QColor &ink)
{
    const QImage drawn = drawnArea(button);
    const int inked = pixelsNear(drawn, ink);
    return inked > 0 && inked < drawn.width() * drawn.height() / 4;
}

} // namespace ScreenProbe
