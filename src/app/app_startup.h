#pragma once

#include "utils/result.h"

#include <QCoroTask>

class AppContext;

// The till's start-up before the first window, in a fixed order: error
// hooks, orientation, full-screen request, printers (which opens the
// database), cloud address, database, outlet settings, role permissions,
// error-log retention (not awaited), text scale. Stops at the first step
// that fails; the window is then never shown.
class AppStartup
{
public:
    static constexpr const char *kAllowPortraitKey = "allow_portrait";

    explicit AppStartup(AppContext &context);

    QCoro::Task<Result<void>> run();
    // What the operator must be told once the till is up (a damaged database
    // file); empty when all is well.
    QString notice() const { return m_notice; }

private:
    void reportDamagedDatabase();

    AppContext &m_context;
    QString m_notice;
};
