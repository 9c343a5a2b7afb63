/*
 * Downloads the outlet's configuration from the cloud and replaces the till's stored settings,
 * payment methods, tables and role permissions with it. The JSON answer is first converted
 * completely into one download value, and a single malformed part stops the sync before anything
 * is written. The logo is then reused or fetched, its path is added to the settings, and the store
 * writes the whole download. Only after that are the readers reloaded and the delivery services
 * fetched, in a separate request whose failure does not change the result.
 */
#include "cloud/cloud_outlet_settings_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"
#include "store/catalogue/delivery_service_store.h"
#include "store/outlet/outlet_settings_store.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace {

using Columns = OutletSettingsStore::Columns;

// Empty, but not null: the columns it fills refuse NULL.
const QString kEmptyText = QStringLiteral("");

// Answers a shared null for a missing key or a value that is not an object, so callers can chain
// reads without checking each level. Otherwise the reference points into the object passed in,
// which therefore has to outlive it; do not pass a temporary.
const OrderedJson &field(const OrderedJson &object, const char *key)
{
    static const OrderedJson kNull;
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

// Ids may arrive as text or as numbers: both 7 and "7" give "7". Unsigned is tested first because
// unsigned values also count as integers, and one above the signed 64-bit range would come out
// wrong through qint64. Null gets no special treatment here; textOrNull is the variant that keeps
// it.
QString asText(const OrderedJson &value)
{
    if (value.is_string())
        return JsonUtil::fromStd(value.get<std::string>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return JsonUtil::dumpString(value);
}

QVariant textOrNull(const OrderedJson &value)
{
    return value.is_null() ? QVariant() : QVariant(asText(value));
}

// A value stored as the cloud sent it: text as text, numbers as numbers.
QVariant unchanged(const OrderedJson &value)
{
    // Null stays a null QVariant, so a column keeps the difference between "not sent" and an empty
    // text. Booleans become 1 or 0, and lists or objects are stored as their JSON text.
    if (value.is_null())
        return {};
    if (value.is_string())
        return JsonUtil::fromStd(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return QVariant::fromValue(CloudValue::integerOf(value));
    if (value.is_number_float())
        return value.get<double>();
    return JsonUtil::dumpString(value);
}

// Matches integers and floating-point numbers alike, so 1 and 1.0 both equal 1. The text "1" is
// not a number here.
bool isNumber(const OrderedJson &value, double number)
{
    return value.is_number() && value.get<double>() == number;
}

// Receipt parts the cloud must switch on explicitly.
int onWhenTrueOr1(const OrderedJson &value)
{
    // true, 1 and 1.0 switch on. A missing field, null, "1" or 2 leaves the part off.
    return (value.is_boolean() && value.get<bool>()) || isNumber(value, 1) ? 1 : 0;
}

// Receipt parts that stay on unless the cloud switches them off.
int offWhenFalseOr0(const OrderedJson &value)
{
    // The mirror image: only false, 0 or 0.0 switch off, so an answer that does not mention the
    // field keeps the part visible.
    return (value.is_boolean() && !value.get<bool>()) || isNumber(value, 0) ? 0 : 1;
}

// Used for the role permissions and stricter than onWhenTrueOr1: even the number 1 does not grant
// anything, only the JSON boolean true.
int onlyWhenTrue(const OrderedJson &value)
{
    return value.is_boolean() && value.get<bool>() ? 1 : 0;
}

// Refuses a value of the wrong type instead of converting it. In convertAnswer such a refusal
// rejects the whole download.
Result<QVariant> strictTextOrNull(const OrderedJson &object, const char *key)
{
    const OrderedJson &value = field(object, key);
    if (value.is_null())
        return QVariant();
    if (value.is_string())
        return QVariant(JsonUtil::fromStd(value.get<std::string>()));
    return Result<QVariant>::failure(QStringLiteral("%1 is neither text nor null").arg(QLatin1String(key)));
}

// Text that is blank after trimming means "not set".
Result<QVariant> textWithDefault(const OrderedJson &object, const char *key, const QString &fallback)
{
    Result<QVariant> text = strictTextOrNull(object, key);
    if (!text)
        return text;
    // Trimming only decides whether the text is blank. "  " gives the fallback, while " PB1 " is
    // returned with its spaces.
    if (text->isNull() || text->toString().trimmed().isEmpty())
        return QVariant(fallback);
    return text;
}

// Accepts whole numbers as JSON integers only: 120 passes, but 120.5, 120.0 and "120" fail.
Result<QVariant> optionalInteger(const OrderedJson &object, const char *key)
{
    const OrderedJson &value = field(object, key);
    if (value.is_null())
        return QVariant();
    if (value.is_number_integer())
        return QVariant::fromValue(CloudValue::integerOf(value));
    return Result<QVariant>::failure(QStringLiteral("table %1 is neither an integer nor null").arg(QLatin1String(key)));
}

// The returned pointer refers to the answer, or to a static empty list when the key is missing or
// null, so the answer has to outlive it. One element that is not an object fails the whole list,
// which lets the loops in convertAnswer read fields from each element without testing its type.
Result<const OrderedJson *> listOf(const OrderedJson &answer, const char *key)
{
    static const OrderedJson kEmpty = OrderedJson::array();
    const OrderedJson &value = field(answer, key);
    if (value.is_null())
        return &kEmpty;
    if (!value.is_array())
        return Result<const OrderedJson *>::failure(QStringLiteral("%1 is not a list").arg(QLatin1String(key)));
    for (const OrderedJson &element : value) {
        if (!element.is_object())
            return Result<const OrderedJson *>::failure(
                QStringLiteral("%1 holds an element that is not an object").arg(QLatin1String(key)));
    }
    return &value;
}

// Everything to write, converted before the first write so that a bad value
// anywhere in the answer leaves the till's configuration untouched.
struct OutletDownload : OutletSettingsStore::Download
{
    // Set only for a non-empty url and used to decide whether a logo has to be fetched. The
    // logo_url setting is filled separately with the value as received.
    std::optional<QString> logoUrl;
};

// Turns the answer into values ready for the store without touching the database. Structural
// errors fail the conversion, whereas payment methods and tables without an id, and roles without
// a name, are merely left out.
Result<OutletDownload> convertAnswer(const OrderedJson &answer)
{
    const OrderedJson &outlet = field(answer, "outlet");
    // An empty outlet object is refused too. Every field would otherwise read as missing, and the
    // defaults would replace the till's real settings.
    if (!outlet.is_object() || outlet.empty())
        return Result<OutletDownload>::failure(QStringLiteral("Exception: Response tidak memuat data outlet"));
    Result<const OrderedJson *> payments = listOf(answer, "payment_methods");
    if (!payments)
        return Result<OutletDownload>::failure(payments.errorMessage());
    Result<const OrderedJson *> tables = listOf(answer, "tables");
    if (!tables)
        return Result<OutletDownload>::failure(tables.errorMessage());
    Result<const OrderedJson *> roles = listOf(answer, "role_permissions");
    if (!roles)
        return Result<OutletDownload>::failure(roles.errorMessage());

    Result<QVariant> taxName = textWithDefault(outlet, "tax_name", QStringLiteral("Pajak"));
    Result<QVariant> taxMode = textWithDefault(outlet, "tax_mode", QStringLiteral("before_discount"));
    Result<QVariant> logoUrl = strictTextOrNull(outlet, "logo_url");
    Result<QVariant> p2pMode = strictTextOrNull(outlet, "p2p_sync_mode");
    // All four results are tested here because they are dereferenced further down without another
    // check.
    for (const Result<QVariant> *checked : { &taxName, &taxMode, &logoUrl, &p2pMode }) {
        if (!*checked)
            return Result<OutletDownload>::failure(checked->errorMessage());
    }
    // Only null or a missing field means "off"; unlike the tax texts, a blank text is kept as it
    // came.
    const QVariant peerSyncMode = p2pMode->isNull() ? QVariant(QStringLiteral("off")) : *p2pMode;

    // Stored as one text: the list ["dine_in","takeaway"] becomes "dine_in,takeaway". A value that
    // is already text is taken over as it is, and a missing one leaves the variant null.
    QVariant taxOrderTypes;
    const OrderedJson &orderTypes = field(outlet, "tax_order_types");
    if (orderTypes.is_array()) {
        QStringList parts;
        for (const OrderedJson &type : orderTypes)
            parts.append(asText(type));
        taxOrderTypes = parts.join(u',');
    } else if (orderTypes.is_string()) {
        taxOrderTypes = asText(orderTypes);
    } else if (!orderTypes.is_null()) {
        return Result<OutletDownload>::failure(QStringLiteral("tax_order_types is neither a list, text nor null"));
    }

    // Captures the outlet by reference, which is fine as long as the lambda is used only inside
    // this function.
    auto textOrEmpty = [&outlet](const char *key) {
        const OrderedJson &value = field(outlet, key);
        return value.is_null() ? kEmptyText : asText(value);
    };

    OutletDownload download;
    if (logoUrl->isValid() && !logoUrl->toString().isEmpty())
        download.logoUrl = logoUrl->toString();
    // Pairs of column name and value. The logoPath column is absent here because the path is known
    // only after the logo step in syncOutletSettings, which appends it.
    download.settings = {
        { "namaOutlet", textOrEmpty("name") },
        { "alamat", textOrEmpty("address") },
        { "telepon", textOrEmpty("phone") },
        { "outletId", textOrNull(field(outlet, "id")) },
        { "taxPercentage", CloudValue::numberOf(field(outlet, "tax_percentage")) },
        { "serviceCharge", CloudValue::numberOf(field(outlet, "service_charge")) },
        { "taxName", *taxName },
        { "taxMode", *taxMode },
        { "taxOrderTypes", taxOrderTypes },
        { "allowCustomAmount", onWhenTrueOr1(field(outlet, "allow_custom_amount")) },
        { "voidApprovalEnabled", onWhenTrueOr1(field(outlet, "void_approval_enabled")) },
        { "cashOutLimit", CloudValue::numberOf(field(outlet, "cash_out_limit")) },
        { "closingHour", QVariant::fromValue(CloudValue::integerOf(field(outlet, "closing_hour"))) },
        { "roundingCash", QVariant::fromValue(CloudValue::integerOf(field(outlet, "rounding_cash"))) },
        { "roundingNoncash", QVariant::fromValue(CloudValue::integerOf(field(outlet, "rounding_noncash"))) },
        { "showCashierTotals", offWhenFalseOr0(field(outlet, "show_cashier_totals")) },
        { "enableClosingCashCount", onWhenTrueOr1(field(outlet, "enable_closing_cash_count")) },
        { "autoPrintStockOnCloseShift", onWhenTrueOr1(field(outlet, "auto_print_stock_on_close_shift")) },
        { "enableBillingModule", onWhenTrueOr1(field(outlet, "enable_billing_module")) },
        { "receiptHeader", unchanged(field(outlet, "receipt_header")) },
        { "receiptFooter", unchanged(field(outlet, "receipt_footer")) },
        { "receiptNote", unchanged(field(outlet, "receipt_note")) },
        { "wifiName", unchanged(field(outlet, "wifi_name")) },
        { "wifiPassword", unchanged(field(outlet, "wifi_password")) },
        { "logo_url", *logoUrl },
        { "showReceiptLogo", onWhenTrueOr1(field(outlet, "show_receipt_logo")) },
        { "showReceiptHeader", onWhenTrueOr1(field(outlet, "show_receipt_header")) },
        { "showReceiptFooter", onWhenTrueOr1(field(outlet, "show_receipt_footer")) },
        { "showReceiptNote", onWhenTrueOr1(field(outlet, "show_receipt_note")) },
        { "showReceiptTxinfo", offWhenFalseOr0(field(outlet, "show_receipt_txinfo")) },
        { "showOutletNameSrv", offWhenFalseOr0(field(outlet, "show_outlet_name")) },
        { "showOutletAddressSrv", offWhenFalseOr0(field(outlet, "show_outlet_address")) },
        { "showOutletPhoneSrv", offWhenFalseOr0(field(outlet, "show_outlet_phone")) },
        { "showTxOrderNumber", offWhenFalseOr0(field(outlet, "show_tx_order_number")) },
        { "showTxDatetime", offWhenFalseOr0(field(outlet, "show_tx_datetime")) },
        { "showTxCashier", offWhenFalseOr0(field(outlet, "show_tx_cashier")) },
        { "showTxOrderType", offWhenFalseOr0(field(outlet, "show_tx_order_type")) },
        { "showTxTable", offWhenFalseOr0(field(outlet, "show_tx_table")) },
        { "showTxCustomer", offWhenFalseOr0(field(outlet, "show_tx_customer")) },
        { "showItemCommission", offWhenFalseOr0(field(outlet, "show_item_commission")) },
        { "showBillDisclaimer", offWhenFalseOr0(field(outlet, "show_bill_disclaimer")) },
        { "p2pSyncMode", peerSyncMode },
        { "photo_url", unchanged(field(outlet, "photo_url")) },
        { "productSortEnabled", onWhenTrueOr1(field(outlet, "product_sort_enabled")) },
        { "updatedAt", IsoTime::nowLocalIso() },
    };

    for (const OrderedJson &method : **payments) {
        const OrderedJson &id = field(method, "id");
        // Without an id the entry could not be identified, so it is dropped while the others are
        // kept.
        if (id.is_null()) {
            QIV_DEBUG("API") << "syncOutletSettings: payment method without id skipped";
            continue;
        }
        const OrderedJson &name = field(method, "name");
        const OrderedJson &type = field(method, "type");
        // A method without a type is treated as cash. One without is_active comes out inactive,
        // since that flag needs true or 1.
        download.paymentMethods.append({ asText(id), name.is_null() ? kEmptyText : asText(name),
            type.is_null() ? QStringLiteral("cash") : asText(type), unchanged(field(method, "account_name")),
            unchanged(field(method, "account_number")), onWhenTrueOr1(field(method, "is_active")),
            CloudValue::numberOf(field(method, "mdr_percentage")),
            CloudValue::numberOf(field(method, "mdr_fee_percentage")) });
    }

    for (const OrderedJson &table : **tables) {
        const OrderedJson &id = field(table, "id");
        if (id.is_null()) {
            QIV_DEBUG("API") << "syncOutletSettings: table without id skipped";
            continue;
        }
        // The row carries no column names, so the position of each value is its only meaning: id,
        // name, capacity, area, zone, zone id, layout and shape, then x, y, width and height,
        // twelve in all. Adding or reordering a value needs the matching change where the store
        // writes tables.
        QVariantList row;
        const OrderedJson &name = field(table, "name");
        const OrderedJson &area = field(table, "area");
        const OrderedJson &zone = field(table, "zone");
        const OrderedJson &layout = field(table, "layout_data");
        // Area and zone stand in for each other: with area "Teras" and no zone, both columns get
        // "Teras". If both are sent each keeps its own value, and if neither is, both stay null.
        row << asText(id) << (name.is_null() ? kEmptyText : asText(name))
            << QVariant::fromValue(CloudValue::integerOf(field(table, "capacity")))
            << textOrNull(area.is_null() ? zone : area) << textOrNull(zone.is_null() ? area : zone)
            << textOrNull(field(table, "zone_id"))
            << (layout.is_null() ? QVariant() : QVariant(JsonUtil::dumpString(layout)))
            << textOrNull(field(table, "shape"));
        // The order of these keys continues the positional row, so it matters as much as the order
        // above.
        for (const char *key : { "pos_x", "pos_y", "width", "height" }) {
            Result<QVariant> number = optionalInteger(table, key);
            // A malformed position or size rejects the whole answer, unlike a missing id, which
            // only skips the table.
            if (!number)
                return Result<OutletDownload>::failure(number.errorMessage());
            row << *number;
        }
        // Uses the id as converted to text in the row, so the set and the rows agree even if the
        // cloud sent a number.
        download.tableIds.insert(row.first().toString());
        download.tables.append(row);
    }

    for (const OrderedJson &entry : **roles) {
        const OrderedJson &role = field(entry, "role");
        // Permissions belong to a role name, so an entry without one cannot apply to anybody and
        // is passed over without a log line.
        if (role.is_null() || asText(role).isEmpty())
            continue;
        // The flags are positional as well. Permissions left out of the answer become 0, so a role
        // has only what the cloud grants explicitly.
        download.roles.append({ asText(role), onlyWhenTrue(field(entry, "pos_can_void")),
            onlyWhenTrue(field(entry, "pos_can_refund")), onlyWhenTrue(field(entry, "pos_can_discount")),
            onlyWhenTrue(field(entry, "pos_can_open_drawer")), onlyWhenTrue(field(entry, "pos_can_close_shift")),
            onlyWhenTrue(field(entry, "pos_can_view_reports")), onlyWhenTrue(field(entry, "can_manage_stock")) });
    }
    return download;
}

} // namespace

// The client and both stores are held by reference and must outlive this object. The reload
// callback is moved in and may be empty, which is why it is tested before use.
CloudOutletSettingsApi::CloudOutletSettingsApi(CloudClient &client, OutletSettingsStore &settings,
    DeliveryServiceStore &deliveryServices, ReloadReaders reloadReaders)
    : m_client(client),
      m_settings(settings),
      m_deliveryServices(deliveryServices),
      m_reloadReaders(std::move(reloadReaders))
{ }

// The order of steps matters: everything that can reject the answer runs before the logo download,
// and the write comes after it. True means the settings were written, whatever happens to the
// delivery services afterwards.
QCoro::Task<bool> CloudOutletSettingsApi::syncOutletSettings()
{
    // Logs the reason and yields false, so each early exit both reports and returns in one
    // statement.
    auto fail = [](const QString &why) {
        QIV_DEBUG("API") << "syncOutletSettings error: " + why;
        return false;
    };

    const ApiResponse response = co_await m_client.get(QStringLiteral("/outlet/settings"));
    if (!response.hasResponse())
        co_return fail(response.error);
    if (response.statusCode != 200) {
        // The body goes into the log masked and cut to 200 characters, so a long error page does
        // not flood it.
        co_return fail(QStringLiteral("Exception: HTTP %1 — %2")
                           .arg(response.statusCode)
                           .arg(m_client.maskedBody(response.body).left(200)));
    }
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed)
        co_return fail(parsed.errorMessage());
    if (!parsed->is_object())
        co_return fail(QStringLiteral("answer is not a JSON object"));
    Result<OutletDownload> converted = convertAnswer(*parsed);
    if (!converted)
        co_return fail(converted.errorMessage());
    OutletDownload download = std::move(converted).value();

    // Read before writeDownload stores the new url, because the comparison below needs the url and
    // path left by the previous sync.
    Result<OutletSettingsStore::StoredLogo> stored = m_settings.storedLogo();
    if (!stored)
        co_return fail(stored.errorMessage());
    // Stays null when the cloud names no logo, so the write then clears the stored path.
    QVariant logoPath;
    if (download.logoUrl) {
        // The cached file is reused only if the url is unchanged and the file still exists. A file
        // deleted from disk is therefore downloaded again even though its url is the same.
        if (*download.logoUrl == stored->url && !stored->path.isEmpty() && QFileInfo::exists(stored->path)) {
            logoPath = stored->path;
            QIV_DEBUG("API") << "Logo outlet sudah ada di lokal: " + stored->path;
        } else {
            const std::optional<QString> cached
                = co_await m_client.downloadAndCacheImage(download.logoUrl, QStringLiteral("logo"));
            // A failed download does not end the sync: the path becomes null and the remaining
            // settings are still written.
            logoPath = cached ? QVariant(*cached) : QVariant();
            QIV_DEBUG("API") << "Logo outlet didownload: " + cached.value_or(QString());
        }
    }
    // Has to precede writeDownload and runs in every case, including a null path.
    download.settings.append({ "logoPath", logoPath });

    // The database may have been swapped while the logo downloaded.
    const Result<void> written = m_settings.writeDownload(download);
    if (!written)
        co_return fail(written.errorMessage());

    QIV_DEBUG("API") << QStringLiteral("syncOutletSettings OK | %1 payment, %2 meja, %3 role_permissions")
                            .arg(download.paymentMethods.size())
                            .arg(download.tables.size())
                            .arg(download.roles.size());
    // Called only after a successful write, so that whatever reloads sees the new values.
    if (m_reloadReaders)
        co_await m_reloadReaders();
    // Awaited before returning, but it answers nothing: it logs its own errors, and the settings
    // sync stays successful.
    co_await syncDeliveryServices();
    co_return true;
}

namespace {

// All or nothing: one malformed service fails the whole list, so replaceAll is not handed a
// partial set. An empty JSON list is valid and gives an empty result.
Result<QList<DeliveryServiceStore::Service>> deliveryServicesOf(const OrderedJson &answer)
{
    if (!answer.is_array())
        return Error { QStringLiteral("answer is not a JSON list") };
    QList<DeliveryServiceStore::Service> services;
    for (const OrderedJson &entry : answer) {
        const OrderedJson *id = CloudValue::member(entry, "id");
        const OrderedJson *name = CloudValue::member(entry, "name");
        const OrderedJson *products = CloudValue::member(entry, "products");
        // The id has to be a JSON integer, so "5" and 5.0 are both refused rather than converted.
        if (!id || !id->is_number_integer())
            return Error { QStringLiteral("delivery service without a whole-number id") };
        if (!name || !name->is_string())
            return Error { QStringLiteral("delivery service without a name") };
        if (!products || !products->is_array())
            return Error { QStringLiteral("delivery service without a products list") };
        DeliveryServiceStore::Service service;
        service.id = id->get<qint64>();
        service.name = QString::fromStdString(name->get<std::string>());
        for (const OrderedJson &product : *products) {
            DeliveryServiceStore::Price price;
            // The sync id takes precedence; the product_id, read as text, is used only when the
            // entry has no product_sync_id.
            price.productId = CloudValue::member(product, "product_sync_id")
                ? CloudValue::raw(product, "product_sync_id")
                : CloudValue::text(product, "product_id");
            price.priceType = CloudValue::raw(product, "price_type");
            price.priceValue = CloudValue::raw(product, "price_value");
            price.finalPrice = CloudValue::raw(product, "final_price");
            service.prices.append(price);
        }
        services.append(std::move(service));
    }
    return services;
}

} // namespace

// Replaces the stored delivery services in one call once the full answer has been converted. A
// failed request or a malformed answer returns without calling the store, leaving the previous
// services in place.
QCoro::Task<void> CloudOutletSettingsApi::syncDeliveryServices()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/delivery-services"));
    if (response.statusCode != 200) {
        // An answer with another status ends the method without a log line; only a request that
        // got no answer is logged.
        if (!response.hasResponse())
            QIV_DEBUG("API") << "syncDeliveryServices error: " + response.error;
        co_return;
    }
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    // A parse error is carried over into the services result, and a failed write below overwrites
    // it with its own error. One branch at the end can then report all three kinds of failure.
    Result<QList<DeliveryServiceStore::Service>> services
        = parsed ? deliveryServicesOf(*parsed) : Result<QList<DeliveryServiceStore::Service>>(parsed.error());
    if (services) {
        if (Result<void> written = m_deliveryServices.replaceAll(*services); !written)
            services = written.error();
    }
    if (!services) {
        QIV_DEBUG("API") << "syncDeliveryServices error: " + services.errorMessage();
        co_return;
    }
    QIV_DEBUG("API") << QStringLiteral("syncDeliveryServices OK | %1 layanan").arg(services->size());
}
