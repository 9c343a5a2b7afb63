#pragma once

#include "features/settings/settings_screen.h"
#include "services/outlet_switch_guard.h"
#include "ui/widgets/qiv_header.h"
#include "utils/json_util.h"

#include <QList>

class QivApp;
class QWidget;

// Builds each top-level page with the services of the app root and connects
// its hand-overs to the root's navigator; every hand-over replaces the page
// that asked for it.
class AppRoutes
{
public:
    AppRoutes() = delete;

    static QWidget *splash(QivApp &app);
    static QWidget *ownerLogin(QivApp &app);
    static QWidget *login(QivApp &app);
    static QWidget *outletSelection(QivApp &app, QList<OrderedJson> outlets);
    // `chosen`: the outlet an outlet switch goes to when it is not the
    // stored selection (the switch stores it once it may go ahead).
    static QWidget *postLoginSync(
        QivApp &app, bool isOutletSwitch, std::optional<OutletSwitchGuard::StoredOutlet> chosen = std::nullopt);
    static QWidget *mainShell(QivApp &app);
    // The table page the selling screen pushes for a dine-in order.
    static QWidget *tablePage(QivApp &app);

    // What the header of a page pushed over the shell shows: the signed-in
    // user, sync, printers, connection and outlet of the app root.
    static QivHeader::Collaborators header(QivApp &app);

private:
    static SettingsScreen::Collaborators settings(QivApp &app);
    static void toOutletSwitch(QivApp &app, const QString &id, const QString &name);
};
