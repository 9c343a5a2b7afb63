/*
 * Builds a white card with a spinner and a message and hands it to the modal barrier, which places
 * it and blocks the window behind. The caller may change the text with setMessage() and must end
 * the wait with finish().
 */
#include "ui/widgets/qiv_loading_dialog.h"

#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QVBoxLayout>

QivLoadingDialog::QivLoadingDialog(QWidget *context, const QString &message)
    : QivModalBarrier(context), m_message(message)
{
    setObjectName(QStringLiteral("qivLoadingLayer"));
    setBarrierDismissible(false);
    setBackDismissible(false);
    // In a window 400 wide the card gets 400 - 2 * 60 = 280; from 540 upwards it stays at 420.
    setSideMargin(60);
    setMaxCardWidth(420);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("qivLoadingCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#qivLoadingCard { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(16);
    column->addWidget(new QivSpinner(40, QivTheme::primary(), card), 0, Qt::AlignHCenter);
    auto *label = new QLabel(message, card);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(QivTheme::textFont(13, QFont::Medium));
    label->setStyleSheet(QivTheme::css(QStringLiteral("color: @textStrong;")));
    column->addWidget(label);
    m_label = label;
    setCard(card);
}

void QivLoadingDialog::setMessage(const QString &message)
{
    m_message = message;
    // A text that wraps to more lines triggers a layout request, on which the barrier resizes the
    // card.
    m_label->setText(message);
}

void QivLoadingDialog::finish()
{
    // done() does not pass through reject(), which ignores the request here because back dismissal
    // is off.
    done(Accepted);
    deleteLater();
}
