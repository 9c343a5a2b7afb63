/*
 * Runs the owner's download as a fixed table of steps, one after another. Thin adapters give calls
 * with different results the one signature the table needs, a task answering bool, and a single
 * runner awaits them and turns a failure into a log line. Attendance leaves this sequence: its
 * step only starts the download, which then goes on beside the later steps.
 */
#include "cloud/cloud_download_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_customers_api.h"
#include "cloud/cloud_history_api.h"
#include "cloud/cloud_outlet_settings_api.h"
#include "cloud/cloud_staff_api.h"
#include "cloud/cloud_uploads_api.h"
#include "utils/log.h"

#include <exception>

// Each step answers whether it reported a failure of its own. Steps that
// answer a count or nothing report failures through their own log lines.
struct CloudDownloadApi::Step
{
    const char *caption;
    // Progress from 0 to 1 shown while the step runs, not after it: products run under 0.25, and
    // 0.45 appears once they have ended.
    double fraction;
    QCoro::Task<bool> (CloudDownloadApi::*run)(); // null: the step only reports
};

// Only the catalogue API is owned here; the other APIs and the client are held by reference and
// must outlive this object.
CloudDownloadApi::CloudDownloadApi(CloudClient &client, CloudOutletSettingsApi &outletSettings, CloudStaffApi &staff,
    CloudCustomersApi &customers, CloudUploadsApi &uploads, CloudHistoryApi &history, LocalDatabase &database)
    : m_client(client),
      m_outletSettings(outletSettings),
      m_staff(staff),
      m_customers(customers),
      m_uploads(uploads),
      m_history(history),
      m_catalogue(client, database)
{ }

QCoro::Task<bool> CloudDownloadApi::outletSettingsStep()
{
    co_return co_await m_outletSettings.syncOutletSettings();
}

QCoro::Task<bool> CloudDownloadApi::employeesStep()
{
    co_return co_await m_staff.syncEmployees();
}

QCoro::Task<bool> CloudDownloadApi::customersStep()
{
    // Called without a time, so it asks for the whole customer list, not only recent changes. The
    // count is dropped; an exception still reaches runStep.
    co_await m_customers.syncCustomers();
    co_return true;
}

QCoro::Task<bool> CloudDownloadApi::pointRulesStep()
{
    co_await m_staff.syncPointRules();
    co_return true;
}

// The attendance history can be long: it keeps downloading while the later
// steps run, and its outcome is only logged.
QCoro::Task<void> CloudDownloadApi::attendanceInBackground()
{
    // Nobody awaits this task, so an exception not caught here would be lost without a log line.
    try {
        const bool ok = co_await syncAttendance();
        if (!ok)
            QIV_DEBUG("API") << "fullSync: attendance download failed";
    } catch (const std::exception &failure) {
        QIV_DEBUG("API") << "fullSync: attendance download failed: " + QString::fromUtf8(failure.what());
    }
}

QCoro::Task<bool> CloudDownloadApi::attendanceStep()
{
    // The task is dropped on purpose: a QCoro coroutine starts at once and runs on without its
    // task object. Awaiting it would hold up the uploads behind it.
    attendanceInBackground();
    co_return true;
}

QCoro::Task<bool> CloudDownloadApi::pendingTransactionsStep()
{
    co_await m_uploads.uploadPendingTransactions();
    co_return true;
}

QCoro::Task<bool> CloudDownloadApi::pendingAttendanceStep()
{
    co_await m_uploads.uploadPendingAttendance();
    co_return true;
}

QCoro::Task<bool> CloudDownloadApi::commissionGroupsStep()
{
    co_return co_await m_staff.syncCommissionGroups();
}

QCoro::Task<bool> CloudDownloadApi::pendingCommissionsStep()
{
    co_await m_uploads.uploadPendingCommissionRecords();
    co_return true;
}

// One step, its failure contained: an exception from a step is logged like
// a reported failure, and the download goes on with the next step.
QCoro::Task<void> CloudDownloadApi::runStep(const Step &step)
{
    // Stays false when the step throws, so an exception and a reported failure share the log line
    // below; only an exception fills in the reason.
    bool ok = false;
    QString why;
    try {
        // The pointer must not be null; fullSyncWithProgress checks that before calling.
        ok = co_await (this->*step.run)();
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

QCoro::Task<void> CloudDownloadApi::fullSyncWithProgress(ProgressCallback progress)
{
    // Static, so the entries stay valid while runStep holds a reference to one across its waits.
    static const Step kSteps[] = {
        { "Mengunduh pengaturan outlet & meja...", 0.05, &CloudDownloadApi::outletSettingsStep },
        { "Mengunduh data karyawan...", 0.12, &CloudDownloadApi::employeesStep },
        { "Mengunduh produk & kategori...", 0.25, &CloudDownloadApi::syncProducts },
        { "Mengunduh daftar promo...", 0.45, &CloudDownloadApi::syncPromos },
        { "Mengunduh data pelanggan...", 0.52, &CloudDownloadApi::customersStep },
        { "Mengunduh aturan loyalty point...", 0.58, &CloudDownloadApi::pointRulesStep },
        { "Mengunduh data bahan baku...", 0.65, &CloudDownloadApi::syncRawMaterials },
        { "Mengunduh riwayat absensi (background)...", 0.75, &CloudDownloadApi::attendanceStep },
        { "Mengunggah transaksi pending...", 0.85, &CloudDownloadApi::pendingTransactionsStep },
        { "Mengunggah absensi pending...", 0.88, &CloudDownloadApi::pendingAttendanceStep },
        { "Mengunduh group komisi...", 0.93, &CloudDownloadApi::commissionGroupsStep },
        { "Mengunggah komisi pending...", 0.97, &CloudDownloadApi::pendingCommissionsStep },
        { "Sinkronisasi selesai!", 1.0, nullptr },
    };

    // Without a login the callback is never called, not even with 1.0, so a caller must not wait
    // for the last caption to know the run has ended.
    const bool loggedIn = co_await m_client.isLoggedIn();
    if (!loggedIn)
        co_return;
    QIV_DEBUG("API") << "fullSync started...";
    for (const Step &step : kSteps) {
        // This call is outside runStep's try: an exception from the callback ends the whole run.
        if (progress)
            progress(QString::fromUtf8(step.caption), step.fraction);
        if (step.run)
            co_await runStep(step);
    }
    // Logged even if steps failed, and attendance may still be downloading.
    QIV_DEBUG("API") << "fullSync done.";
}

QCoro::Task<bool> CloudDownloadApi::syncProducts()
{
    // Passes the catalogue's task straight on; its exceptions surface where the caller awaits it.
    return m_catalogue.fullPullProducts();
}

QCoro::Task<bool> CloudDownloadApi::syncPromos()
{
    return m_catalogue.fullPullPromos();
}

QCoro::Task<bool> CloudDownloadApi::syncRawMaterials()
{
    return m_catalogue.fullPullRawMaterials();
}

QCoro::Task<bool> CloudDownloadApi::syncAttendance()
{
    return m_history.syncAttendance();
}
