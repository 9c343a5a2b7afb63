#pragma once

#include "utils/result.h"

#include <QCoroTask>

class FontScaleProvider;
class LocalDatabase;
class MultiPrinterManager;
class OutletInfo;
class Preferences;
class RolePermissions;
class SystemUiMode;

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
        FontScaleProvider &fontScale, OutletInfo &outlet, RolePermissions &permissions, SystemUiMode &uiMode);

    QCoro::Task<Result<void>> run();

private:
    Preferences &m_preferences;
    MultiPrinterManager &m_printers;
    LocalDatabase &m_database;
    FontScaleProvider &m_fontScale;
    OutletInfo &m_outlet;
    RolePermissions &m_permissions;
    SystemUiMode &m_uiMode;
};
