/*
 * Paints one menu entry as a rounded row and fades between its neutral and chosen looks. setChosen
 * flips the flag and starts the fade, each step of which stores a level and requests a repaint;
 * paintEvent mixes colours, border width and chevron opacity from that level. The font weight
 * follows the flag instead, so it switches at once. sizeHint and paintEvent share the text
 * offsets, which keeps the measured and the drawn width in step.
 */
#include "features/settings/settings_menu_row.h"

#include "features/settings/settings_icons.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QPainter>

namespace {

// Linear per channel, alpha included: level 0 gives `from`, 1 gives `to`, and 0.2 to 0.8 at level
// 0.5 gives 0.5.
QColor blend(const QColor &from, const QColor &to, qreal level)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * level,
        from.greenF() + (to.greenF() - from.greenF()) * level, from.blueF() + (to.blueF() - from.blueF()) * level,
        from.alphaF() + (to.alphaF() - from.alphaF()) * level);
}

// A light tint of `accent` over white, as the chosen row's fill and border use.
QColor tint(const QColor &accent, qreal strength)
{
    return blend(QivTheme::surface(), accent, strength);
}

} // namespace

SettingsMenuRow::SettingsMenuRow(const SettingsMenu::Entry &entry, QWidget *parent)
    : QAbstractButton(parent), m_entry(entry), m_accent(QColor::fromRgba(entry.accent))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(entry.label);
    setAccessibleName(entry.label);
    m_fade.setDuration(SettingsMenu::kHighlightMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_level = value.toReal();
        update();
    });
}

void SettingsMenuRow::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    // Starting at the current level lets a fade turn round midway: deselected at 0.4, the row runs
    // from 0.4 to 0 without a jump.
    m_fade.stop();
    m_fade.setStartValue(m_level);
    m_fade.setEndValue(chosen ? 1.0 : 0.0);
    m_fade.start();
}

namespace {

constexpr qreal kRowTextLeft = 56; // after the picture's square
constexpr qreal kRowChevronRoom = 28;

} // namespace

QSize SettingsMenuRow::sizeHint() const
{
    const QFontMetrics bold(QivTheme::textFont(11, QFont::Bold));
    // A bold label 200 pixels wide needs 56 + 28 + 200 + 4 = 288; one of 100 needs 188 and gets
    // the minimum of 236.
    const int needed = int(kRowTextLeft + kRowChevronRoom) + bold.horizontalAdvance(m_entry.label) + 4;
    return { qMax(236, needed), kHeight };
}

void SettingsMenuRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Grows from 1 to 2 with the level. A pen is centred on its path, so the outline below is
    // pulled in by half this width to keep the stroke inside the box.
    const qreal borderWidth = 1.0 + m_level;
    p.setPen(QPen(blend(QivTheme::border(), tint(m_accent, 0.45), m_level), borderWidth));
    p.setBrush(blend(QivTheme::surfaceMuted(), tint(m_accent, 0.08), m_level));
    p.drawRoundedRect(box.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2), 12, 12);

    const QRectF square(12, (height() - 32) / 2.0, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(tint(m_accent, 0.15));
    p.drawRoundedRect(square, 8, 8);
    p.drawPixmap(QPointF(square.x() + 6, square.y() + 6),
        SettingsIcons::pixmap(m_entry.icon, m_accent, 20, devicePixelRatioF()));

    QFont font = QivTheme::textFont(11, m_chosen ? QFont::Bold : QFont::Medium);
    p.setFont(font);
    p.setPen(blend(QivTheme::textStrong(), m_accent, m_level));
    const qreal textLeft = kRowTextLeft;
    const qreal chevronRoom = kRowChevronRoom;
    const QRectF textBox(textLeft, 0, width() - textLeft - chevronRoom, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(font).elidedText(m_entry.label, Qt::ElideRight, int(textBox.width())));

    if (m_level > 0.01) {
        QColor chevron = m_accent;
        chevron.setAlphaF(m_level);
        p.setPen(QivIcons::strokePen(chevron));
        const qreal cx = width() - 18;
        const qreal cy = height() / 2.0;
        p.drawPolyline(QPolygonF({ QPointF(cx - 3, cy - 5), QPointF(cx + 2, cy), QPointF(cx - 3, cy + 5) }));
    }
}
