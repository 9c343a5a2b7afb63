/*
 * Runs a full synchronisation as a fixed sequence of steps and tells the caller about each one
 * before it starts. fullSyncWithProgress checks the login, then walks the kSteps table and awaits
 * runStep for each entry that has a function, so one step ends before the next begins. Small
 * wrappers give the different sync and upload calls the one bool signature the table needs. A
 * failed step is logged and passed over, and the caller gets no result beyond the progress calls.
 * The attendance download is the exception to the sequence: it is started and left running.
 */
#include "services/sync/api_sync_service.h"

#include "utils/log.h"

#include <exception>

namespace {

// Returns false as well as logging, so a caller can hand the answer straight on as its own failed
// result.
bool notYetAvailable(const char *operation)
{
    QIV_DEBUG("API") << QString::fromLatin1(operation) + ": not yet available";
    return false;
}

// Each step answers whether it reported a failure of its own. Steps that
// answer a count or nothing report failures through their own log lines.
using StepRun = QCoro::Task<bool> (*)();

QCoro::Task<bool> outletSettingsStep()
{
    co_return co_await ApiSyncService::syncOutletSettings();
}

QCoro::Task<bool> employeesStep()
{
    co_return co_await ApiSyncService::syncEmployees();
}

QCoro::Task<bool> productsStep()
{
    co_return co_await ApiSyncService::syncProducts();
}

QCoro::Task<bool> promosStep()
{
    co_return co_await ApiSyncService::syncPromos();
}

QCoro::Task<bool> customersStep()
{
    co_await ApiSyncService::syncCustomers();
    // The outcome of the call above is not looked at, so true here only means that no exception
    // escaped it.
    co_return true;
}

QCoro::Task<bool> pointRulesStep()
{
    co_await ApiSyncService::syncPointRules();
    co_return true;
}

QCoro::Task<bool> rawMaterialsStep()
{
    co_return co_await ApiSyncService::syncRawMaterials();
}

// The attendance history can be long: it keeps downloading while the later
// steps run, and its outcome is only logged.
QCoro::Task<void> attendanceInBackground()
{
    // No one awaits this coroutine, so the handlers in runStep cannot see what it throws;
    // exceptions have to be caught and logged here.
    try {
        const bool ok = co_await ApiSyncService::syncAttendance();
        if (!ok)
            QIV_DEBUG("API") << "fullSync: attendance download failed";
    } catch (const std::exception &failure) {
        QIV_DEBUG("API") << "fullSync: attendance download failed: " + QString::fromUtf8(failure.what());
    }
}

QCoro::Task<bool> attendanceStep()
{
    // A QCoro task starts running when it is called and goes on after its Task object is dropped.
    // Adding co_await here would make the later steps wait for the whole history.
    attendanceInBackground();
    co_return true;
}

QCoro::Task<bool> pendingTransactionsStep()
{
    co_await ApiSyncService::uploadPendingTransactions();
    co_return true;
}

QCoro::Task<bool> pendingAttendanceStep()
{
    co_await ApiSyncService::uploadPendingAttendance();
    co_return true;
}

QCoro::Task<bool> commissionGroupsStep()
{
    co_return co_await ApiSyncService::syncCommissionGroups();
}

QCoro::Task<bool> pendingCommissionsStep()
{
    co_await ApiSyncService::uploadPendingCommissionRecords();
    co_return true;
}

struct Step
{
    const char *caption;
    double fraction;
    StepRun run; // null: the step only reports
};

const Step kSteps[] = {
    { "Mengunduh pengaturan outlet & meja...", 0.05, outletSettingsStep },
    { "Mengunduh data karyawan...", 0.12, employeesStep },
    { "Mengunduh produk & kategori...", 0.25, productsStep },
    { "Mengunduh daftar promo...", 0.45, promosStep },
    { "Mengunduh data pelanggan...", 0.52, customersStep },
    { "Mengunduh aturan loyalty point...", 0.58, pointRulesStep },
    { "Mengunduh data bahan baku...", 0.65, rawMaterialsStep },
    { "Mengunduh riwayat absensi (background)...", 0.75, attendanceStep },
    { "Mengunggah transaksi pending...", 0.85, pendingTransactionsStep },
    { "Mengunggah absensi pending...", 0.88, pendingAttendanceStep },
    { "Mengunduh group komisi...", 0.93, commissionGroupsStep },
    { "Mengunggah komisi pending...", 0.97, pendingCommissionsStep },
    { "Sinkronisasi selesai!", 1.0, nullptr },
};

// One step, its failure contained: an exception from a step is logged like
// a reported failure, and the download goes on with the next step.
QCoro::Task<void> runStep(const Step &step)
{
    // Starts as false so that an exception, which skips the assignment below, ends in the same log
    // branch as a reported failure.
    bool ok = false;
    QString why;
    try {
        ok = co_await step.run();
    } catch (const std::exception &failure) {
        why = QString::fromUtf8(failure.what());
    } catch (...) {
        why = QStringLiteral("unknown error");
    }
    if (!ok) {
        QString line = QStringLiteral("fullSync: step failed, continuing: \"%1\"").arg(QString::fromUtf8(step.caption));
        if (!why.isEmpty())
            line += QStringLiteral(": ") + why;
        QIV_DEBUG("API") << line;
    }
}

} // namespace

QCoro::Task<void> ApiSyncService::fullSyncWithProgress(ProgressCallback progress)
{
    const bool loggedIn = co_await isLoggedIn();
    if (!loggedIn)
        co_return;
    QIV_DEBUG("API") << "fullSync started...";
    // The reference passed to runStep points into the static table, so it stays valid while a step
    // is suspended.
    for (const Step &step : kSteps) {
        // The fraction marks the start of a step: 0.25 is reported when the product download is
        // about to begin. The last entry has no function and only brings the display to 1.0.
        if (progress)
            progress(QString::fromUtf8(step.caption), step.fraction);
        if (step.run)
            co_await runStep(step);
    }
    QIV_DEBUG("API") << "fullSync done.";
}

QCoro::Task<bool> ApiSyncService::syncProducts()
{
    co_return notYetAvailable("syncProducts");
}

QCoro::Task<bool> ApiSyncService::syncPromos()
{
    co_return notYetAvailable("syncPromos");
}

QCoro::Task<bool> ApiSyncService::syncRawMaterials()
{
    co_return notYetAvailable("syncRawMaterials");
}

QCoro::Task<bool> ApiSyncService::syncAttendance()
{
    // This false reaches attendanceInBackground, which logs it; attendanceStep has already
    // answered true to runStep by its own path.
    co_return notYetAvailable("syncAttendance");
}
