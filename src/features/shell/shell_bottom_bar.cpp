/*
 * Shows the leading entries of the navigation list as equally wide buttons and marks the selected
 * one as a labelled pill. setItems creates buttons only when the visible entries change; otherwise
 * it just restyles them. restyle derives every button's look from m_items, m_selected and the
 * current width, so it runs after each change of selection, entries or size.
 */
#include "features/shell/shell_bottom_bar.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QToolButton>

ShellBottomBar::ShellBottomBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shellBottomBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#shellBottomBar { background:%1; border-top:1px solid %2; }")
                      .arg(QivTheme::surface().name(), QivTheme::border().name()));
    setFixedHeight(64);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 8, 8, 8);
    m_row->setSpacing(6);
}

void ShellBottomBar::setItems(const QList<ShellRules::NavItem> &items, int selectedIndex)
{
    // A cut from the front keeps each button's index equal to its index in the full list, so
    // itemChosen needs no translation. A selected index of 5 or more matches no button, and none
    // is highlighted.
    const QList<ShellRules::NavItem> shown = items.mid(0, kMaxItems);
    m_selected = selectedIndex;
    if (shown == m_items) {
        restyle();
        return;
    }
    m_items = shown;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("bottomItem_%1").arg(i));
        // Ignoring the width hints makes the equal stretch factors decide alone, so the pill's
        // label cannot widen its item.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        button->setIconSize(QSize(22, 22));
        button->setToolTip(m_items[i].label);
        connect(button, &QToolButton::clicked, this, [this, i] { Q_EMIT itemChosen(i); });
        m_row->addWidget(button, 1);
        m_buttons.append(button);
    }
    restyle();
}

void ShellBottomBar::restyle()
{
    // At least 1, because a resize may come before any entries are set and the next line divides
    // by it.
    const int count = qMax(1, int(m_buttons.size()));
    // Takes off the row's side margins (8 + 8) and the 6 px gaps: 376 px with five items gives
    // (376 - 16 - 24) / 5 = 67. The label would then get 67 - 44 = 23 px and is raised to the
    // minimum of 40.
    const int itemWidth = (width() - 16 - 6 * (count - 1)) / count;
    for (int i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons[i];
        const bool selected = i == m_selected;
        // The pill carries the label; the other items show their icon only.
        button->setIcon(QivIcons::icon(m_items[i].icon, selected ? Qt::white : QivTheme::textFaint(), 22));
        button->setToolButtonStyle(selected ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        button->setText(selected
                ? button->fontMetrics().elidedText(m_items[i].label, Qt::ElideRight, qMax(itemWidth - 16 - 22 - 6, 40))
                : QString());
        button->setProperty("selectedItem", selected);
        button->setStyleSheet(selected
                ? QStringLiteral("QToolButton { background:%1; color:white; border:none;"
                                 " border-radius:22px; font-weight:600; }")
                      .arg(QivTheme::primary().name())
                : QStringLiteral("QToolButton { background:transparent; color:%1; border:none; }")
                      .arg(QivTheme::textFaint().name()));
    }
}

void ShellBottomBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The selected label is cut to the width its item now has.
    restyle();
}
