/*
 * Asks one question and records the key of the tapped answer. The constructor turns each choice
 * into a button that has the key as its object name; a tap stores the key and accepts the dialog.
 * The caller reads answer() afterwards.
 */
#include "features/tables/table_choice_dialog.h"

#include "features/tables/table_dialog_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TableChoiceDialog::TableChoiceDialog(
    QWidget *context, const QString &title, const QString &message, const QList<Choice> &choices)
    : QivModalBarrier(context), m_title(title), m_message(message)
{
    setObjectName(QStringLiteral("tableChoiceDialog"));
    const TableDialogParts::Card card = TableDialogParts::makeCard(QStringLiteral("tableChoiceCard"), 16);
    card.column->addWidget(TableDialogParts::titleLabel(title, card.frame));
    card.column->addWidget(TableDialogParts::bodyLabel(message, card.frame));

    // Three answers do not fit one row on a narrow card; they stack then.
    auto *row = choices.size() > 2 ? static_cast<QBoxLayout *>(new QVBoxLayout) : new QHBoxLayout;
    row->setSpacing(6);
    if (choices.size() <= 2)
        row->addStretch(1);
    for (const Choice &choice : choices) {
        QPushButton *button = choice.filled
            ? TableDialogParts::filledButton(choice.label, choice.key, card.frame, choice.colour)
            : TableDialogParts::textButton(choice.label, choice.key, card.frame, choice.colour);
        // The key is copied into the handler, since the choice belongs to the caller's list, which
        // need not outlive the constructor.
        connect(button, &QPushButton::clicked, this, [this, key = choice.key] {
            m_answer = key;
            accept();
        });
        row->addWidget(button);
    }
    card.column->addLayout(row);
    setMaxCardWidth(440);
    setCard(card.frame);
}

// Keys must differ within one dialog, or only one of the buttons sharing a key can be found. An
// unknown key gives null.
QPushButton *TableChoiceDialog::button(const QString &key) const
{
    return findChild<QPushButton *>(key);
}
