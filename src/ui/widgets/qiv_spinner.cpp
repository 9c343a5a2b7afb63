/*
 * Draws a turning arc either as a widget or as a button's icon, both built on the same endless
 * animation and the same paintArc(). The widget stores each angle and repaints, and it runs the
 * animation only between its show and hide events. For a button, each angle is rendered to a
 * pixmap and set as the icon until the animation is deleted.
 */
#include "ui/widgets/qiv_spinner.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kTurnMs = 1000;

QVariantAnimation *turning(QObject *parent)
{
    auto *turn = new QVariantAnimation(parent);
    turn->setStartValue(0);
    turn->setEndValue(360);
    turn->setDuration(kTurnMs);
    // Loops until stopped or deleted.
    turn->setLoopCount(-1);
    return turn;
}

} // namespace

QivSpinner::QivSpinner(int size, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_turn(turning(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toInt();
        update();
    });
}

void QivSpinner::paintArc(QPainter &painter, const QRectF &box, const QColor &colour, int angle)
{
    // An eighth of the box, but at least 2: a box 14 wide would give 1.75 and gets 2. Half the pen
    // is then taken off each side so the stroke stays inside the box.
    const qreal pen = qMax<qreal>(2.0, box.width() / 8.0);
    const QRectF ring = box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QColor track = colour;
    track.setAlphaF(0.18);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The minus
    // makes growing angles turn clockwise.
    painter.drawArc(ring, -angle * 16, 100 * 16);
}

QPixmap QivSpinner::frame(int size, const QColor &colour, int angle, qreal devicePixelRatio)
{
    // Sized in device pixels, so size 16 at ratio 2 gives 32 by 32, while painting stays in
    // logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintArc(painter, QRectF(1, 1, size - 2, size - 2), colour, angle);
    return pixmap;
}

QVariantAnimation *QivSpinner::spinIcon(QAbstractButton *button, const QColor &colour, int size)
{
    QVariantAnimation *turn = turning(button);
    const QPointer<QAbstractButton> target(button);
    const auto draw = [target, colour, size](const QVariant &value) {
        if (target)
            target->setIcon(QIcon(frame(size, colour, value.toInt(), target->devicePixelRatioF())));
    };
    connect(turn, &QVariantAnimation::valueChanged, button, draw);
    draw(0);
    turn->start();
    return turn;
}

void QivSpinner::setBusy(QAbstractButton *button, QPointer<QVariantAnimation> &spin, bool busy, const QColor &colour,
    const QIcon &idle, int size)
{
    if (busy) {
        if (!spin)
            spin = spinIcon(button, colour, size);
        return;
    }
    // Deleting clears the QPointer, so the next busy call starts a new animation; with none
    // running this does nothing.
    delete spin;
    button->setIcon(idle);
}

void QivSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintArc(painter, QRectF(rect()).adjusted(1, 1, -1, -1), m_colour, m_angle);
}

void QivSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void QivSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}
