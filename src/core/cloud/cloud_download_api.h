#pragma once

#include "cloud/cloud_catalogue_api.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class CloudClient;
class CloudCustomersApi;
class CloudHistoryApi;
class CloudOutletSettingsApi;
class CloudStaffApi;
class CloudUploadsApi;
class LocalDatabase;

// The owner's full download after sign-in, and the catalogue, promotion,
// raw material and attendance downloads it runs.
class CloudDownloadApi
{
public:
    using ProgressCallback = std::function<void(const QString &caption, double fraction)>;

    CloudDownloadApi(CloudClient &client, CloudOutletSettingsApi &outletSettings, CloudStaffApi &staff,
        CloudCustomersApi &customers, CloudUploadsApi &uploads, CloudHistoryApi &history, LocalDatabase &database);

    // Thirteen steps in a fixed order, each announced through `progress`
    // before it runs. A failed step is logged and the next one runs. Does
    // nothing without a token.
    QCoro::Task<void> fullSyncWithProgress(ProgressCallback progress);
    // The full catalogue downloads; syncProducts throws its failures on.
    // Attendance is the history pull's.
    QCoro::Task<bool> syncProducts();
    QCoro::Task<bool> syncPromos();
    QCoro::Task<bool> syncRawMaterials();
    QCoro::Task<bool> syncAttendance();

private:
    struct Step;

    QCoro::Task<void> runStep(const Step &step);
    QCoro::Task<bool> outletSettingsStep();
    QCoro::Task<bool> employeesStep();
    QCoro::Task<bool> customersStep();
    QCoro::Task<bool> pointRulesStep();
    QCoro::Task<bool> attendanceStep();
    QCoro::Task<void> attendanceInBackground();
    QCoro::Task<bool> pendingTransactionsStep();
    QCoro::Task<bool> pendingAttendanceStep();
    QCoro::Task<bool> commissionGroupsStep();
    QCoro::Task<bool> pendingCommissionsStep();

    CloudClient &m_client;
    CloudOutletSettingsApi &m_outletSettings;
    CloudStaffApi &m_staff;
    CloudCustomersApi &m_customers;
    CloudUploadsApi &m_uploads;
    CloudHistoryApi &m_history;
    CloudCatalogueApi m_catalogue;
};
