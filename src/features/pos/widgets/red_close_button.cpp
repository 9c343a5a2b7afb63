/*
 * A button that draws itself entirely and forwards its click to the given action, if there is one.
 */
#include "features/pos/widgets/red_close_button.h"

#include "ui/widgets/qiv_theme.h"

#include <QPainter>
#include <QPainterPath>

RedCloseButton::RedCloseButton(std::function<void()> action, QWidget *parent)
    : QPushButton(parent), m_action(std::move(action))
{
    setObjectName(QStringLiteral("redCloseButton"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    // Clicking or tabbing never moves the keyboard focus here, so an input field keeps it.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Tutup"));
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void RedCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? QivTheme::danger() : QivTheme::error());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    QPen pen(Qt::white, 2.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // An inset of 12 px on each side of the 36 px square leaves a cross of 12 × 12 px, from 12 to
    // 24.
    const QRectF cross = QRectF(rect()).adjusted(12, 12, -12, -12);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}
