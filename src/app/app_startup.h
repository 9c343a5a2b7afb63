#pragma once

#include "utils/result.h"

#include <QCoroTask>

class ApiSyncService;
class ErrorLogService;
class FontScaleProvider;
class LocalDatabase;
class MultiPrinterManager;
class Preferences;

// The till's start-up before the first window, in a fixed order: error
// hooks, orientation, full-screen request, printers (which opens the
// database), cloud address, database, outlet settings, role permissions,
// error-log retention (not awaited), text scale. Stops at the first step
// that fails; the window is then never shown.
class AppStartup
{
public:
    static constexpr const char *kAllowPortraitKey = "allow_portrait";

    AppStartup(Preferences &preferences, MultiPrinterManager &printers, LocalDatabase &database,
        FontScaleProvider &fontScale, ApiSyncService &cloud, ErrorLogService &errorLog);

    QCoro::Task<Result<void>> run();

private:
    Preferences &m_preferences;
    MultiPrinterManager &m_printers;
    LocalDatabase &m_database;
    FontScaleProvider &m_fontScale;
    ApiSyncService &m_cloud;
    ErrorLogService &m_errorLog;
};
