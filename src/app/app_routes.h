#pragma once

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
    static QWidget *postLoginSync(QivApp &app, bool isOutletSwitch);
    static QWidget *mainShell(QivApp &app);
};
