/*
 * Builds the reminder card with its message and two buttons, and reports the choice both as a
 * signal and as the dialog result. Barrier taps and the back key are switched off, so an answer
 * has to come from a button.
 */
#include "features/shell/closing_reminder_dialog.h"

#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ClosingReminderDialog::ClosingReminderDialog(const QString &message, QWidget *context) : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("closingReminderDialog"));
    // The rules select by object name, so they apply only while the title and hint labels below
    // keep the names reminderTitle and reminderHint.
    setStyleSheet(QivTheme::css(QStringLiteral("#reminderTitle { font-weight:700; font-size:14pt; }"
                                               "#reminderHint { background:@amberFill; color:@amberText;"
                                               " border-radius: @radiusChip; padding:8px; }")));
    setBarrierDismissible(false);
    // An unanswered reminder would never come back; only its buttons close it.
    setBackDismissible(false);
    setMaxCardWidth(440);

    auto *card = new QFrame;
    card->setProperty("qivRole", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(12);

    auto *title = new QLabel(
        QivTheme::css(QStringLiteral("<span style=\"color:@amber\">🕙</span>  Waktunya Tutup Kasir")), card);
    title->setObjectName(QStringLiteral("reminderTitle"));
    auto *body = new QLabel(message, card);
    body->setObjectName(QStringLiteral("reminderMessage"));
    body->setWordWrap(true);
    auto *hint = new QLabel(
        QStringLiteral("ⓘ  Segera tutup kasir untuk memulai shift baru di hari operasional berikutnya."), card);
    hint->setObjectName(QStringLiteral("reminderHint"));
    hint->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(body);
    column->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *later = new QPushButton(QStringLiteral("Nanti Saja"), card);
    later->setObjectName(QStringLiteral("reminderLater"));
    later->setFlat(true);
    auto *now = new QPushButton(QStringLiteral("▣  Tutup Kasir Sekarang"), card);
    now->setObjectName(QStringLiteral("reminderCloseNow"));
    buttons->addWidget(later);
    buttons->addWidget(now);
    column->addLayout(buttons);
    setCard(card);

    // Postponing is announced while the dialog is still open, and the rejected result follows.
    connect(later, &QPushButton::clicked, this, [this] {
        Q_EMIT postponeChosen();
        done(QDialog::Rejected);
    });
    // The order is the reverse of the other button: the reminder closes first, so it is out of the
    // way when the listener opens the shift-closing dialog in answer to the signal.
    connect(now, &QPushButton::clicked, this, [this] {
        done(QDialog::Accepted);
        Q_EMIT closeNowChosen();
    });
}
