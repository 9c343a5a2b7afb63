/*
 * Builds a chip whose look is settled in the constructor: the selected flag and the colour are
 * turned into a style sheet once, so a change of selection needs a new chip.
 */
#include "features/pos/customers/group_chip.h"

#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_theme.h"

GroupChip::GroupChip(const QString &label, bool selected, std::optional<QColor> color, QWidget *parent)
    : QPushButton(LiteralText::forButton(label), parent), m_selected(selected), m_color(std::move(color))
{
    setObjectName(QStringLiteral("groupChip"));
    setCursor(Qt::PointingHandCursor);
    // The 15px radius below is half of this height, which gives the chip its round ends; change
    // both together.
    setFixedHeight(30);
    // HexArgb keeps the alpha of a translucent colour, which the plain name() would drop.
    const QString fill = fillColor().name(QColor::HexArgb);
    if (selected)
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %1; color: white; "
                                     "border-radius: 15px; padding: 0 12px; font-weight: 600; }")
                          .arg(fill));
    else
        setStyleSheet(QivTheme::css(
            QStringLiteral("QPushButton { background: @subtleFill; border: 1px solid @borderStrong; color: %1; "
                           "border-radius: 15px; padding: 0 12px; }"))
                          .arg(QivTheme::textSecondary().name()));
}

QColor GroupChip::fillColor() const
{
    return m_color.value_or(QivTheme::primary());
}
