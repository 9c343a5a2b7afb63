/*
 * Fetches the outlet's configuration from the cloud and replaces the till's copy of it: the
 * settings row, payment methods, restaurant tables and role permissions. The answer is first
 * converted in full to plain column values held in one struct, so a rejected answer never reaches
 * the database. Absent settings columns are then added, the logo is reused or downloaded, and the
 * writes run in a single transaction, with the permissions in a nested savepoint. OutletInfo and
 * RolePermissions are reloaded only after the commit, so they run against the new rows.
 */
#include "services/sync/api_sync_service.h"

#include "services/permissions/role_permissions.h"
#include "services/settings/outlet_info.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <cmath>

// Stops a write sequence at its first failed statement.
#define WRITE_OR_RETURN(expr)                                                                                          \
    do {                                                                                                               \
        Result<void> step_ = (expr);                                                                                   \
        if (!step_)                                                                                                    \
            return step_;                                                                                              \
    } while (false)

namespace {

using Columns = QList<QPair<QByteArray, QVariant>>;

// Columns that older files may lack; added before the row is written so a
// till upgraded in the field still takes every setting.
struct ColumnDefinition
{
    // Both members go straight into the text of an ALTER TABLE statement, where names and types
    // cannot be bound as parameters, so they must stay literals from this source and never carry
    // downloaded text.
    const char *name;
    const char *definition;
};

// SQLite adds a NOT NULL column to an existing table only when it has a non-null default, so each
// such entry needs one. If the settings row names a column that is neither in the table already
// nor listed here, its UPDATE fails and the whole download is rolled back; a new setting on an
// older file therefore needs an entry here as well as in convertAnswer.
const ColumnDefinition kSettingsColumns[] = {
    { "taxPercentage", "REAL DEFAULT 0" },
    { "serviceCharge", "REAL DEFAULT 0" },
    { "allowCustomAmount", "INTEGER NOT NULL DEFAULT 0" },
    { "cashOutLimit", "REAL NOT NULL DEFAULT 0" },
    { "closingHour", "INTEGER NOT NULL DEFAULT 0" },
    { "roundingCash", "INTEGER NOT NULL DEFAULT 0" },
    { "roundingNoncash", "INTEGER NOT NULL DEFAULT 0" },
    { "receiptHeader", "TEXT" },
    { "receiptFooter", "TEXT" },
    { "receiptNote", "TEXT" },
    { "wifiName", "TEXT" },
    { "wifiPassword", "TEXT" },
    { "showReceiptLogo", "INTEGER NOT NULL DEFAULT 1" },
    { "showReceiptHeader", "INTEGER NOT NULL DEFAULT 1" },
    { "showReceiptFooter", "INTEGER NOT NULL DEFAULT 1" },
    { "showReceiptNote", "INTEGER NOT NULL DEFAULT 1" },
    { "logo_url", "TEXT" },
    { "photo_url", "TEXT" },
    { "taxName", "TEXT DEFAULT 'Pajak'" },
    { "taxMode", "TEXT DEFAULT 'before_discount'" },
    { "taxOrderTypes", "TEXT" },
    { "showReceiptTxinfo", "INTEGER NOT NULL DEFAULT 1" },
    { "showOutletNameSrv", "INTEGER NOT NULL DEFAULT 1" },
    { "showOutletAddressSrv", "INTEGER NOT NULL DEFAULT 1" },
    { "showOutletPhoneSrv", "INTEGER NOT NULL DEFAULT 1" },
    { "showTxOrderNumber", "INTEGER NOT NULL DEFAULT 1" },
    { "showTxDatetime", "INTEGER NOT NULL DEFAULT 1" },
    { "showTxCashier", "INTEGER NOT NULL DEFAULT 1" },
    { "showTxTable", "INTEGER NOT NULL DEFAULT 1" },
    { "showTxCustomer", "INTEGER NOT NULL DEFAULT 1" },
    { "showTxOrderType", "INTEGER NOT NULL DEFAULT 1" },
    { "productSortEnabled", "INTEGER NOT NULL DEFAULT 0" },
    { "enableBillingModule", "INTEGER NOT NULL DEFAULT 0" },
    { "autoPrintStockOnCloseShift", "INTEGER NOT NULL DEFAULT 0" },
};

// Empty, but not null: the columns it fills refuse NULL.
const QString kEmptyText = QStringLiteral("");

// Looks a key up without throwing: a missing key, or an object that is not one, reads as JSON
// null, so callers handle "absent" and "null" in one branch. The reference points into the object
// passed in, which must outlive it.
const OrderedJson &field(const OrderedJson &object, const char *key)
{
    // Static because a reference to it is returned; a local null would be destroyed before the
    // caller could read it.
    static const OrderedJson kNull;
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

// Turns a scalar into bare text: the string "A1" stays A1 without quotes, and the number 42
// becomes 42. Null has no special case and would come out as its JSON text, so callers test for
// null before they get here.
QString asText(const OrderedJson &value)
{
    if (value.is_string())
        return JsonUtil::fromStd(value.get<std::string>());
    // Tested before the signed case because the JSON library also reports unsigned numbers as
    // integers; a value above the signed 64-bit maximum would otherwise turn negative.
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    // What remains, such as fractions, booleans, lists and objects, is kept as its JSON text.
    return JsonUtil::dumpString(value);
}

// An invalid QVariant stands for SQL NULL throughout these conversions, so a missing value stays
// distinct from empty text.
QVariant textOrNull(const OrderedJson &value)
{
    return value.is_null() ? QVariant() : QVariant(asText(value));
}

// A value stored as the cloud sent it: text as text, numbers as numbers.
QVariant unchanged(const OrderedJson &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return JsonUtil::fromStd(value.get<std::string>());
    // SQLite has no boolean type of its own, so true and false are stored as 1 and 0.
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return QVariant::fromValue(ApiSyncService::toInt(value));
    if (value.is_number_float())
        return value.get<double>();
    // Only lists and objects get this far; they are stored as their JSON text.
    return JsonUtil::dumpString(value);
}

// Compares as double, so 1 and 1.0 both match the number 1. The text "1" does not match, because a
// string is not a number here.
bool isNumber(const OrderedJson &value, double number)
{
    return value.is_number() && value.get<double>() == number;
}

// Receipt parts the cloud must switch on explicitly.
int onWhenTrueOr1(const OrderedJson &value)
{
    // Gives 1 for true, 1 and 1.0, and 0 for everything else, including a missing key, 2 and the
    // text "1". Use it for switches whose absence means off.
    return (value.is_boolean() && value.get<bool>()) || isNumber(value, 1) ? 1 : 0;
}

// Receipt parts that stay on unless the cloud switches them off.
int offWhenFalseOr0(const OrderedJson &value)
{
    // The mirror image of onWhenTrueOr1: only false, 0 and 0.0 give 0. A missing key, null or the
    // text "0" gives 1, so a field the cloud does not send leaves that part visible.
    return (value.is_boolean() && !value.get<bool>()) || isNumber(value, 0) ? 0 : 1;
}

// Stricter than onWhenTrueOr1, since even the number 1 gives 0. It is used for permissions, where
// anything but a plain true must deny the right.
int onlyWhenTrue(const OrderedJson &value)
{
    return value.is_boolean() && value.get<bool>() ? 1 : 0;
}

// Unlike asText, this refuses to convert: a number or a list under the key is an error, and
// convertAnswer then rejects the whole answer. A missing key counts as null.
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
    // With "Pajak" as fallback, null and "   " both give Pajak, while " PPN " is returned with its
    // spaces, because trimming is only part of the test. A value of the wrong type has already
    // failed above and is not replaced by the fallback.
    if (text->isNull() || text->toString().trimmed().isEmpty())
        return QVariant(fallback);
    return text;
}

// Null or a missing key gives SQL NULL and 12 gives 12, but 12.5 or the text "12" fails. The
// failure message speaks of a table, so a use for other records would need different wording.
Result<QVariant> optionalInteger(const OrderedJson &object, const char *key)
{
    const OrderedJson &value = field(object, key);
    if (value.is_null())
        return QVariant();
    if (value.is_number_integer())
        return QVariant::fromValue(ApiSyncService::toInt(value));
    return Result<QVariant>::failure(QStringLiteral("table %1 is neither an integer nor null").arg(QLatin1String(key)));
}

// Returns a pointer into the answer, not a copy, so the answer must stay alive while the list is
// read. A missing or null list counts as empty, which later clears the rows it stands for.
Result<const OrderedJson *> listOf(const OrderedJson &answer, const char *key)
{
    // Static so that the pointer returned for a missing list stays valid after the call.
    static const OrderedJson kEmpty = OrderedJson::array();
    const OrderedJson &value = field(answer, key);
    if (value.is_null())
        return &kEmpty;
    if (!value.is_array())
        return Result<const OrderedJson *>::failure(QStringLiteral("%1 is not a list").arg(QLatin1String(key)));
    // Checked up front so the conversion loops can treat each element as an object. One bad
    // element fails the list, and with it the download.
    for (const OrderedJson &element : value) {
        if (!element.is_object())
            return Result<const OrderedJson *>::failure(
                QStringLiteral("%1 holds an element that is not an object").arg(QLatin1String(key)));
    }
    return &value;
}

// Everything to write, converted before the first write so that a bad value
// anywhere in the answer leaves the till's configuration untouched.
struct OutletDownload
{
    // Column names paired with values. The names become SQL text and only the values are bound, so
    // names must be literals. The order is free, because writeSettingsRow builds both lists in one
    // pass.
    Columns settings;
    // Set only for a non-empty URL; without it no logo is fetched and the stored logo path is
    // cleared.
    std::optional<QString> logoUrl;
    // In these row lists the position of a value decides its column: each row must hold its values
    // in the order and number of the placeholders in the matching INSERT.
    QList<QVariantList> paymentMethods;
    QList<QVariantList> tables;
    // The ids of the rows in `tables`, kept as a set so writeTables can quickly tell which local
    // tables the cloud no longer has.
    QSet<QString> tableIds;
    QList<QVariantList> roles;
};

// Checks and converts the whole answer without touching the database. The first value of a wrong
// type ends it with an error, while records without an id or role are merely skipped. The result
// holds its own copies, so it does not depend on the answer afterwards.
Result<OutletDownload> convertAnswer(const OrderedJson &answer)
{
    const OrderedJson &outlet = field(answer, "outlet");
    // An empty outlet object is refused too: each missing field would otherwise take its default
    // and overwrite the till's settings with blanks and zeros.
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
    // The four text fields are checked together before any of them is dereferenced below; a failed
    // Result holds no value to read.
    for (const Result<QVariant> *checked : { &taxName, &taxMode, &logoUrl, &p2pMode }) {
        if (!*checked)
            return Result<OutletDownload>::failure(checked->errorMessage());
    }
    const QVariant peerSyncMode = p2pMode->isNull() ? QVariant(QStringLiteral("off")) : *p2pMode;

    QVariant taxOrderTypes;
    const OrderedJson &orderTypes = field(outlet, "tax_order_types");
    // A list is flattened to comma-separated text, so ["dine_in", "takeaway"] is stored as
    // dine_in,takeaway. Text is taken as it is, and null leaves the column NULL.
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

    auto textOrEmpty = [&outlet](const char *key) {
        const OrderedJson &value = field(outlet, key);
        return value.is_null() ? kEmptyText : asText(value);
    };

    OutletDownload download;
    // The guard concerns only the download of the image. The logo_url column below still gets the
    // value as sent, null included, so a logo removed in the cloud is removed here as well.
    if (logoUrl->isValid() && !logoUrl->toString().isEmpty())
        download.logoUrl = logoUrl->toString();
    // The choice of helper sets what a missing field means: onWhenTrueOr1 turns the part off,
    // offWhenFalseOr0 leaves it on, and `unchanged` writes NULL. Swapping helpers changes the
    // till's behaviour for answers that leave the field out. logoPath is not in this list;
    // syncOutletSettings appends it once the image is settled.
    download.settings = {
        { "namaOutlet", textOrEmpty("name") },
        { "alamat", textOrEmpty("address") },
        { "telepon", textOrEmpty("phone") },
        { "outletId", textOrNull(field(outlet, "id")) },
        { "taxPercentage", ApiSyncService::toDouble(field(outlet, "tax_percentage")) },
        { "serviceCharge", ApiSyncService::toDouble(field(outlet, "service_charge")) },
        { "taxName", *taxName },
        { "taxMode", *taxMode },
        { "taxOrderTypes", taxOrderTypes },
        { "allowCustomAmount", onWhenTrueOr1(field(outlet, "allow_custom_amount")) },
        { "voidApprovalEnabled", onWhenTrueOr1(field(outlet, "void_approval_enabled")) },
        { "cashOutLimit", ApiSyncService::toDouble(field(outlet, "cash_out_limit")) },
        { "closingHour", QVariant::fromValue(ApiSyncService::toInt(field(outlet, "closing_hour"))) },
        { "roundingCash", QVariant::fromValue(ApiSyncService::toInt(field(outlet, "rounding_cash"))) },
        { "roundingNoncash", QVariant::fromValue(ApiSyncService::toInt(field(outlet, "rounding_noncash"))) },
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
        // Without an id there is no key to store the record under, so it is dropped and the rest
        // of the list still counts.
        if (id.is_null()) {
            QIV_DEBUG("API") << "syncOutletSettings: payment method without id skipped";
            continue;
        }
        const OrderedJson &name = field(method, "name");
        const OrderedJson &type = field(method, "type");
        // Eight values in the column order of the INSERT in writeDownload. A missing type is
        // stored as cash, and a missing is_active makes the method inactive.
        download.paymentMethods.append({ asText(id), name.is_null() ? kEmptyText : asText(name),
            type.is_null() ? QStringLiteral("cash") : asText(type), unchanged(field(method, "account_name")),
            unchanged(field(method, "account_number")), onWhenTrueOr1(field(method, "is_active")),
            ApiSyncService::toDouble(field(method, "mdr_percentage")),
            ApiSyncService::toDouble(field(method, "mdr_fee_percentage")) });
    }

    for (const OrderedJson &table : **tables) {
        const OrderedJson &id = field(table, "id");
        if (id.is_null()) {
            QIV_DEBUG("API") << "syncOutletSettings: table without id skipped";
            continue;
        }
        QVariantList row;
        const OrderedJson &name = field(table, "name");
        const OrderedJson &area = field(table, "area");
        const OrderedJson &zone = field(table, "zone");
        const OrderedJson &layout = field(table, "layout_data");
        // Area and zone stand in for each other: with zone "Patio" and no area, both columns get
        // Patio, and both stay NULL only when neither is sent. The layout is kept as JSON text.
        row << asText(id) << (name.is_null() ? kEmptyText : asText(name))
            << QVariant::fromValue(ApiSyncService::toInt(field(table, "capacity")))
            << textOrNull(area.is_null() ? zone : area) << textOrNull(zone.is_null() ? area : zone)
            << textOrNull(field(table, "zone_id"))
            << (layout.is_null() ? QVariant() : QVariant(JsonUtil::dumpString(layout)))
            << textOrNull(field(table, "shape"));
        // These four values complete the row at twelve, matching the twelve placeholders in
        // writeTables. A position that is not an integer rejects the whole answer, not just this
        // table.
        for (const char *key : { "pos_x", "pos_y", "width", "height" }) {
            Result<QVariant> number = optionalInteger(table, key);
            if (!number)
                return Result<OutletDownload>::failure(number.errorMessage());
            row << *number;
        }
        // The set must hold the id exactly as it is written to the row, because writeTables
        // compares it with ids read back from the database.
        download.tableIds.insert(row.first().toString());
        download.tables.append(row);
    }

    for (const OrderedJson &entry : **roles) {
        const OrderedJson &role = field(entry, "role");
        if (role.is_null() || asText(role).isEmpty())
            continue;
        download.roles.append({ asText(role), onlyWhenTrue(field(entry, "pos_can_void")),
            onlyWhenTrue(field(entry, "pos_can_refund")), onlyWhenTrue(field(entry, "pos_can_discount")),
            onlyWhenTrue(field(entry, "pos_can_open_drawer")), onlyWhenTrue(field(entry, "pos_can_close_shift")),
            onlyWhenTrue(field(entry, "pos_can_view_reports")), onlyWhenTrue(field(entry, "can_manage_stock")) });
    }
    return download;
}

// Missing columns are added one by one; a refusal only means the column is
// there already, so none stops the download.
void addMissingSettingsColumns(sql::Database &db)
{
    QSet<QString> present;
    sql::Statement info = db.prepare("PRAGMA table_info(outlet_settings)");
    const int nameColumn = info.columnIndex(u"name");
    while (nameColumn >= 0 && info.step() == sql::Step::Row)
        present.insert(info.text(nameColumn));
    info.reset();
    for (const ColumnDefinition &column : kSettingsColumns) {
        if (present.contains(QLatin1String(column.name)))
            continue;
        const QByteArray statement
            = QByteArray("ALTER TABLE outlet_settings ADD COLUMN ") + column.name + ' ' + column.definition;
        const Result<void> added = db.prepare(statement).exec();
        if (!added)
            QIV_DEBUG("API") << QStringLiteral("syncOutletSettings: column %1 not added: %2")
                                    .arg(QLatin1String(column.name), added.errorMessage());
    }
}

// Binds the values by position and runs the statement once. SQL parameters count from 1 and the
// list from 0, so values.at(0) goes to parameter 1.
Result<void> runStatement(sql::Database &db, const QByteArray &text, const QVariantList &values)
{
    sql::Statement statement = db.prepare(text);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    return statement.exec();
}

// Gives "?, ?, ?" for a count of 3 and empty text for 0.
QByteArray placeholders(qsizetype count)
{
    QByteArray text;
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

// Updates the row with id 'default' first and inserts it only when there is none. The order
// matters: an update leaves columns outside the list alone, whereas INSERT OR REPLACE writes a
// whole new row and would reset them to their defaults.
Result<void> writeSettingsRow(sql::Database &db, const Columns &columns)
{
    QByteArray assignments;
    QByteArray names;
    QVariantList values;
    for (const auto &[name, value] : columns) {
        // Names and values grow in step, so the n-th placeholder belongs to the n-th value. For
        // columns a and b the update reads "a = ?, b = ?" and the insert "(a, b, id) VALUES (?, ?,
        // ?)".
        assignments += (assignments.isEmpty() ? "" : ", ") + name + " = ?";
        names += (names.isEmpty() ? "" : ", ") + name;
        values.append(value);
    }
    WRITE_OR_RETURN(runStatement(db, "UPDATE outlet_settings SET " + assignments + " WHERE id = 'default'", values));
    // SQLite counts a matched row as changed even when its values stay the same, so zero here
    // means that the row does not exist yet.
    if (db.changes() > 0)
        return {};
    // The id comes last in the column list of the INSERT, so its value has to be appended last
    // too.
    values.append(QStringLiteral("default"));
    return runStatement(db,
        "INSERT OR REPLACE INTO outlet_settings (" + names + ", id) VALUES (" + placeholders(values.size()) + ")",
        values);
}

// Writes the downloaded tables first and then removes the local ones that are missing from the
// download. It opens no transaction and relies on writeDownload's to undo a partial result.
Result<void> writeTables(sql::Database &db, const OutletDownload &download)
{
    for (const QVariantList &row : download.tables) {
        WRITE_OR_RETURN(runStatement(db,
            "INSERT OR REPLACE INTO restaurant_tables (id, name, capacity, area, zone, zone_id, "
            "layout_data, shape, pos_x, pos_y, width, height, status, isActive) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'available', 1)",
            row));
    }
    if (download.tableIds.isEmpty())
        return runStatement(db, "DELETE FROM restaurant_tables", {});

    sql::Statement local = db.prepare("SELECT id FROM restaurant_tables");
    // The ids are gathered first and deleted after the read has ended, so no row is removed from
    // the table while the SELECT is still stepping through it.
    QStringList gone;
    for (;;) {
        const sql::Step step = local.step();
        if (step == sql::Step::Done)
            break;
        // A read error must not pass for the end of the rows, or the cleanup would work from an
        // incomplete list.
        if (step == sql::Step::Error)
            return Result<void>::failure(local.errorText());
        const QString id = local.text(0);
        if (!download.tableIds.contains(id))
            gone.append(id);
    }
    local.reset();
    for (const QString &id : gone) {
        // The state rows go before the table they refer to, so none is left pointing at a deleted
        // table.
        WRITE_OR_RETURN(runStatement(db, "DELETE FROM table_states WHERE table_id = ?", { id }));
        WRITE_OR_RETURN(runStatement(db, "DELETE FROM restaurant_tables WHERE id = ?", { id }));
    }
    return {};
}

// Runs inside the download's transaction as a savepoint of its own: when it
// fails the previous permissions stay as they were and the rest goes on.
void writeRoles(sql::Database &db, const OutletDownload &download)
{
    // Failures are logged and not returned, since a refused permission list must not undo the
    // settings written before it.
    auto fail = [](const QString &why) { QIV_DEBUG("API") << "sync role_permissions gagal (tabel blm ada?): " + why; };
    sql::Transaction savepoint(db);
    if (!savepoint.isActive()) {
        fail(savepoint.errorText());
        return;
    }
    Result<void> written = runStatement(db, "DELETE FROM role_permissions", {});
    // The first failed insert makes `written` false and ends the loop. The commit below is then
    // skipped, which also takes back the DELETE.
    for (qsizetype i = 0; written && i < download.roles.size(); ++i) {
        written = runStatement(db,
            "INSERT OR REPLACE INTO role_permissions (role, posCanVoid, posCanRefund, "
            "posCanDiscount, posCanOpenDrawer, posCanCloseShift, posCanViewReports, "
            "canManageStock) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            download.roles.at(i));
    }
    if (written)
        written = savepoint.commit();
    if (!written)
        fail(written.errorMessage());
}

// One transaction: a till never runs with the new settings and the old
// payment methods, nor with an emptied list after a failed write.
Result<void> writeDownload(sql::Database &db, const OutletDownload &download)
{
    sql::Transaction transaction(db);
    // The early returns below leave the transaction uncommitted, which gives up everything written
    // so far; only the commit on the last line makes the download visible.
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());
    WRITE_OR_RETURN(writeSettingsRow(db, download.settings));
    // The list is emptied and refilled so that methods withdrawn in the cloud disappear. An empty
    // download therefore leaves no payment methods.
    WRITE_OR_RETURN(runStatement(db, "DELETE FROM payment_methods", {}));
    for (const QVariantList &row : download.paymentMethods) {
        WRITE_OR_RETURN(runStatement(db,
            "INSERT OR REPLACE INTO payment_methods (id, name, type, accountName, accountNumber, "
            "isActive, mdrPercentage, mdrFeePercentage) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            row));
    }
    WRITE_OR_RETURN(writeTables(db, download));
    writeRoles(db, download);
    return transaction.commit();
}

// The logo as last saved: the local image file and the URL it was fetched from. Both are empty
// when the row or the value is missing.
struct StoredLogo
{
    QString path;
    QString url;
};

// Must run before writeDownload, which overwrites both columns. A missing row is no error and
// simply leads to a fresh download of the logo.
Result<StoredLogo> readStoredLogo(sql::Database &db)
{
    sql::Statement query = db.prepare("SELECT logoPath, logo_url FROM outlet_settings WHERE id = 'default' LIMIT 1");
    const sql::Step step = query.step();
    if (step == sql::Step::Error)
        return Result<StoredLogo>::failure(query.errorText());
    StoredLogo stored;
    if (step == sql::Step::Row)
        stored = { query.optText(0).value_or(QString()), query.optText(1).value_or(QString()) };
    query.reset();
    return stored;
}

} // namespace

QCoro::Task<bool> ApiSyncService::syncOutletSettings()
{
    auto fail = [](const QString &why) {
        QIV_DEBUG("API") << "syncOutletSettings error: " + why;
        return false;
    };

    const ApiResponse response = co_await get(QStringLiteral("/outlet/settings"));
    if (!response.hasResponse())
        co_return fail(response.error);
    if (response.statusCode != 200) {
        const QString body = QString::fromUtf8(response.body);
        // Only the first 200 characters of the body are logged, so a long error page does not
        // flood the log.
        co_return fail(QStringLiteral("Exception: HTTP %1 — %2")
                           .arg(response.statusCode)
                           .arg(body.size() > 200 ? body.left(200) : body));
    }
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed)
        co_return fail(parsed.errorMessage());
    if (!parsed->is_object())
        co_return fail(QStringLiteral("answer is not a JSON object"));
    // Done before the database is opened, so an answer with a bad value changes neither the schema
    // nor the rows.
    Result<OutletDownload> converted = convertAnswer(*parsed);
    if (!converted)
        co_return fail(converted.errorMessage());
    OutletDownload download = std::move(converted).value();

    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        co_return fail(LocalDatabase::instance().lastError());
    // Runs outside the transaction of writeDownload, so the added columns remain even when a later
    // step fails.
    addMissingSettingsColumns(*db);

    Result<StoredLogo> stored = readStoredLogo(*db);
    if (!stored)
        co_return fail(stored.errorMessage());
    // Stays invalid, and so becomes NULL, when there is no logo URL or the download fails.
    QVariant logoPath;
    if (download.logoUrl) {
        // The stored file is reused only when the URL is unchanged and the file still exists; an
        // image deleted from disk is fetched again even under the same URL.
        if (*download.logoUrl == stored->url && !stored->path.isEmpty() && QFileInfo::exists(stored->path)) {
            logoPath = stored->path;
            QIV_DEBUG("API") << "Logo outlet sudah ada di lokal: " + stored->path;
        } else {
            const std::optional<QString> cached
                = co_await downloadAndCacheImage(download.logoUrl, QStringLiteral("logo"));
            // A failed image download does not fail the sync. The path is saved as NULL beside the
            // new URL, so the next run finds no stored path and tries again.
            logoPath = cached ? QVariant(*cached) : QVariant();
            QIV_DEBUG("API") << "Logo outlet didownload: " + cached.value_or(QString());
        }
    }
    // Has to happen before writeDownload, which takes its column list from these settings. It is
    // appended even when null, so that the path of a former logo is cleared.
    download.settings.append({ "logoPath", logoPath });

    // The database may have been swapped while the logo downloaded.
    db = LocalDatabase::instance().database();
    if (!db)
        co_return fail(LocalDatabase::instance().lastError());
    const Result<void> written = writeDownload(*db, download);
    if (!written)
        co_return fail(written.errorMessage());

    QIV_DEBUG("API") << QStringLiteral("syncOutletSettings OK | %1 payment, %2 meja, %3 role_permissions")
                            .arg(download.paymentMethods.size())
                            .arg(download.tables.size())
                            .arg(download.roles.size());
    co_await OutletInfo::reload();
    RolePermissions::reload();
    co_return true;
}
