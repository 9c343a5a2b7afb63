/*
 * Keeps the in-memory copy of the outlet's settings current and prepares the receipt logo. A
 * reload takes a number, reads the footer preference, then the database row; applyRow moves that
 * row into the static fields through RowReader, which checks each value's type. Only after the
 * whole row was applied does loadLogo fetch the image, because it depends on the logo path and
 * switch just set. The fields are shared static state without a lock, and the reload number
 * settles which of two overlapping downloads may write the bitmap.
 */
#include "services/settings/outlet_info.h"

#include "config/preferences.h"
#include "store/local_database.h"
#include "store/outlet_settings_store.h"
#include "utils/log.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

namespace {

// While this is empty, loadLogo falls back to httpDownload.
OutletInfo::LogoDownloader s_downloader;
// Start-up waits for the reload, so a logo server that never answers must
// not hold the till at the splash screen.
int s_logoDownloadBoundMs = 10000;
// Each reload takes a number; only the newest may write the logo, so a slow
// download of an earlier reload never replaces a newer logo.
quint64 s_reloadGeneration = 0;

// The url is taken by value so that it lives in the coroutine frame. The time bound works by
// aborting the reply: an aborted reply still finishes, and that resumes the co_await below.
QCoro::Task<OutletInfo::Download> httpDownload(QString url)
{
    // Declared before the reply, so the reply is destroyed first and never outlives its manager.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    bound.start(s_logoDownloadBoundMs);
    QNetworkReply *pending = reply.get();
    co_await pending;
    // A single-shot timer goes inactive when it fires, so an inactive one here means the bound ran
    // out. An answer after 300 ms of the 10000 leaves it active. This must be read before stop(),
    // which makes the timer inactive too.
    const bool timedOut = !bound.isActive();
    bound.stop();
    OutletInfo::Download result;
    if (timedOut) {
        result.error = QStringLiteral("waktu habis setelah %1 ms").arg(s_logoDownloadBoundMs);
        co_return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status code exists only when a server answered. A 404 therefore leaves both body and error
    // empty, which loadLogo takes as "no logo" without logging; a refused connection has no status
    // and fills in the error.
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
    // Keeps a reference to the row, so the map must outlive the reader.
    explicit RowReader(const QVariantMap &row) : m_row(row) { }

    QVariant value(const char *column) const { return m_row.value(QString::fromLatin1(column)); }

    std::optional<QString> text(const char *column)
    {
        const QVariant v = value(column);
        if (v.isNull())
            return std::nullopt;
        // A bad value returns nullopt just as NULL does; only ok() tells them apart, so callers
        // check it before they use the answer.
        if (v.typeId() != QMetaType::QString) {
            fail(column);
            return std::nullopt;
        }
        return v.toString();
    }

    // True exactly when the stored integer is 1.
    bool flag(const char *column, int nullValue)
    {
        const QVariant v = value(column);
        // With nullValue 1 a NULL column reads as true, with 0 as false.
        if (v.isNull())
            return nullValue == 1;
        if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) {
            fail(column);
            return false;
        }
        // Any other integer counts as off: a stored 2 or -1 gives false.
        return v.toLongLong() == 1;
    }

    double number(const char *column)
    {
        const QVariant v = value(column);
        if (v.isNull())
            return 0;
        // Whole amounts may be stored as integers, so 50000 is accepted as well as 50000.0; a text
        // "50000" is refused.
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
        // Keeps the first error, so the message names the column that stopped the reload.
        if (m_error.isEmpty())
            m_error = QStringLiteral("unexpected value in column %1").arg(QLatin1String(column));
    }

    const QVariantMap &m_row;
    QString m_error;
};

// Assigns the fields in their documented order and stops at the first bad
// value, so the fields before it keep their new values.
Result<void> applyRow(const QVariantMap &row)
{
    RowReader r(row);
// Returns from applyRow itself. It has to stand between reading a value and assigning it,
// otherwise the fallback for a bad value would overwrite a good field.
#define QIV_CHECK()                                                                                                    \
    if (!r.ok())                                                                                                       \
        return Result<void>::failure(r.error());

    // A NULL name keeps the current one, while a NULL address or phone below empties its field.
    if (auto name = r.text("namaOutlet"))
        OutletInfo::namaOutlet = *name;
    QIV_CHECK();
    const auto alamat = r.text("alamat");
    QIV_CHECK();
    OutletInfo::alamat = alamat.value_or(QString());
    const auto telepon = r.text("telepon");
    QIV_CHECK();
    OutletInfo::telepon = telepon.value_or(QString());

    const auto receiptFooter = r.text("receiptFooter");
    QIV_CHECK();
    // An empty receiptFooter gives way to the footer column: "" with footer "Terima kasih" prints
    // "Terima kasih". If both are NULL, the footer text already in memory stays.
    if (receiptFooter && !receiptFooter->isEmpty()) {
        OutletInfo::footer = *receiptFooter;
    } else {
        const auto footer = r.text("footer");
        QIV_CHECK();
        if (footer)
            OutletInfo::footer = *footer;
    }

    const auto header = r.text("receiptHeader");
    QIV_CHECK();
    OutletInfo::receiptHeader = header.value_or(QString());
    // The flag is read even when there is no header text, so a value of the wrong kind here stops
    // the reload either way. Without a text the header stays hidden whatever the flag says.
    const bool headerFlag = r.flag("showReceiptHeader", 1);
    QIV_CHECK();
    OutletInfo::showReceiptHeader = !OutletInfo::receiptHeader.isEmpty() && headerFlag;

    // Until the cloud has sent a footer, the device's own switch decides.
    if (receiptFooter) {
        // Replaces what loadReceiptPrefs set earlier in the same reload. An empty receiptFooter is
        // not NULL, so the row's flag decides here even though the text came from the footer
        // column.
        const bool footerFlag = r.flag("showReceiptFooter", 1);
        QIV_CHECK();
        OutletInfo::showReceiptFooter = footerFlag;
    }

    struct FlagField
    {
        // nullValue is what a NULL or absent column stands for, 1 for on and 0 for off.
        const char *column;
        bool *field;
        int nullValue;
    };
    const FlagField outletFlags[] = {
        { "showOutletNameSrv", &OutletInfo::showOutletNameSrv, 1 },
        { "showOutletAddressSrv", &OutletInfo::showOutletAddressSrv, 1 },
        { "showOutletPhoneSrv", &OutletInfo::showOutletPhoneSrv, 1 },
    };
    for (const FlagField &f : outletFlags) {
        const bool value = r.flag(f.column, f.nullValue);
        QIV_CHECK();
        *f.field = value;
    }

    const auto note = r.text("receiptNote");
    QIV_CHECK();
    if (note && !note->isEmpty()) {
        // Both values are read before either is assigned, so text and switch change together.
        // Without a note the flag column is not looked at.
        const bool noteFlag = r.flag("showReceiptNote", 1);
        QIV_CHECK();
        OutletInfo::receiptNote = *note;
        OutletInfo::showReceiptNote = noteFlag;
    } else {
        OutletInfo::receiptNote.clear();
        OutletInfo::showReceiptNote = false;
    }

    const auto logoPath = r.text("logoPath");
    QIV_CHECK();
    OutletInfo::logoPath = logoPath;

    // Display switches default to on and most optional features to off: a NULL showTxTable gives
    // true, a NULL allowCustomAmount false. A new column needs its default chosen here and
    // repeated in the header and in resetForTesting.
    const FlagField flags[] = {
        { "showReceiptLogo", &OutletInfo::showReceiptLogo, 1 },
        { "showTxOrderNumber", &OutletInfo::showTxOrderNumber, 1 },
        { "showTxDatetime", &OutletInfo::showTxDatetime, 1 },
        { "showTxCashier", &OutletInfo::showTxCashier, 1 },
        { "showTxOrderType", &OutletInfo::showTxOrderType, 1 },
        { "showTxTable", &OutletInfo::showTxTable, 1 },
        { "showTxCustomer", &OutletInfo::showTxCustomer, 1 },
        { "showItemCommission", &OutletInfo::showItemCommission, 1 },
        { "showBillDisclaimer", &OutletInfo::showBillDisclaimer, 1 },
        { "allowCustomAmount", &OutletInfo::allowCustomAmount, 0 },
        { "voidApprovalEnabled", &OutletInfo::voidApprovalEnabled, 0 },
        { "showCashierTotals", &OutletInfo::showCashierTotals, 1 },
        { "enableClosingCashCount", &OutletInfo::enableClosingCashCount, 0 },
        { "autoPrintStockOnCloseShift", &OutletInfo::autoPrintStockOnCloseShift, 0 },
        { "enableBillingModule", &OutletInfo::enableBillingModule, 0 },
        { "productSortEnabled", &OutletInfo::productSortEnabled, 0 },
    };
    for (const FlagField &f : flags) {
        const bool value = r.flag(f.column, f.nullValue);
        QIV_CHECK();
        *f.field = value;
    }

    // NULL reads as 0 for both amounts.
    const double cashOutLimit = r.number("cashOutLimit");
    QIV_CHECK();
    OutletInfo::cashOutLimit = cashOutLimit;
    const double minCashBalance = r.number("minCashBalance");
    QIV_CHECK();
    OutletInfo::minCashBalance = minCashBalance;

    // Checked by hand because number() would also accept a double; here 21 passes and 21.0 stops
    // the reload.
    const QVariant hour = r.value("closingHour");
    if (!hour.isNull() && hour.typeId() != QMetaType::LongLong && hour.typeId() != QMetaType::Int)
        return Result<void>::failure(QStringLiteral("unexpected value in column closingHour"));
    OutletInfo::closingHour = hour.isNull() ? 0 : int(hour.toLongLong());
#undef QIV_CHECK
    return Result<void>::success();
}

} // namespace

QCoro::Task<> OutletInfo::loadReceiptPrefs()
{
    // A till where the switch was never stored shows the footer.
    const std::optional<bool> stored = Preferences::instance().getBool(QStringLiteral("rcpt_showFooter"));
    showReceiptFooter = stored.value_or(true);
    co_return;
}

QCoro::Task<> OutletInfo::reload()
{
    // Taken before the first co_await, so a reload that starts later has a higher number.
    const quint64 generation = ++s_reloadGeneration;
    // Must come before applyRow, which overrides this switch once the row holds a receiptFooter.
    // It also takes effect when the row is missing or unreadable.
    co_await loadReceiptPrefs();

    // Two layers: the Result fails when the read failed, while an empty optional inside means
    // there is no such row.
    Result<std::optional<QVariantMap>> row = OutletSettingsStore(LocalDatabase::instance()).defaultRow();
    if (!row) {
        QIV_DEBUG("OutletInfo") << QStringLiteral("error reloading: %1").arg(row.errorMessage());
        co_return;
    }
    const bool found = row->has_value();
    const Result<void> applied = found ? applyRow(**row) : Result<void>::success();
    if (!applied) {
        QIV_DEBUG("OutletInfo") << QStringLiteral("error reloading: %1").arg(applied.errorMessage());
        co_return;
    }
    // Without a row the fields and the bitmap stay as they are.
    if (!found)
        co_return;
    co_await loadLogo(generation);
}

QCoro::Task<> OutletInfo::loadLogo(quint64 generation)
{
    // Switching the logo off also drops the bitmap, so switching it on again needs another load.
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
        if (s_downloader)
            download = co_await s_downloader(path);
        else
            download = co_await httpDownload(path);
        // At this point neither, one or the other may be set: the body on a 200, the error on a
        // failure, nothing on any other status.
        bytes = download.body;
        error = download.error;
        // Comes before the error handling, since a late failure would otherwise clear a newer
        // logo. If reload 4 starts while reload 3 is downloading, 3 finds the counter at 4 and
        // leaves.
        if (generation != s_reloadGeneration)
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
    // Reached when the server answered with another status than 200 or the local file does not
    // exist.
    if (!bytes) {
        logoBitmap = QImage();
        co_return;
    }
    QImage decoded;
    // Undecodable bytes keep the logo we already have.
    if (!decoded.loadFromData(*bytes))
        co_return;
    const QImage gray = decoded.convertToFormat(QImage::Format_Grayscale8);
    // The height follows the proportions: 800 x 400 becomes 200 x 100, and a narrower image is
    // enlarged to 200.
    logoBitmap = gray.scaledToWidth(200, Qt::SmoothTransformation);
}

bool OutletInfo::canViewCashierTotals(const std::optional<QString> &role)
{
    // Owners and managers pass whatever the switch says. The comparison is case-sensitive, and a
    // missing role depends on the switch alone.
    if (role && (*role == QLatin1String("owner") || *role == QLatin1String("manager")))
        return true;
    return showCashierTotals;
}

void OutletInfo::setLogoDownloaderForTesting(LogoDownloader downloader)
{
    s_downloader = std::move(downloader);
}

void OutletInfo::setLogoDownloadBoundForTesting(int milliseconds)
{
    s_logoDownloadBoundMs = milliseconds > 0 ? milliseconds : 10000;
}

void OutletInfo::resetForTesting()
{
    // The replaced downloader and the reload counter are not touched here; a test that set a
    // downloader clears it through its own setter.
    s_logoDownloadBoundMs = 10000;
    namaOutlet = QStringLiteral("Nama Outlet");
    alamat.clear();
    telepon.clear();
    footer.clear();
    receiptHeader.clear();
    receiptNote.clear();
    logoPath.reset();
    logoBitmap = QImage();
    // Both lists repeat the initial values in the header and have to change along with them.
    for (bool *on :
        { &showReceiptHeader, &showReceiptFooter, &showOutletNameSrv, &showOutletAddressSrv, &showOutletPhoneSrv,
            &showReceiptNote, &showReceiptLogo, &showTxOrderNumber, &showTxDatetime, &showTxCashier, &showTxOrderType,
            &showTxTable, &showTxCustomer, &showItemCommission, &showBillDisclaimer, &showCashierTotals })
        *on = true;
    for (bool *off : { &allowCustomAmount, &voidApprovalEnabled, &enableClosingCashCount, &autoPrintStockOnCloseShift,
             &enableBillingModule, &productSortEnabled })
        *off = false;
    cashOutLimit = 0;
    minCashBalance = 0;
    closingHour = 0;
}
