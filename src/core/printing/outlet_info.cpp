/*
 * Copies the outlet's settings row into the public fields of OutletInfo and loads the logo that
 * goes with it. reload() takes a generation number, reads the footer preference, applies the row
 * through applyRow() and then runs loadLogo(); the order matters because the row may override the
 * preference. A database error or a bad column value is logged and ends the reload before the logo
 * step. The generation number is shared by overlapping reloads and decides which of them may still
 * store a downloaded logo.
 */
#include "printing/outlet_info.h"

#include "config/preferences.h"
#include "store/database/local_database.h"
#include "store/outlet/outlet_settings_store.h"
#include "utils/log.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

namespace {

// The result has three shapes: a body for status 200, neither body nor error for another HTTP
// status such as 404, and an error when no answer came or the bound ran out. The manager is
// declared before the reply so that the reply is destroyed first.
QCoro::Task<OutletInfo::Download> httpLogoDownload(QString url, int boundMs)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QTimer bound;
    bound.setSingleShot(true);
    // Aborting makes the reply finish, which resumes the co_await below; without it the wait would
    // last as long as the server stays silent.
    QObject::connect(&bound, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    bound.start(boundMs);
    QNetworkReply *pending = reply.get();
    co_await pending;
    // Must be read before stop(): a single-shot timer that is inactive here has fired, while after
    // stop() it would be inactive in both cases.
    const bool timedOut = !bound.isActive();
    bound.stop();
    OutletInfo::Download result;
    if (timedOut) {
        result.error = QStringLiteral("waktu habis setelah %1 ms").arg(boundMs);
        co_return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        if (status.toInt() == 200)
            result.body = reply->readAll();
    } else {
        result.error = reply->errorString();
    }
    co_return result;
}

// Reads columns of one row by name. A column the file does not have reads
// as NULL; a value of the wrong kind stops the reload.
class RowReader
{
public:
    // Keeps a reference, so the row must outlive the reader.
    explicit RowReader(const QVariantMap &row) : m_row(row) { }

    QVariant value(const char *column) const { return m_row.value(QString::fromLatin1(column)); }

    // Returns nullopt for NULL and for a wrong type alike; the caller tells them apart with ok().
    std::optional<QString> text(const char *column)
    {
        const QVariant v = value(column);
        if (v.isNull())
            return std::nullopt;
        if (v.typeId() != QMetaType::QString) {
            fail(column);
            return std::nullopt;
        }
        return v.toString();
    }

    // True exactly when the stored integer is 1.
    bool flag(const char *column, int nullValue)
    {
        // NULL takes the column's default. Integers other than 0 and 1, such as 2, read as false
        // without an error, while a text "1" is an error.
        const QVariant v = value(column);
        if (v.isNull())
            return nullValue == 1;
        if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) {
            fail(column);
            return false;
        }
        return v.toLongLong() == 1;
    }

    double number(const char *column)
    {
        const QVariant v = value(column);
        if (v.isNull())
            return 0;
        if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int && v.typeId() != QMetaType::Double) {
            fail(column);
            return 0;
        }
        return v.toDouble();
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    void fail(const char *column)
    {
        // Keeps the first failing column, so a later failure does not hide it.
        if (m_error.isEmpty())
            m_error = QStringLiteral("unexpected value in column %1").arg(QLatin1String(column));
    }

    const QVariantMap &m_row;
    QString m_error;
};

// Assigns the fields in their documented order and stops at the first bad
// value, so the fields before it keep their new values.
Result<void> applyRow(OutletInfo &info, const QVariantMap &row)
{
    RowReader r(row);
// Returns from applyRow() itself, so each read has to be followed by it before the value is
// stored.
#define QIV_CHECK()                                                                                                    \
    if (!r.ok())                                                                                                       \
        return Result<void>::failure(r.error());

    // A NULL name keeps the name already held, unlike alamat and telepon, which become empty.
    if (auto name = r.text("namaOutlet"))
        info.namaOutlet = *name;
    QIV_CHECK();
    const auto alamat = r.text("alamat");
    QIV_CHECK();
    info.alamat = alamat.value_or(QString());
    const auto telepon = r.text("telepon");
    QIV_CHECK();
    info.telepon = telepon.value_or(QString());

    const auto receiptFooter = r.text("receiptFooter");
    QIV_CHECK();
    // A non-empty receiptFooter wins. When it is NULL or empty the footer column is used, and if
    // that is NULL too the previous footer stays.
    if (receiptFooter && !receiptFooter->isEmpty()) {
        info.footer = *receiptFooter;
    } else {
        const auto footer = r.text("footer");
        QIV_CHECK();
        if (footer)
            info.footer = *footer;
    }

    const auto header = r.text("receiptHeader");
    QIV_CHECK();
    info.receiptHeader = header.value_or(QString());
    const bool headerFlag = r.flag("showReceiptHeader", 1);
    QIV_CHECK();
    info.showReceiptHeader = !info.receiptHeader.isEmpty() && headerFlag;

    // Until the cloud has sent a footer, the device's own switch decides.
    if (receiptFooter) {
        // An empty receiptFooter that is not NULL also counts as sent, so the column then replaces
        // the switch loadReceiptPrefs() has just set.
        const bool footerFlag = r.flag("showReceiptFooter", 1);
        QIV_CHECK();
        info.showReceiptFooter = footerFlag;
    }

    struct FlagField
    {
        const char *column;
        bool *field;
        int nullValue;
    };
    const FlagField outletFlags[] = {
        { "showOutletNameSrv", &info.showOutletNameSrv, 1 },
        { "showOutletAddressSrv", &info.showOutletAddressSrv, 1 },
        { "showOutletPhoneSrv", &info.showOutletPhoneSrv, 1 },
    };
    for (const FlagField &f : outletFlags) {
        // Read into a local first, so a bad value leaves the field as it was instead of writing
        // false into it.
        const bool value = r.flag(f.column, f.nullValue);
        QIV_CHECK();
        *f.field = value;
    }

    const auto note = r.text("receiptNote");
    QIV_CHECK();
    if (note && !note->isEmpty()) {
        // The flag is checked before the text is stored, so note and switch change together or not
        // at all.
        const bool noteFlag = r.flag("showReceiptNote", 1);
        QIV_CHECK();
        info.receiptNote = *note;
        info.showReceiptNote = noteFlag;
    } else {
        info.receiptNote.clear();
        info.showReceiptNote = false;
    }

    const auto logoPath = r.text("logoPath");
    QIV_CHECK();
    info.logoPath = logoPath;

    const FlagField flags[] = {
        { "showReceiptLogo", &info.showReceiptLogo, 1 },
        { "showTxOrderNumber", &info.showTxOrderNumber, 1 },
        { "showTxDatetime", &info.showTxDatetime, 1 },
        { "showTxCashier", &info.showTxCashier, 1 },
        { "showTxOrderType", &info.showTxOrderType, 1 },
        { "showTxTable", &info.showTxTable, 1 },
        { "showTxCustomer", &info.showTxCustomer, 1 },
        { "showItemCommission", &info.showItemCommission, 1 },
        { "showBillDisclaimer", &info.showBillDisclaimer, 1 },
        { "allowCustomAmount", &info.allowCustomAmount, 0 },
        { "voidApprovalEnabled", &info.voidApprovalEnabled, 0 },
        { "showCashierTotals", &info.showCashierTotals, 1 },
        { "enableClosingCashCount", &info.enableClosingCashCount, 0 },
        { "autoPrintStockOnCloseShift", &info.autoPrintStockOnCloseShift, 0 },
        { "enableBillingModule", &info.enableBillingModule, 0 },
        { "productSortEnabled", &info.productSortEnabled, 0 },
    };
    for (const FlagField &f : flags) {
        const bool value = r.flag(f.column, f.nullValue);
        QIV_CHECK();
        *f.field = value;
    }

    const double cashOutLimit = r.number("cashOutLimit");
    QIV_CHECK();
    info.cashOutLimit = cashOutLimit;
    const double minCashBalance = r.number("minCashBalance");
    QIV_CHECK();
    info.minCashBalance = minCashBalance;

    const QVariant hour = r.value("closingHour");
    // Checked by hand because number() would also accept a fraction such as 7.5.
    if (!hour.isNull() && hour.typeId() != QMetaType::LongLong && hour.typeId() != QMetaType::Int)
        return Result<void>::failure(QStringLiteral("unexpected value in column closingHour"));
    info.closingHour = hour.isNull() ? 0 : int(hour.toLongLong());
#undef QIV_CHECK
    return Result<void>::success();
}

} // namespace

OutletInfo::OutletInfo(LocalDatabase &database, Preferences &preferences, LogoDownloader downloader)
    : m_settings(database), m_preferences(preferences), m_downloader(std::move(downloader))
{ }

QCoro::Task<> OutletInfo::loadReceiptPrefs()
{
    const std::optional<bool> stored = m_preferences.getBool(QStringLiteral("rcpt_showFooter"));
    showReceiptFooter = stored.value_or(true);
    co_return;
}

QCoro::Task<> OutletInfo::reload()
{
    // Taken before the first co_await, so a reload that starts while this one is suspended gets a
    // higher number.
    const quint64 generation = ++m_reloadGeneration;
    co_await loadReceiptPrefs();

    Result<std::optional<QVariantMap>> row = m_settings.defaultRow();
    if (!row) {
        QIV_DEBUG("OutletInfo") << QStringLiteral("error reloading: %1").arg(row.errorMessage());
        co_return;
    }
    const bool found = row->has_value();
    // A missing row is not a failure: the fields and the logo stay as they are, and only the
    // footer preference has been refreshed.
    const Result<void> applied = found ? applyRow(*this, **row) : Result<void>::success();
    if (!applied) {
        QIV_DEBUG("OutletInfo") << QStringLiteral("error reloading: %1").arg(applied.errorMessage());
        co_return;
    }
    if (!found)
        co_return;
    co_await loadLogo(generation);
}

QCoro::Task<> OutletInfo::loadLogo(quint64 generation)
{
    if (!showReceiptLogo || !logoPath || logoPath->isEmpty()) {
        logoBitmap = QImage();
        co_return;
    }
    // A copy, because another reload may replace logoPath while the download is awaited.
    const QString path = *logoPath;
    std::optional<QByteArray> bytes;
    QString error;
    if (path.startsWith(QLatin1String("http"))) {
        Download download;
        if (m_downloader)
            download = co_await m_downloader(path);
        else
            download = co_await httpLogoDownload(path, m_logoDownloadBoundMs);
        bytes = download.body;
        error = download.error;
        // A newer reload has started during the download, so this result is dropped, its error
        // included, and the newer one settles the logo.
        if (generation != m_reloadGeneration)
            co_return;
    } else if (QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        else
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        QIV_DEBUG("OutletInfo") << QStringLiteral("error loading logo image: %1").arg(error);
        logoBitmap = QImage();
        co_return;
    }
    // No bytes and no error means a status other than 200 or a file that does not exist: the logo
    // is cleared without a log line.
    if (!bytes) {
        logoBitmap = QImage();
        co_return;
    }
    QImage decoded;
    // Undecodable bytes keep the logo we already have.
    if (!decoded.loadFromData(*bytes))
        co_return;
    const QImage gray = decoded.convertToFormat(QImage::Format_Grayscale8);
    // The height follows the width, and small logos are enlarged too: 400x100 becomes 200x50 and
    // 100x40 becomes 200x80.
    logoBitmap = gray.scaledToWidth(200, Qt::SmoothTransformation);
}

bool OutletInfo::canViewCashierTotals(const std::optional<QString> &role) const
{
    // Owner and manager see the totals whatever the switch says; every other role, or none,
    // follows showCashierTotals.
    if (role && (*role == QLatin1String("owner") || *role == QLatin1String("manager")))
        return true;
    return showCashierTotals;
}

void OutletInfo::setLogoDownloaderForTesting(LogoDownloader downloader)
{
    m_downloader = std::move(downloader);
}

void OutletInfo::setLogoDownloadBoundForTesting(int milliseconds)
{
    m_logoDownloadBoundMs = milliseconds > 0 ? milliseconds : 10000;
}
