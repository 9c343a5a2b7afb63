/*
 * Supplies the shared pieces of the table dialogs: status colours, cards, labels, buttons, a
 * cancel and confirm row and a list height. Labels and buttons are created under the parent passed
 * in, which owns them, and the caller places them in a layout. The cancel and confirm row is the
 * exception, as it adds itself to the card's column.
 */
#include "features/tables/table_dialog_parts.h"

#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/word_capitaliser.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace TableDialogParts {

// Any other status, an empty or unknown one included, gets the colour of an available table.
QColor statusColour(const QString &status)
{
    if (status == QLatin1String("occupied"))
        return kOccupied;
    if (status == QLatin1String("reserved"))
        return kReserved;
    return kAvailable;
}

Card makeCard(const QString &objectName, int radius)
{
    return DialogCard::make(objectName, radius, 14);
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("titleLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(QivTheme::textFont(16, QFont::Bold));
    return label;
}

QLabel *bodyLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("bodyLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QivTheme::setRole(label, QivTheme::Role::Caption);
    return label;
}

QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent, const QColor &colour)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                     "font-weight: 600; padding: 0 14px; }"
                                     "QPushButton:hover { background: @subtleFill; border-radius: 8px; }"))
            .arg(colour.name()));
    return button;
}

// The disabled rule replaces the accent colour, so a button that cannot be pressed yet also looks
// different.
QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent, const QColor &colour)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: %1; border: none; color: white; "
                                                       "font-weight: 600; padding: 0 18px; border-radius: 8px; }"
                                                       "QPushButton:disabled { background: @borderStrong; }"))
                              .arg(colour.name()));
    return button;
}

// Confirm is wired straight to accept() with no check in between. A dialog that needs valid input
// can keep the returned button disabled until it has it.
QPushButton *addCancelConfirmRow(
    QDialog *dialog, const Card &card, const QString &confirmText, const QString &confirmObjectName)
{
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *cancel
        = textButton(QStringLiteral("Batal"), QStringLiteral("cancelButton"), card.frame, QivTheme::textSecondary());
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    QPushButton *confirm = filledButton(confirmText, confirmObjectName, card.frame, QivTheme::primary());
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(confirm);
    card.column->addLayout(actions);
    return confirm;
}

void capitaliseWordsAsTyped(QLineEdit *field)
{
    WordCapitaliser::attach(field);
}

// Gives a list height that ends on a whole row. Spacing is added before dividing because n rows
// have only n - 1 gaps: with rows of 50, spacing 10 and a maximum of 230, 240 / 60 fits 4 rows and
// 4 * 60 - 10 = 230, while 230 / 60 would fit just 3.
int wholeRowsHeight(int rowHeight, int spacing, int rows, int maxHeight)
{
    const int pitch = rowHeight + spacing;
    const int fitting = pitch > 0 ? (maxHeight + spacing) / pitch : rows;
    // At least one row is counted, so an empty list or a maximum below one row still gives the
    // height of a single row, even if that exceeds the maximum.
    const int shown = qBound(1, fitting, qMax(1, rows));
    return shown * pitch - spacing;
}

} // namespace TableDialogParts
