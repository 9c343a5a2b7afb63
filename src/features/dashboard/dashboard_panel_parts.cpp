/*
 * Builds the frame, title row, chips and empty-state label that the dashboard panels are put
 * together from. card returns its frame along with the layout inside it, while titleRow returns a
 * bare layout whose labels get a parent widget once the caller adds it to a widget's layout. A
 * chip's look is written only in setChipColour, both at creation and when it is recoloured later.
 */
#include "features/dashboard/dashboard_panel_parts.h"

#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace DashboardPanelParts {

QFrame *card(QWidget *parent, QVBoxLayout **layout)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("dashboardCard"));
    // The rule names the frame by its object name, so the border and radius don't spread to labels
    // and frames placed inside the card.
    frame->setStyleSheet(
        QivTheme::css(QStringLiteral("QFrame#dashboardCard { background: white; border: 1px solid @border; "
                                     "border-radius: 16px; }")));
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(20, 20, 20, 20);
    inner->setSpacing(12);
    *layout = inner;
    return frame;
}

// `chipLabel` may be null. It is left untouched when `chipText` is empty, so a caller that reads
// it must set it beforehand.
QHBoxLayout *titleRow(DashboardIcons::Shape icon, const QString &title, const QString &chipText, QLabel **chipLabel)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(DashboardIcons::pixmap(icon, QivTheme::primary(), 20));
    row->addWidget(iconLabel);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("panelTitle"));
    QivTheme::setRole(titleLabel, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    row->addWidget(titleLabel);
    row->addStretch(1);
    if (!chipText.isEmpty()) {
        QLabel *c = chip(chipText, QivTheme::primary());
        row->addWidget(c);
        if (chipLabel)
            *chipLabel = c;
    }
    return row;
}

QLabel *chip(const QString &text, const QColor &color)
{
    auto *label = new QLabel(text);
    setChipColour(label, color);
    return label;
}

void setChipColour(QLabel *chip, const QColor &color)
{
    // HexArgb keeps the alpha in the colour's name; the default format would drop it and paint a
    // solid background.
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; "
                                       "font-size: 11px; font-weight: 600; }")
                            .arg(QivTheme::hex(color), QivTheme::withAlpha(color, 26).name(QColor::HexArgb)));
}

QLabel *emptyText(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QivTheme::captionStyle(13));
    label->setContentsMargins(0, 16, 0, 16);
    return label;
}

} // namespace DashboardPanelParts
