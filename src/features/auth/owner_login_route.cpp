/*
 * Builds the owner sign-in screen and turns its requests for a route or the outlet selection into
 * navigator replacements.
 */
#include "features/auth/owner_login_route.h"

#include "app/app_navigator.h"
#include "app/qiv_app.h"
#include "features/auth/auth_routes.h"
#include "features/auth/owner_login_screen.h"

QWidget *OwnerLoginRoute::create(QivApp &app)
{
    auto *screen = new OwnerLoginScreen(app.auth());
    // The screen is also the context object, so the connections end with it; app must outlive it.
    QObject::connect(screen, &OwnerLoginScreen::replaceWithRouteRequested, screen,
        [&app](const QString &route) { app.navigator().pushReplacementNamed(route); });
    QObject::connect(screen, &OwnerLoginScreen::replaceWithOutletSelectionRequested, screen,
        [&app](const QList<OrderedJson> &outlets) {
            app.navigator().pushReplacement(AuthRoutes::outletSelection(app, outlets));
        });
    return screen;
}
