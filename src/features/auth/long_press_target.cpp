/*
 * A left press starts a single-shot timer whose timeout emits longPressed; a release stops it
 * first, so a short tap does nothing.
 */
#include "features/auth/long_press_target.h"

#include <QMouseEvent>

LongPressTarget::LongPressTarget(int side, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsTarget"));
    setFixedSize(side, side);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    connect(&m_hold, &QTimer::timeout, this, &LongPressTarget::longPressed);
}

void LongPressTarget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_hold.start();
    // Accepted, so the press does not travel on to the parent.
    event->accept();
}

void LongPressTarget::mouseReleaseEvent(QMouseEvent *event)
{
    m_hold.stop();
    event->accept();
}
