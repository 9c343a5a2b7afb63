#include "app/app_startup.h"

#include "app/error_hooks.h"
#include "app/orientation_lock.h"
#include "config/preferences.h"
#include "printing/multi_printer_manager.h"
#include "providers/font_scale_provider.h"
#include "services/error_log_service.h"
#include "services/permissions/role_permissions.h"
#include "services/settings/outlet_info.h"
#include "services/sync/api_sync_service.h"
#include "store/local_database.h"
#include "ui/system_ui_mode.h"
#include "utils/log.h"

namespace {

// Retention runs beside the rest of start-up; its own failures are logged inside it.
QCoro::Task<> cleanOldLogsInBackground()
{
    co_await ErrorLogService::cleanOldLogs();
}

} // namespace

AppStartup::AppStartup(Preferences &preferences, MultiPrinterManager &printers, LocalDatabase &database,
    FontScaleProvider &fontScale, OutletInfo &outlet, RolePermissions &permissions, SystemUiMode &uiMode)
    : m_preferences(preferences),
      m_printers(printers),
      m_database(database),
      m_fontScale(fontScale),
      m_outlet(outlet),
      m_permissions(permissions),
      m_uiMode(uiMode)
{ }

QCoro::Task<Result<void>> AppStartup::run()
{
    // Exceptions escaping slots are caught by the application object itself.
    ErrorHooks::installMessageHandler();
    QIV_DEBUG("Startup") << "Error hooks installed";

    OrientationLock::apply(m_preferences.getBool(QString::fromLatin1(kAllowPortraitKey), true));

    m_uiMode.requestImmersiveSticky();
    QIV_DEBUG("Startup") << "Immersive mode requested";

    if (const Result<void> printers = co_await m_printers.initialize(); !printers) {
        QIV_CRITICAL("Startup") << "Printer manager could not start: " + printers.errorMessage();
        co_return printers;
    }

    co_await ApiSyncService::loadBaseUrl();

    m_database.init();
    QIV_DEBUG("Startup") << "Database ready";

    co_await m_outlet.reload();
    QIV_DEBUG("Startup") << "Outlet settings loaded";

    m_permissions.reload();
    QIV_DEBUG("Startup") << "Role permissions loaded";

    cleanOldLogsInBackground();
    QIV_DEBUG("Startup") << "Old error logs cleanup started";

    m_fontScale.init();
    QIV_DEBUG("Startup") << "Font scale" << m_fontScale.scale();
    co_return Result<void>::success();
}
