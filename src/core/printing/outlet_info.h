#pragma once

#include "store/outlet/outlet_settings_store.h"

#include <QImage>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class LocalDatabase;
class Preferences;

// The outlet's settings as every screen and printout reads them: a copy of
// the `outlet_settings` row "default" held in memory, so a receipt never
// waits for the database. Only reload() and loadReceiptPrefs() write it.
class OutletInfo
{
public:
    // The bytes behind an "http..." logo address: empty when the server
    // answered with anything but 200, an error when it could not be reached.
    struct Download
    {
        std::optional<QByteArray> body;
        QString error;
    };
    using LogoDownloader = std::function<QCoro::Task<Download>(QString url)>;

    // `downloader` fetches "http..." logos; empty means plain HTTP.
    OutletInfo(LocalDatabase &database, Preferences &preferences, LogoDownloader downloader = {});
    OutletInfo(const OutletInfo &) = delete;
    OutletInfo &operator=(const OutletInfo &) = delete;

    QString namaOutlet = QStringLiteral("Nama Outlet");
    QString alamat;
    QString telepon;
    QString footer;
    QString receiptHeader;
    bool showReceiptHeader = true;
    bool showReceiptFooter = true;
    bool showOutletNameSrv = true;
    bool showOutletAddressSrv = true;
    bool showOutletPhoneSrv = true;
    QString receiptNote;
    bool showReceiptNote = true;
    std::optional<QString> logoPath;
    bool showReceiptLogo = true;
    bool showTxOrderNumber = true;
    bool showTxDatetime = true;
    bool showTxCashier = true;
    bool showTxOrderType = true;
    bool showTxTable = true;
    bool showTxCustomer = true;
    bool showItemCommission = true;
    bool showBillDisclaimer = true;
    bool allowCustomAmount = false;
    bool voidApprovalEnabled = false;
    bool showCashierTotals = true;
    bool enableClosingCashCount = false;
    bool autoPrintStockOnCloseShift = false;
    bool enableBillingModule = false;
    bool productSortEnabled = false;
    double cashOutLimit = 0;
    double minCashBalance = 0;
    int closingHour = 0;
    // Grayscale, 200 pixels wide; a null image when there is no logo. It is
    // replaced as a whole, so a reader holding the previous one keeps it.
    QImage logoBitmap;

    // Reads the row "default" (and the footer preference). Never fails to its
    // caller: problems are logged and the previous values stay.
    QCoro::Task<> reload();
    QCoro::Task<> loadReceiptPrefs();
    bool canViewCashierTotals(const std::optional<QString> &role) const;

    // Replaces the logo download (empty restores HTTP).
    void setLogoDownloaderForTesting(LogoDownloader downloader);
    // The bound on a logo download (10 s; 0 restores it).
    void setLogoDownloadBoundForTesting(int milliseconds);

private:
    QCoro::Task<> loadLogo(quint64 generation);

    // Built once over the database; it looks the connection up at each reload.
    OutletSettingsStore m_settings;
    Preferences &m_preferences;
    LogoDownloader m_downloader;
    // Start-up waits for the reload, so a logo server that never answers must
    // not hold the till at the splash screen.
    int m_logoDownloadBoundMs = 10000;
    // Each reload takes a number; only the newest may write the logo, so a slow
    // download of an earlier reload never replaces a newer logo.
    quint64 m_reloadGeneration = 0;
};
