#include "app/app_startup.h"

#include "app/app_context.h"
#include "app/error_hooks.h"
#include "app/orientation_lock.h"
#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "p2p/local_sync_service.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/font_scale_provider.h"
#include "providers/role_permissions.h"
#include "services/error_log_service.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "ui/system_ui_mode.h"
#include "utils/log.h"

namespace {

// Retention runs beside the rest of start-up; its own failures are logged inside it.
QCoro::Task<> cleanOldLogsInBackground(ErrorLogService &errorLog)
{
    co_await errorLog.cleanOldLogs();
}

// From the stored mode: a till that opens without a network never gets a
// settings download, and "auto" exists for exactly that till. The first
// evaluation also makes every later connectivity change re-evaluate.
QCoro::Task<> startPeerSyncInBackground(LocalSyncService &peerSync)
{
    co_await peerSync.evaluateAndApply();
}

} // namespace

AppStartup::AppStartup(AppContext &context) : m_context(context)
{ }

QCoro::Task<Result<void>> AppStartup::run()
{
    // Exceptions escaping slots are caught by the application object itself.
    ErrorHooks::installMessageHandler();
    QIV_DEBUG("Startup") << "Error hooks installed";

    OrientationLock::apply(m_context.preferences().getBool(QString::fromLatin1(kAllowPortraitKey), true));

    m_context.uiMode().requestImmersiveSticky();
    QIV_DEBUG("Startup") << "Immersive mode requested";

    if (const Result<void> printers = co_await m_context.printers().initialize(); !printers) {
        QIV_CRITICAL("Startup") << "Printer manager could not start: " + printers.errorMessage();
        co_return printers;
    }

    co_await m_context.cloud().loadBaseUrl();

    m_context.database().init();
    QIV_DEBUG("Startup") << "Database ready";
    reportDamagedDatabase();

    co_await m_context.outlet().reload();
    QIV_DEBUG("Startup") << "Outlet settings loaded";

    m_context.permissions().reload();
    QIV_DEBUG("Startup") << "Role permissions loaded";

    startPeerSyncInBackground(m_context.peerSync());
    QIV_DEBUG("Startup") << "Peer sync mode evaluation started";

    // Before the sync engine starts: a close cut off by a crash must not
    // upload a shift this till still has open. Failures are logged inside.
    (void)m_context.shiftClosing().resolveInterruptedCloses();

    cleanOldLogsInBackground(m_context.errorLog());
    QIV_DEBUG("Startup") << "Old error logs cleanup started";

    m_context.fontScale().init();
    QIV_DEBUG("Startup") << "Font scale" << m_context.fontScale().scale();
    co_return Result<void>::success();
}

void AppStartup::reportDamagedDatabase()
{
    const std::optional<QString> problem = m_context.database().integrityProblem();
    if (!problem)
        return;
    m_context.errorLog().log(QStringLiteral("DatabaseIntegrity"), *problem);
    m_notice = QString::fromUtf8(LocalDatabase::kDamagedFileNotice);
}
