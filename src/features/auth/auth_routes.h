#pragma once

#include "utils/json_util.h"

#include <QList>

class QivApp;
class QWidget;

// Builds the start-up screens for the app root and connects their hand-overs
// to its navigator; every hand-over replaces the screen that asked for it.
class AuthRoutes
{
public:
    AuthRoutes() = delete;

    static QWidget *splash(QivApp &app);
    static QWidget *outletSelection(QivApp &app, QList<OrderedJson> outlets);
    static QWidget *postLoginSync(QivApp &app, bool isOutletSwitch);
};
