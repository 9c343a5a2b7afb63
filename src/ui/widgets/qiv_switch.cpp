/*
 * Paints a check box as a track with a knob, taking position and colours from the checked, enabled
 * and focus states. Toggling and signals stay with QCheckBox.
 */
#include "ui/widgets/qiv_switch.h"

#include "ui/widgets/qiv_theme.h"

#include <QPainter>

namespace {
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 22;
constexpr int kKnobInset = 3;
} // namespace

QivSwitch::QivSwitch(QWidget *parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize QivSwitch::sizeHint() const
{
    // Room for the focus ring around the track.
    return { kTrackWidth + 4, kTrackHeight + 4 };
}

void QivSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred, so a widget larger than the hint keeps the track at its fixed size.
    const QRectF track((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const qreal radius = kTrackHeight / 2.0;
    const bool on = isChecked();
    QColor fill = on ? QivTheme::primary() : QivTheme::borderStrong();
    if (!isEnabled())
        fill = on ? QivTheme::primaryMuted() : QivTheme::border();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = kTrackHeight - 2 * kKnobInset;
    // At the hinted 44 by 26 the track spans 2 to 42 and the knob is 16 wide, so x is 23 when on
    // and 5 when off.
    const qreal x = on ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    const QRectF knobRect(x, track.top() + kKnobInset, knob, knob);
    // A faint edge keeps a white knob visible on the pale disabled track.
    painter.setPen(QPen(QivTheme::withAlpha(QivTheme::ink(), 30), 1));
    painter.setBrush(QivTheme::surface());
    painter.drawEllipse(knobRect);

    if (hasFocus()) {
        painter.setPen(QPen(QivTheme::withAlpha(QivTheme::primary(), 90), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px pen is centred 1 px outside the track and so fills exactly the 2 px sizeHint()
        // adds per side.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}
