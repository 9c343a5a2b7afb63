/*
 * Fills the sign-in screen's collaborators from the running app: device calls go to the services,
 * hand-overs to the navigator. The helper coroutines give the service calls the signatures that
 * the std::function members expect. The hand-over lambdas look up QivApp when they are called, not
 * when they are set up; without one they log a warning and the screen stays.
 */
#include "features/auth/login_screen.h"

#include "app/app_navigator.h"
#include "app/qiv_app.h"
#include "features/auth/auth_routes.h"
#include "services/device_id_service.h"
#include "services/sync/api_sync_service.h"
#include "utils/log.h"

namespace {

QCoro::Task<QString> suggestedName()
{
    co_return co_await DeviceIdService::instance().getDefaultFriendlyName();
}

QCoro::Task<QString> thisDeviceId()
{
    co_return co_await DeviceIdService::instance().getDeviceId();
}

// Both strings come by value, so the coroutine frame owns them until they are moved on.
QCoro::Task<bool> registerName(QString deviceId, QString name)
{
    co_return co_await ApiSyncService::registerDeviceName(std::move(deviceId), std::move(name));
}

} // namespace

LoginScreen::Collaborators LoginScreen::Collaborators::defaults(AuthProvider &)
{
    Collaborators with;
    with.toPostLogin = [](bool isOutletSwitch) {
        QivApp *app = QivApp::instance();
        if (!app) {
            QIV_WARN("LoginScreen") << "No application root to hand over to";
            return;
        }
        app->navigator().pushReplacement(
            AuthRoutes::postLoginSync(*app, isOutletSwitch), QString::fromLatin1(QivApp::kPostLoginSyncRoute));
    };
    with.toOutletSelection = [](QList<OrderedJson> outlets) {
        QivApp *app = QivApp::instance();
        if (!app) {
            QIV_WARN("LoginScreen") << "No application root to hand over to";
            return;
        }
        app->navigator().pushReplacement(AuthRoutes::outletSelection(*app, std::move(outlets)));
    };
    with.suggestedDeviceName = suggestedName;
    with.deviceId = thisDeviceId;
    with.registerDeviceName = registerName;
    return with;
}
