#pragma once

#include "services/settings/account_logout.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class AuthProvider;

// The signed-in account with two actions: lock the till, or sign the device
// out of the cloud and wipe its local data. Only the owner and an
// administrator get either.
class AccountPage : public QWidget
{
    Q_OBJECT

public:
    using RunLogout = std::function<QCoro::Task<AccountLogout::Outcome>(std::function<void(const QString &)> progress)>;
    using Confirm = std::function<bool(QWidget *context)>;

    struct Collaborators
    {
        AuthProvider *auth = nullptr;
        // Full-screen mode, then the lock screen as a page of its own.
        std::function<void()> openLockScreen;
        RunLogout runLogout;
        // The owner login as the only page left.
        std::function<void()> toOwnerLogin;
        // "Konfirmasi Logout" answered "Ya, Keluar"; the shared dialog when empty.
        Confirm confirmLogout;
    };

    explicit AccountPage(Collaborators collaborators, QWidget *parent = nullptr);

    bool isRefused() const { return m_refused; }
    // Asks for confirmation first.
    void requestLogout();
    QCoro::Task<void> runLogoutWithWipe();

private:
    void build();

    Collaborators m_with;
    bool m_refused = false;
    bool m_running = false;
};
