/*
 * Turns a left-button press and release within the same band into one clicked() signal.
 */
#include "features/pos/payment/payment_tap_area.h"

#include <QMouseEvent>

PaymentTapArea::PaymentTapArea(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
}

void PaymentTapArea::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting the press makes this widget receive the matching release too, even after the
    // pointer has slid off the band, which cancels the tap.
    event->accept();
}

void PaymentTapArea::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && inside && event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}
