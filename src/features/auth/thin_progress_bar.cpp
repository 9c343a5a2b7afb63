/*
 * Paints a 140 by 3 pixel bar from one stored fraction: setFraction() schedules a repaint, and
 * paintEvent() lays the fill over the track.
 */
#include "features/auth/thin_progress_bar.h"

#include "ui/widgets/qiv_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ThinProgressBar::ThinProgressBar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(140, 3);
}

void ThinProgressBar::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    update();
}

void ThinProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    QColor track = QivTheme::primary();
    track.setAlphaF(0.08);
    painter.setBrush(track);
    painter.drawRoundedRect(rect(), radius, radius);
    if (m_fraction <= 0.0)
        return;
    QRectF filled = rect();
    // The fill grows from the left edge; a fraction of 0.25 gives 35 of the 140 pixels.
    filled.setWidth(filled.width() * m_fraction);
    painter.setBrush(QivTheme::primary());
    painter.drawRoundedRect(filled, radius, radius);
}
