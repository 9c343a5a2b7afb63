/*
 * Builds a button row and returns its pointers; the layout has no parent yet, so the caller must
 * add it to the card's own layout.
 */
#include "ui/widgets/dialog_actions.h"

#include "ui/widgets/qiv_theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

DialogActions DialogActions::create(QDialog *dialog, QWidget *card, const QString &primaryText,
    const QString &primaryObjectName, const QString &extraStyle)
{
    DialogActions actions;
    actions.layout = new QHBoxLayout;
    actions.layout->addStretch(1);
    actions.cancel = new QPushButton(QStringLiteral("Batal"), card);
    actions.cancel->setObjectName(QStringLiteral("cancelButton"));
    // Keeps Enter from triggering this button merely because it has the focus or comes first in
    // the dialog.
    actions.cancel->setAutoDefault(false);
    actions.cancel->setFlat(true);
    // Calls done() directly, so an override of reject() is not run.
    QObject::connect(actions.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    actions.layout->addWidget(actions.cancel);
    actions.primary = new QPushButton(primaryText, card);
    actions.primary->setObjectName(primaryObjectName);
    actions.primary->setAutoDefault(false);
    // extraStyle lands after the closing brace, so it must hold complete rules.
    actions.primary->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                                  " padding: 8px 18px; }%2")
                                       .arg(QivTheme::primary().name(), extraStyle));
    actions.layout->addWidget(actions.primary);
    return actions;
}
