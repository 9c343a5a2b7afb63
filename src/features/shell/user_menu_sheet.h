#pragma once

#include "features/shell/shell_overlay.h"

class AuthProvider;

// The sheet that rises from the bottom of the shell: who is signed in, the
// open shift, and locking, closing the shift or signing out. Each button
// closes the sheet first and then reports the choice.
class UserMenuSheet : public ShellOverlay
{
    Q_OBJECT

public:
    UserMenuSheet(const AuthProvider &auth, QWidget *shell);

Q_SIGNALS:
    void lockRequested();
    void closeShiftRequested();
    void signOutRequested();

protected:
    QRect panelGeometry(const QRect &area) const override;
    void populate() override;

private:
    const AuthProvider &m_auth;
};
