/*
 * Shows a modal PIN prompt and hands back the user the provider accepts for that PIN. verify()
 * runs one attempt: it updates the state fields around an awaited provider call, and redraw()
 * turns those fields into the error line and the button's look. Too many wrong PINs set an end
 * time for a lock, which is judged against the clock, while a timer merely repaints the countdown.
 * ask() wraps the whole life of a dialog for callers that want a plain answer.
 */
#include "ui/widgets/supervisor_auth_dialog.h"

#include "providers/auth_provider.h"
#include "ui/widgets/dialog_actions.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QColor kAmber = QivTheme::amber();
}

SupervisorAuthDialog::SupervisorAuthDialog(
    QWidget *context, AuthProvider &auth, const QString &title, const QString &subtitle)
    : QivModalBarrier(context), m_auth(auth)
{
    setObjectName(QStringLiteral("supervisorAuthDialog"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("supervisorCard"));
    card->setStyleSheet(QStringLiteral("QFrame#supervisorCard { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *shield = new QLabel(QStringLiteral("🛡"), card);
    shield->setAlignment(Qt::AlignCenter);
    shield->setFixedSize(40, 40);
    QColor tint = kAmber;
    tint.setAlphaF(0.15);
    shield->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-size: 20px;")
                              .arg(tint.name(QColor::HexArgb), kAmber.name()));
    heading->addWidget(shield);
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setWordWrap(true);
    titleLabel->setFont(QivTheme::textFont(16, QFont::Bold));
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);

    auto *subtitleLabel = new QLabel(subtitle, card);
    subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setStyleSheet(QivTheme::secondaryTextStyle());
    column->addWidget(subtitleLabel);

    auto *prompt = new QLabel(QStringLiteral("Masukkan PIN Otorisasi"), card);
    prompt->setFont(QivTheme::textFont(13, QFont::DemiBold));
    column->addWidget(prompt);

    m_pinField = new QLineEdit(card);
    m_pinField->setObjectName(QStringLiteral("pinField"));
    m_pinField->setEchoMode(QLineEdit::Password);
    m_pinField->setPlaceholderText(QStringLiteral("••••"));
    m_pinField->setMaxLength(6);
    m_pinField->setAlignment(Qt::AlignCenter);
    m_pinField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pinField->setFont(QivTheme::textFont(22, QFont::Bold));
    column->addWidget(m_pinField);
    // Enter reaches verify() even while the button is disabled, so the guards against locks and
    // double runs sit in verify() itself.
    connect(m_pinField, &QLineEdit::returnPressed, this, [this] { verify(); });

    m_errorLine = new QLabel(card);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setStyleSheet(QivTheme::errorTextStyle());
    column->addWidget(m_errorLine);

    const DialogActions actions
        = DialogActions::create(this, card, QStringLiteral("Otorisasi"), QStringLiteral("authoriseButton"),
            QivTheme::css(QStringLiteral(" QPushButton:disabled { background: @primaryMuted; }")));
    m_authorise = actions.primary;
    connect(m_authorise, &QPushButton::clicked, this, [this] { verify(); });
    column->addLayout(actions.layout);

    // This is the rhythm of the repaint, not the length of the lock: changing it leaves the lock's
    // end untouched.
    m_lockTimer.setInterval(1000);
    connect(&m_lockTimer, &QTimer::timeout, this, &SupervisorAuthDialog::onTick);

    setMaxCardWidth(420);
    setCard(card);
    // Gives the error line and the button their first state, so it has to follow the creation of
    // both.
    redraw();
}

std::optional<User> SupervisorAuthDialog::ask(
    QWidget *context, AuthProvider &auth, const QString &title, const QString &subtitle)
{
    // exec() runs a nested event loop in which the context, and this dialog with it, can be
    // destroyed; the QPointer then reads null and the answer is none.
    QPointer<SupervisorAuthDialog> dialog = new SupervisorAuthDialog(context, auth, title, subtitle);
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    // Copied before the delete, because authorisedUser() returns a reference into the dialog.
    const std::optional<User> answer = dialog->authorisedUser();
    delete dialog.data();
    return answer;
}

bool SupervisorAuthDialog::isLocked() const
{
    // The end time is never reset: once the clock reaches it, the comparison fails and the lock is
    // over without further work.
    return m_lockedUntil && Clock::now() < *m_lockedUntil;
}

int SupervisorAuthDialog::secondsLeft() const
{
    if (!isLocked())
        return 0;
    // Rounded up: the line reads 30 at the moment of the lock and 1 in its last second.
    const qint64 ms = Clock::now().msecsTo(*m_lockedUntil);
    // For example, 29001 ms left gives 30, and 1 ms left still gives 1.
    return int(std::ceil(double(ms) / 1000.0));
}

QCoro::Task<> SupervisorAuthDialog::verify()
{
    // A second press during a running check, or one during the lock, leaves without touching the
    // count.
    if (isLocked() || m_isVerifying)
        co_return;
    const QString pin = m_pinField->text().trimmed();
    if (pin.isEmpty()) {
        m_error = QStringLiteral("PIN tidak boleh kosong");
        redraw();
        co_return;
    }
    // Set before the wait, so another Enter that arrives meanwhile is turned away at the top.
    m_isVerifying = true;
    m_error.reset();
    redraw();

    const QPointer<SupervisorAuthDialog> self(this);
    const std::optional<User> user = co_await m_auth.verifyPin(pin);
    // During the wait the dialog may be destroyed, or closed but still alive; the two tests cover
    // both, and a late answer then changes nothing.
    if (!self || m_closed)
        co_return;
    m_isVerifying = false;

    if (user) {
        m_failedAttempts = 0;
        // Stored before done(), since ask() reads it as soon as exec() returns.
        m_authorised = user;
        done(QDialog::Accepted);
        co_return;
    }
    ++m_failedAttempts;
    m_pinField->clear();
    if (m_failedAttempts < kMaxAttempts) {
        // The first wrong PIN leaves 5 - 1 = 4 tries, the fourth leaves 1.
        m_error = QStringLiteral("PIN salah. %1 percobaan tersisa.").arg(kMaxAttempts - m_failedAttempts);
    } else {
        // The end time comes first because secondsLeft() reads it for the message. Resetting the
        // count gives five new tries after the lock.
        m_lockedUntil = Clock::now().addMSecs(kLockMs);
        m_failedAttempts = 0;
        startCountdown();
        m_error = QStringLiteral("Terlalu banyak percobaan. Tunggu %1 detik.").arg(secondsLeft());
    }
    redraw();
}

void SupervisorAuthDialog::done(int result)
{
    // Marks the closing for a verify() that is still waiting, before the base class ends the
    // dialog.
    m_closed = true;
    m_lockTimer.stop();
    QivModalBarrier::done(result);
}

void SupervisorAuthDialog::startCountdown()
{
    m_lockTimer.stop();
    m_lockTimer.start();
}

void SupervisorAuthDialog::onTick()
{
    // The tick that finds the lock expired stops the timer, and its redraw() enables the button
    // again.
    if (!isLocked())
        m_lockTimer.stop();
    redraw();
}

void SupervisorAuthDialog::redraw()
{
    // Read once, so the line and the button agree even if the lock runs out during the call. The
    // countdown takes precedence over a stored error.
    const bool locked = isLocked();
    QString line;
    if (locked)
        line = QStringLiteral("Terkunci — tunggu %1 detik").arg(secondsLeft());
    else if (m_error)
        line = *m_error;
    m_errorLine->setText(line);
    m_errorLine->setVisible(!line.isEmpty());
    m_authorise->setEnabled(!m_isVerifying && !locked);
    m_authorise->setText(m_isVerifying ? QStringLiteral("…") : QStringLiteral("Otorisasi"));
}
