/*
 * Builds menu rows from push buttons wrapped in widget actions, so that each row can have its own
 * style sheet. A click on the button is passed on to its action, and callers connect to that
 * action as with a plain menu.
 */
#include "ui/widgets/qiv_menu.h"

#include "ui/widgets/qiv_theme.h"

#include <QPushButton>
#include <QWidgetAction>

namespace {

QString tintOf(const QColor &color, int percent)
{
    // Style sheets take the alpha as a fraction here: 10 percent becomes 0.1.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(percent / 100.0);
}

} // namespace

QivMenu::QivMenu(QWidget *parent) : QMenu(parent)
{
    setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 4px 0; }")
                      .arg(QivTheme::surface().name(), QivTheme::border().name()));
}

QAction *QivMenu::addRow(const QPixmap &leading, const QString &text, const QColor &textColor, bool danger)
{
    auto *action = new QWidgetAction(this);
    action->setText(text);
    auto *row = new QPushButton(text, this);
    row->setObjectName(QStringLiteral("qivMenuRow"));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setFocusPolicy(Qt::NoFocus);
    row->setMinimumHeight(kRowHeight);
    if (!leading.isNull()) {
        row->setIcon(QIcon(leading));
        // Uses the logical size, so a 40-pixel picture at ratio 2 is shown 20 wide.
        row->setIconSize(leading.deviceIndependentSize().toSize());
    }
    // An invalid colour, the default argument, means the theme's normal text colour.
    const QColor ink = textColor.isValid() ? textColor : QivTheme::textOnSurface();
    const QColor hover = danger ? ink : QivTheme::textSecondary();
    row->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                      " text-align: left; padding: 0 18px 0 14px; font-size: 14px; }"
                                      "QPushButton:hover, QPushButton:pressed { background: %2; }"
                                      "QPushButton:disabled { color: %3; }")
                           .arg(ink.name(), tintOf(hover, 10), QivTheme::textFaint().name()));
    // The button takes the click itself, so the menu must be closed and the action triggered by
    // hand. Closing first means that a handler which opens a dialog runs with the popup already
    // gone.
    connect(row, &QPushButton::clicked, action, [this, action] {
        close();
        action->trigger();
    });
    // The action takes ownership of the row, and rowOf() finds it again through this link.
    action->setDefaultWidget(row);
    addAction(action);
    return action;
}

QPushButton *QivMenu::rowOf(QAction *action) const
{
    // A null action also gives null, as qobject_cast passes null through.
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    return widgetAction ? qobject_cast<QPushButton *>(widgetAction->defaultWidget()) : nullptr;
}
