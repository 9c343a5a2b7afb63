#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

// A turning arc on a faint ring: the app's "busy" mark. As a widget it turns
// only while shown; `spinIcon` lends the same picture to a button's icon.
class QivSpinner : public QWidget
{
    Q_OBJECT
public:
    QivSpinner(int size, const QColor &colour, QWidget *parent = nullptr);

    // One picture of the arc at `angle` degrees.
    static QPixmap frame(int size, const QColor &colour, int angle, qreal devicePixelRatio = 1.0);
    // Turns the button's icon into the spinner until the returned animation
    // is deleted (it is the button's child, so it goes with the button too).
    static QVariantAnimation *spinIcon(QAbstractButton *button, const QColor &colour, int size);
    // The button's icon turns while `busy` and is `idle` otherwise; `spin`
    // remembers the turning between calls.
    static void setBusy(QAbstractButton *button, QPointer<QVariantAnimation> &spin, bool busy, const QColor &colour,
        const QIcon &idle, int size = 16);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static void paintArc(QPainter &painter, const QRectF &box, const QColor &colour, int angle);

    QColor m_colour;
    int m_angle = 0;
    QVariantAnimation *m_turn = nullptr;
};
