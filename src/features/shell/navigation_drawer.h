#pragma once

#include "features/shell/shell_overlay.h"
#include "features/shell/shell_rules.h"

class AuthProvider;

// The shell's side drawer: who is signed in, every page of the role and
// quick access to the user menu and to closing the shift. Each entry
// closes the drawer first and then reports the choice.
class NavigationDrawer : public ShellOverlay
{
    Q_OBJECT

public:
    static constexpr int kWidth = 290;

    NavigationDrawer(const AuthProvider &auth, QWidget *shell);

    void setItems(const QList<ShellRules::NavItem> &items, int selectedIndex);

Q_SIGNALS:
    void itemChosen(int index);
    void accountRequested();
    void closeShiftRequested();

protected:
    QRect panelGeometry(const QRect &area) const override;
    void populate() override;

private:
    const AuthProvider &m_auth;
    QList<ShellRules::NavItem> m_items;
    int m_selected = 0;
};
