#pragma once

#include "models/user.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTimer>

#include <optional>

class AuthProvider;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the PIN of an employee who may authorise (owner, manager, admin)
// and answers with that employee. Five wrong PINs in a row refuse input for
// 30 seconds; the count and the lock belong to this one opening.
class SupervisorAuthDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 5;
    static constexpr qint64 kLockMs = 30000;

    SupervisorAuthDialog(QWidget *context, AuthProvider &auth, const QString &title, const QString &subtitle);

    // Modal over `context`'s window; the authorising employee, or none after "Batal".
    static std::optional<User> ask(QWidget *context, AuthProvider &auth, const QString &title, const QString &subtitle);

    const std::optional<User> &authorisedUser() const { return m_authorised; }
    bool isVerifying() const { return m_isVerifying; }
    bool isLocked() const;
    int secondsLeft() const;
    int failedAttempts() const { return m_failedAttempts; }
    // The countdown's tick; tests shorten it.
    void setCountdownInterval(int ms) { m_lockTimer.setInterval(ms); }

    // "Otorisasi" and Enter in the PIN field.
    QCoro::Task<> verify();

protected:
    void done(int result) override;

private:
    void startCountdown();
    void onTick();
    void redraw();

    AuthProvider &m_auth;
    QLineEdit *m_pinField = nullptr;
    QLabel *m_errorLine = nullptr;
    QPushButton *m_authorise = nullptr;
    bool m_isVerifying = false;
    bool m_closed = false;
    std::optional<QString> m_error;
    int m_failedAttempts = 0;
    std::optional<QDateTime> m_lockedUntil;
    QTimer m_lockTimer;
    std::optional<User> m_authorised;
};
