/*
 * Makes each start-up screen and ties its signals to the app's navigator, so the screens
 * themselves need not know what follows. The splash leads either to a named route or to the outlet
 * selection, a chosen outlet leads to the sync screen, and that one ends in a named route.
 */
#include "features/auth/auth_routes.h"

#include "app/app_navigator.h"
#include "app/qiv_app.h"
#include "features/auth/outlet_selection_screen.h"
#include "features/auth/post_login_sync_screen.h"
#include "features/auth/splash_screen.h"

QWidget *AuthRoutes::splash(QivApp &app)
{
    // The screen gets a function, not the provider, so app.auth() runs when the screen asks and
    // not while it is being built.
    auto *screen = new SplashScreen([&app]() -> AuthProvider & { return app.auth(); });
    QObject::connect(screen, &SplashScreen::routeRequested, screen,
        [&app](const QString &route) { app.navigator().pushReplacementNamed(route); });
    QObject::connect(screen, &SplashScreen::outletSelectionRequested, screen,
        [&app](const QList<OrderedJson> &outlets) { app.navigator().pushReplacement(outletSelection(app, outlets)); });
    return screen;
}

QWidget *AuthRoutes::outletSelection(QivApp &app, QList<OrderedJson> outlets)
{
    auto *screen = new OutletSelectionScreen(std::move(outlets), app.auth());
    QObject::connect(screen, &OutletSelectionScreen::outletChosen, screen, [&app] {
        app.navigator().pushReplacement(postLoginSync(app, true), QString::fromLatin1(QivApp::kPostLoginSyncRoute));
    });
    return screen;
}

QWidget *AuthRoutes::postLoginSync(QivApp &app, bool isOutletSwitch)
{
    auto *screen = new PostLoginSyncScreen(isOutletSwitch, PostLoginSyncActions::defaults(app.auth()));
    QObject::connect(screen, &PostLoginSyncScreen::routeRequested, screen,
        [&app](const QString &route) { app.navigator().pushReplacementNamed(route); });
    return screen;
}
