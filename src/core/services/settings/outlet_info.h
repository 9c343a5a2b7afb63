#pragma once

#include <QImage>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// The outlet's settings as every screen and printout reads them: a copy of
// the `outlet_settings` row "default" held in memory, so a receipt never
// waits for the database. Only reload() and loadReceiptPrefs() write it.
class OutletInfo
{
public:
    OutletInfo() = delete;

    static inline QString namaOutlet = QStringLiteral("Nama Outlet");
    static inline QString alamat;
    static inline QString telepon;
    static inline QString footer;
    static inline QString receiptHeader;
    static inline bool showReceiptHeader = true;
    static inline bool showReceiptFooter = true;
    static inline bool showOutletNameSrv = true;
    static inline bool showOutletAddressSrv = true;
    static inline bool showOutletPhoneSrv = true;
    static inline QString receiptNote;
    static inline bool showReceiptNote = true;
    static inline std::optional<QString> logoPath;
    static inline bool showReceiptLogo = true;
    static inline bool showTxOrderNumber = true;
    static inline bool showTxDatetime = true;
    static inline bool showTxCashier = true;
    static inline bool showTxOrderType = true;
    static inline bool showTxTable = true;
    static inline bool showTxCustomer = true;
    static inline bool showItemCommission = true;
    static inline bool showBillDisclaimer = true;
    static inline bool allowCustomAmount = false;
    static inline bool voidApprovalEnabled = false;
    static inline bool showCashierTotals = true;
    static inline bool enableClosingCashCount = false;
    static inline bool autoPrintStockOnCloseShift = false;
    static inline bool enableBillingModule = false;
    static inline bool productSortEnabled = false;
    static inline double cashOutLimit = 0;
    static inline double minCashBalance = 0;
    static inline int closingHour = 0;
    // Grayscale, 200 pixels wide; a null image when there is no logo. It is
    // replaced as a whole, so a reader holding the previous one keeps it.
    static inline QImage logoBitmap;

    // Reads the row "default" (and the footer preference). Never fails to its
    // caller: problems are logged and the previous values stay.
    static QCoro::Task<> reload();
    static QCoro::Task<> loadReceiptPrefs();
    static bool canViewCashierTotals(const std::optional<QString> &role);

    // The bytes behind an "http..." logo address: empty when the server
    // answered with anything but 200, an error when it could not be reached.
    struct Download
    {
        std::optional<QByteArray> body;
        QString error;
    };
    using LogoDownloader = std::function<QCoro::Task<Download>(QString url)>;

    // Test seams: replace the logo download (nullptr restores HTTP), and put
    // every field back to its starting value.
    static void setLogoDownloaderForTesting(LogoDownloader downloader);
    // The bound on a logo download (10 s; 0 restores it).
    static void setLogoDownloadBoundForTesting(int milliseconds);
    static void resetForTesting();

private:
    static QCoro::Task<> loadLogo(quint64 generation);
};
