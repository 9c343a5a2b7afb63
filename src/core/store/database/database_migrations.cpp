#include "store/database/database_migrations.h"

#include "store/database/database_schema.h"
#include "store/sales/refund_entry_notes.h"
#include "store/sales/sale_takings.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sync/loaded_outlet_store.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <initializer_list>
#include <utility>

// Statements fall in two kinds. Column additions, index creations and the
// repair updates are "guarded": on a new file most of them meet a column
// that already exists, and a failure there must not stop the step. Every
// other statement is unguarded and its failure abandons the whole upgrade,
// so a half-converted file is never committed.

namespace {

using sql::Database;

#define QIV_TRY(expr)                                                                                                  \
    do {                                                                                                               \
        if (auto qivResult_ = (expr); !qivResult_)                                                                     \
            return qivResult_;                                                                                         \
    } while (false)

void guarded(Database &db, const QByteArray &statement)
{
    (void)db.execScript(statement);
}

Result<void> unguarded(Database &db, const QByteArray &statement)
{
    auto result = db.execScript(statement);
    if (!result)
        QIV_WARN("DB") << "Schema step failed:" << result.errorMessage();
    return result;
}

Result<void> createTable(Database &db, const char *table)
{
    return unguarded(db, DatabaseSchema::createTable(table));
}

void addColumns(Database &db, const char *table, std::initializer_list<const char *> columns)
{
    for (const char *column : columns)
        guarded(db, QByteArray("ALTER TABLE ") + table + " ADD COLUMN " + column);
}

void createIndex(Database &db, const char *index, const char *table, const char *column)
{
    guarded(db, QByteArray("CREATE INDEX IF NOT EXISTS ") + index + " ON " + table + " (" + column + ")");
}

// The settings row a new file starts with; the receipt footer greets the
// guest until the outlet's own settings are downloaded.
Result<void> insertInitialOutletSettings(Database &db)
{
    sql::Statement insert = db.prepare(
        "INSERT OR IGNORE INTO outlet_settings (id, namaOutlet, alamat, telepon, footer, logoPath, tenantId, "
        "outletId, updatedAt) VALUES ('default', '', '', '', ?, NULL, 'TNT-001', ?, ?)");
    insert.bindAll(QStringLiteral("Terima kasih atas kunjungan Anda!"),
        QString::fromLatin1(LoadedOutletStore::kNewFileOutletId), IsoTime::nowLocalIso());
    auto result = insert.exec();
    if (!result)
        QIV_WARN("DB") << "Schema step failed:" << result.errorMessage();
    return result;
}

Result<void> step2(Database &db)
{
    return createTable(db, "transactions");
}

Result<void> step3(Database &db)
{
    QIV_TRY(createTable(db, "products"));
    QIV_TRY(createTable(db, "raw_materials"));
    QIV_TRY(createTable(db, "extras"));
    return createTable(db, "extra_raw_materials");
}

Result<void> step4(Database &db)
{
    QIV_TRY(createTable(db, "product_raw_materials"));
    return createTable(db, "product_extras");
}

Result<void> step5(Database &db)
{
    addColumns(db, "products",
        { "sku TEXT", "description TEXT", "costPrice REAL DEFAULT 0", "trackingMode TEXT DEFAULT 'product'",
            "stock INTEGER DEFAULT 0", "outletId TEXT" });
    addColumns(db, "raw_materials", { "sku TEXT", "outletId TEXT", "isTrackingActive INTEGER DEFAULT 1" });
    QIV_TRY(createTable(db, "extra_groups"));
    addColumns(db, "extras", { "groupId TEXT" });
    return {};
}

Result<void> step6(Database &db)
{
    QIV_TRY(createTable(db, "categories"));
    addColumns(db, "products", { "photoPath TEXT" });
    return {};
}

Result<void> step7(Database &db)
{
    addColumns(db, "products", { "isAvailable INTEGER DEFAULT 1", "updatedAt TEXT" });
    addColumns(db, "raw_materials", { "updatedAt TEXT" });
    return {};
}

Result<void> step8(Database &db)
{
    QIV_TRY(createTable(db, "users"));
    return createTable(db, "product_extra_groups");
}

Result<void> step9(Database &db)
{
    QIV_TRY(createTable(db, "outlet_settings"));
    QIV_TRY(insertInitialOutletSettings(db));
    QIV_TRY(createTable(db, "attendance"));
    return createTable(db, "cash_register_entries");
}

Result<void> step10(Database &db)
{
    QIV_TRY(createTable(db, "promos"));
    return createTable(db, "stock_history");
}

Result<void> step11(Database &db)
{
    addColumns(db, "promos", { "scope TEXT NOT NULL DEFAULT 'per_transaksi'", "productId TEXT" });
    return {};
}

Result<void> step12(Database &db)
{
    addColumns(db, "transactions", { "synced INTEGER DEFAULT 0", "serverId TEXT" });
    return {};
}

constexpr std::initializer_list<const char *> kReceiptColumns
    = { "taxPercentage REAL DEFAULT 0", "serviceCharge REAL DEFAULT 0", "receiptHeader TEXT", "receiptFooter TEXT",
          "receiptNote TEXT", "wifiName TEXT", "wifiPassword TEXT" };

Result<void> step13(Database &db)
{
    QIV_TRY(createTable(db, "restaurant_tables"));
    QIV_TRY(createTable(db, "payment_methods"));
    addColumns(db, "outlet_settings", kReceiptColumns);
    addColumns(db, "attendance", { "synced INTEGER DEFAULT 0", "serverId TEXT" });
    addColumns(db, "raw_materials", { "costPrice REAL DEFAULT 0" });
    QIV_TRY(createTable(db, "delivery_services"));
    return createTable(db, "delivery_service_products");
}

Result<void> step14(Database &db)
{
    addColumns(db, "outlet_settings", kReceiptColumns);
    addColumns(db, "outlet_settings", { "logo_url TEXT", "photo_url TEXT" });
    return {};
}

Result<void> step15(Database &db)
{
    addColumns(db, "products", { "photos TEXT" });
    return {};
}

Result<void> step16(Database &db)
{
    QIV_TRY(createTable(db, "shifts"));
    addColumns(db, "outlet_settings", { "logo_url TEXT", "photo_url TEXT" });
    return {};
}

Result<void> step17(Database &db)
{
    addColumns(db, "attendance",
        { "sync_status TEXT NOT NULL DEFAULT 'pending'", "retry_count INTEGER NOT NULL DEFAULT 0", "last_retry_at TEXT",
            "sync_id TEXT" });
    addColumns(db, "transactions",
        { "sync_status TEXT NOT NULL DEFAULT 'pending'", "synced INTEGER NOT NULL DEFAULT 0",
            "retry_count INTEGER NOT NULL DEFAULT 0", "last_retry_at TEXT" });
    QIV_TRY(createTable(db, "sync_meta"));
    return createTable(db, "sync_queue_files");
}

Result<void> step18(Database &db)
{
    for (const char *table : { "cash_register_entries", "shifts" })
        addColumns(db, table,
            { "sync_status TEXT NOT NULL DEFAULT 'pending'", "sync_id TEXT", "retry_count INTEGER NOT NULL DEFAULT 0",
                "last_retry_at TEXT" });
    addColumns(db, "transactions", { "sync_id TEXT" });
    return {};
}

Result<void> step19(Database &db)
{
    addColumns(db, "transactions", { "synced INTEGER NOT NULL DEFAULT 0" });
    // Sales whose two upload markers disagree are sent again.
    return unguarded(db,
        "UPDATE transactions SET sync_status = 'pending', synced = 0, retry_count = 0, "
        "last_retry_at = NULL WHERE synced IS NULL OR (sync_status IS NOT NULL AND "
        "sync_status <> 'synced' AND synced IS NOT NULL AND synced <> 1)");
}

Result<void> step20(Database &db)
{
    addColumns(db, "outlet_settings", { "logo_url TEXT", "photo_url TEXT" });
    return {};
}

Result<void> step21(Database &db)
{
    QIV_TRY(createTable(db, "error_logs"));
    createIndex(db, "idx_error_logs_uploaded", "error_logs", "uploaded");
    createIndex(db, "idx_error_logs_created", "error_logs", "created_at");
    return {};
}

Result<void> step22(Database &db)
{
    QIV_TRY(createTable(db, "sync_event_log"));
    createIndex(db, "idx_sel_created", "sync_event_log", "created_at");
    createIndex(db, "idx_sel_table", "sync_event_log", "table_name");
    addColumns(db, "sync_meta", { "last_sync_log_time TEXT" });
    return {};
}

Result<void> step23(Database &db)
{
    addColumns(db, "sync_meta", { "last_sync_log_id INTEGER DEFAULT 0" });
    return {};
}

Result<void> step24(Database &db)
{
    addColumns(db, "raw_materials",
        { "sync_status TEXT NOT NULL DEFAULT 'pending'", "sync_id TEXT", "retry_count INTEGER NOT NULL DEFAULT 0",
            "last_retry_at TEXT" });
    // Stock items from before upload tracking came from the cloud already.
    QIV_TRY(unguarded(db,
        "UPDATE raw_materials SET sync_status = 'synced' "
        "WHERE sync_status IS NULL OR sync_status = 'pending'"));
    addColumns(
        db, "products", { "sync_status TEXT", "sync_id TEXT", "retry_count INTEGER DEFAULT 0", "last_retry_at TEXT" });
    return unguarded(db, "UPDATE products SET sync_status = 'synced', synced = 1 WHERE sync_status IS NULL");
}

Result<void> step25(Database &db)
{
    addColumns(db, "extras", { "groupId TEXT" });
    createIndex(db, "idx_products_sync_id", "products", "sync_id");
    createIndex(db, "idx_rm_sync_id", "raw_materials", "sync_id");
    // A product downloaded twice keeps its first copy; a copy with local
    // changes still waiting for upload is never thrown away.
    return unguarded(db,
        "DELETE FROM products WHERE sync_status = 'synced' AND id <> "
        "(SELECT MIN(p.id) FROM products p WHERE p.sync_id = products.sync_id)");
}

Result<void> step26(Database &db)
{
    QIV_TRY(createTable(db, "table_states"));
    QIV_TRY(createTable(db, "active_orders"));
    createIndex(db, "idx_active_orders_status", "active_orders", "status");
    createIndex(db, "idx_table_states_status", "table_states", "status");
    return {};
}

Result<void> step27(Database &db)
{
    addColumns(db, "transactions", { "device_id TEXT" });
    return {};
}

Result<void> step28(Database &db)
{
    return createTable(db, "sync_queue");
}

Result<void> step29(Database &db)
{
    QIV_TRY(createTable(db, "customers"));
    createIndex(db, "idx_customers_phone", "customers", "phone");
    addColumns(db, "transactions", { "customerId TEXT" });
    return {};
}

Result<void> step30(Database &db)
{
    addColumns(db, "transactions", { "pointsRedeemed INTEGER NOT NULL DEFAULT 0" });
    QIV_TRY(createTable(db, "point_earn_rules"));
    return createTable(db, "point_redeem_rules");
}

Result<void> step31(Database &db)
{
    addColumns(db, "promos", { "isAutomatic INTEGER NOT NULL DEFAULT 0" });
    addColumns(
        db, "transactions", { "pointsRedeemed INTEGER NOT NULL DEFAULT 0", "customerId TEXT", "device_id TEXT" });
    return {};
}

Result<void> step32(Database &db)
{
    addColumns(
        db, "payment_methods", { "mdrPercentage REAL NOT NULL DEFAULT 0", "mdrFeePercentage REAL NOT NULL DEFAULT 0" });
    addColumns(db, "outlet_settings",
        { "roundingCash INTEGER NOT NULL DEFAULT 0", "roundingNoncash INTEGER NOT NULL DEFAULT 0" });
    addColumns(db, "transactions",
        { "mdrAmount REAL NOT NULL DEFAULT 0", "mdrFeeAmount REAL NOT NULL DEFAULT 0",
            "roundingAmount REAL NOT NULL DEFAULT 0", "paymentMethodType TEXT" });
    addColumns(db, "promos", { "isAutomatic INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step33(Database &db)
{
    addColumns(db, "transactions", { "promoId TEXT", "promoName TEXT", "promoType TEXT" });
    return {};
}

Result<void> step34(Database &db)
{
    addColumns(db, "outlet_settings", { "showReceiptLogo INTEGER NOT NULL DEFAULT 1" });
    return {};
}

Result<void> step35(Database &db)
{
    addColumns(db, "customers", { "sync_id TEXT", "created_at TEXT" });
    return {};
}

Result<void> step36(Database &db)
{
    addColumns(db, "customers", { "retry_count INTEGER NOT NULL DEFAULT 0", "last_retry_at TEXT" });
    return {};
}

Result<void> step37(Database &db)
{
    QIV_TRY(createTable(db, "customer_groups"));
    addColumns(db, "customers", { "group_id TEXT" });
    return {};
}

Result<void> step38(Database &db)
{
    addColumns(db, "shifts",
        { "totalCash REAL NOT NULL DEFAULT 0", "totalNonCash REAL NOT NULL DEFAULT 0", "device_id TEXT" });
    return {};
}

Result<void> step39(Database &db)
{
    addColumns(db, "extras", { "isAvailable INTEGER NOT NULL DEFAULT 1" });
    return {};
}

Result<void> step40(Database &db)
{
    addColumns(db, "transactions", { "pointsEarned INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step42(Database &db)
{
    QIV_TRY(createTable(db, "commission_groups"));
    return createTable(db, "commission_records");
}

Result<void> step43(Database &db)
{
    addColumns(db, "commission_groups", { "is_mandatory INTEGER NOT NULL DEFAULT 0" });
    addColumns(db, "outlet_settings",
        { "allowCustomAmount INTEGER NOT NULL DEFAULT 0", "cashOutLimit REAL NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step44(Database &db)
{
    addColumns(db, "outlet_settings", { "minCashBalance REAL NOT NULL DEFAULT 0" });
    for (const char *table : { "customers", "product_extra_groups" })
        addColumns(db, table,
            { "sync_status TEXT NOT NULL DEFAULT 'pending'", "retry_count INTEGER NOT NULL DEFAULT 0",
                "last_retry_at TEXT" });
    return {};
}

Result<void> step45(Database &db)
{
    addColumns(db, "transactions", { "shiftId TEXT", "paidAt TEXT" });
    return {};
}

Result<void> step46(Database &db)
{
    addColumns(db, "order_items", { "batchNumber INTEGER", "batchCashierName TEXT" });
    return {};
}

Result<void> step47(Database &db)
{
    // Journal lines and table states that lost their parent row. NOT EXISTS
    // rather than NOT IN: a single NULL id in the parent table would make
    // NOT IN match nothing.
    guarded(db, "DELETE FROM order_items WHERE NOT EXISTS (SELECT 1 FROM orders o WHERE o.id = order_items.orderId)");
    guarded(db,
        "DELETE FROM table_states WHERE NOT EXISTS "
        "(SELECT 1 FROM restaurant_tables t WHERE t.id = table_states.table_id)");
    return {};
}

Result<void> step48(Database &db)
{
    addColumns(db, "transactions", { "parent_order_id TEXT", "is_collaborative INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step49(Database &db)
{
    addColumns(db, "products", { "isPriceNegotiable INTEGER DEFAULT 0", "maxDiscountPct REAL" });
    return {};
}

Result<void> step50(Database &db)
{
    addColumns(db, "point_earn_rules", { "points_per_earn INTEGER NOT NULL DEFAULT 1" });
    return {};
}

Result<void> step51(Database &db)
{
    addColumns(db, "point_earn_rules", { "is_multiplicative INTEGER NOT NULL DEFAULT 1" });
    return {};
}

Result<void> step52(Database &db)
{
    addColumns(db, "transactions", { "pointDiscountAmount REAL NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step53(Database &db)
{
    addColumns(db, "order_items", { "batchCreatedAt TEXT" });
    return {};
}

Result<void> step54(Database &db)
{
    addColumns(db, "point_redeem_rules",
        { "product_ids TEXT", "cashier_choice INTEGER NOT NULL DEFAULT 1", "max_free_qty INTEGER NOT NULL DEFAULT 1" });
    return {};
}

Result<void> step55(Database &db)
{
    addColumns(db, "transactions", { "tableId TEXT" });
    return {};
}

Result<void> step56(Database &db)
{
    addColumns(db, "restaurant_tables",
        { "zone TEXT", "zone_id TEXT", "layout_data TEXT", "shape TEXT", "pos_x INTEGER", "pos_y INTEGER",
            "width INTEGER", "height INTEGER" });
    return {};
}

Result<void> step57(Database &db)
{
    addColumns(db, "customers", { "birth_date TEXT", "address TEXT" });
    return {};
}

Result<void> step58(Database &db)
{
    QIV_TRY(createTable(db, "customer_notes"));
    createIndex(db, "idx_customer_notes_customer", "customer_notes", "customerId");
    return {};
}

void retryFailedCustomers(Database &db)
{
    guarded(db,
        "UPDATE customers SET sync_status = 'pending', retry_count = 0, last_retry_at = NULL "
        "WHERE sync_status = 'failed'");
}

Result<void> step59(Database &db)
{
    retryFailedCustomers(db);
    guarded(db, "UPDATE customer_notes SET sync_status = 'pending', retry_count = 0 WHERE sync_status = 'failed'");
    return {};
}

Result<void> step60(Database &db)
{
    // Group ids from the cloud were stored bare; they now carry the "srv_"
    // prefix that tells them apart from groups made on this device ("cg_").
    guarded(db,
        "UPDATE customers SET group_id = 'srv_' || group_id WHERE group_id IS NOT NULL "
        "AND group_id NOT LIKE 'srv_%' AND group_id NOT LIKE 'cg_%'");
    return {};
}

Result<void> resendCustomerNotes(Database &db)
{
    // Every note is sent again, except one deleted here whose deletion has
    // not reached the cloud: sending it as "pending" would bring the deleted
    // note back instead of deleting it.
    guarded(db,
        "UPDATE customer_notes SET sync_status = 'pending', retry_count = 0 "
        "WHERE sync_status IS NULL OR sync_status <> 'pending_delete'");
    guarded(db, "UPDATE customer_notes SET retry_count = 0 WHERE sync_status = 'pending_delete'");
    return {};
}

Result<void> step63(Database &db)
{
    retryFailedCustomers(db);
    return {};
}

Result<void> step64(Database &db)
{
    addColumns(db, "products", { "sortOrder INTEGER DEFAULT 0", "requiresLabel INTEGER DEFAULT 0" });
    return {};
}

Result<void> step65(Database &db)
{
    addColumns(db, "attendance", { "outletId TEXT" });
    addColumns(db, "outlet_settings", { "voidApprovalEnabled INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step66(Database &db)
{
    return createTable(db, "pending_order_completions");
}

Result<void> step67(Database &db)
{
    addColumns(db, "active_orders", { "voidApprovalPending INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step68(Database &db)
{
    addColumns(db, "outlet_settings",
        { "showCashierTotals INTEGER NOT NULL DEFAULT 1", "enableClosingCashCount INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step69(Database &db)
{
    addColumns(db, "transactions", { "discountPercent REAL" });
    addColumns(db, "outlet_settings", { "showItemCommission INTEGER NOT NULL DEFAULT 1" });
    return {};
}

Result<void> step70(Database &db)
{
    addColumns(db, "active_orders", { "splitPaymentPending INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step71(Database &db)
{
    // Role overrides are optional: without the table every role keeps its
    // built-in rights, so a failure here must not block the till.
    guarded(db, DatabaseSchema::createTable("role_permissions"));
    return {};
}

Result<void> step72(Database &db)
{
    addColumns(db, "extras", { "stockMode TEXT NOT NULL DEFAULT 'none'" });
    return createTable(db, "extra_raw_materials");
}

Result<void> step73(Database &db)
{
    addColumns(db, "commission_records", { "status TEXT NOT NULL DEFAULT 'active'" });
    return {};
}

Result<void> step74(Database &db)
{
    addColumns(db, "outlet_settings", { "showBillDisclaimer INTEGER NOT NULL DEFAULT 1" });
    return {};
}

Result<void> step75(Database &db)
{
    QIV_TRY(createTable(db, "p2p_sync_events"));
    QIV_TRY(createTable(db, "p2p_peers"));
    return createTable(db, "p2p_local_state");
}

Result<void> step76(Database &db)
{
    addColumns(db, "outlet_settings", { "p2pSyncMode TEXT NOT NULL DEFAULT 'off'" });
    return {};
}

Result<void> step77(Database &db)
{
    addColumns(db, "products", { "isPackage INTEGER NOT NULL DEFAULT 0" });
    return createTable(db, "product_package_items");
}

Result<void> step78(Database &db)
{
    addColumns(db, "products", { "discountAsPromoCost INTEGER NOT NULL DEFAULT 0" });
    return {};
}

Result<void> step79(Database &db)
{
    addColumns(db, "products",
        { "isBilling INTEGER NOT NULL DEFAULT 0", "hourlyRate REAL", "defaultDurationMinutes INTEGER" });
    return createTable(db, "billing_units");
}

Result<void> step80(Database &db)
{
    QIV_TRY(createTable(db, "billing_sessions"));
    return createTable(db, "billing_session_extensions");
}

Result<void> step81(Database &db)
{
    return createTable(db, "billing_tv_pairings");
}

// Points promised for a free product stay with the held order until it is paid.
Result<void> step82(Database &db)
{
    addColumns(db, "transactions", { "pendingFreeProductPoints INTEGER NOT NULL DEFAULT 0" });
    return {};
}

// The cloud's last answer to a record it refused: such a row is kept aside
// in a file before a wipe instead of blocking it, while a row the cloud never
// answered still blocks. NULL while no refusal is on record.
Result<void> step84(Database &db)
{
    for (const char *table :
        { "attendance", "transactions", "shifts", "cash_register_entries", "raw_materials", "products", "customers" })
        addColumns(db, table, { "sync_answer TEXT" });
    return {};
}

// Why a print job failed, so a restart still knows which jobs only waited
// for their printer to come back.
Result<void> step85(Database &db)
{
    addColumns(db, "print_queue", { "failReason TEXT" });
    return {};
}

// A bill paid in parts is refunded whole, so a refund looks up the sale
// paying each part's rest. Reading the lines of every stored sale for that
// took seconds on a till holding months of sales. Each sale's rest lines are
// kept beside it instead, by the sale's own triggers, so that every writer
// (the till, the history pull, a peer's change, a replaced row) keeps them
// right without knowing of them.
//
// A line is read exactly as that reading did, so the same sale is found:
// items that are not valid JSON have no lines, a line written as JSON text
// is read as the object it holds, and the product id is compared as stored.
// Only an object or text line can have a product id; the type is asked
// first so that the usual object line is parsed once.
QByteArray restLinesOf(const QByteArray &sale, const QByteArray &sales)
{
    const QByteArray prefix(SaleTakings::kRemainderPrefix.data(), SaleTakings::kRemainderPrefix.size());
    const QByteArray productId = "CASE line.type WHEN 'object' THEN json_extract(line.value, '$.productId') "
                                 "WHEN 'text' THEN json_extract(CASE WHEN json_valid(line.value) THEN line.value END, "
                                 "'$.productId') END";
    const QByteArray lines
        = sales + "json_each(CASE WHEN json_valid(" + sale + ".items) THEN " + sale + ".items ELSE '[]' END) AS line";
    return "INSERT OR IGNORE INTO transaction_rest_lines (transactionId, restOfId) SELECT DISTINCT transactionId, "
           "substr(productId, "
        + QByteArray::number(prefix.size() + 1) + ") FROM (SELECT " + sale + ".id AS transactionId, " + productId
        + " AS productId FROM " + lines + ") WHERE substr(productId, 1, " + QByteArray::number(prefix.size()) + ") = '"
        + prefix + "'";
}

QByteArray restLinesTrigger(const char *name, const char *event, const char *oldRow)
{
    return QByteArray("CREATE TRIGGER IF NOT EXISTS ") + name + " AFTER " + event + " ON transactions BEGIN "
        + "DELETE FROM transaction_rest_lines WHERE transactionId = " + oldRow + ".id; " + restLinesOf("NEW", {})
        + "; END";
}

Result<void> step86(Database &db)
{
    QIV_TRY(createTable(db, "transaction_rest_lines"));
    QIV_TRY(unguarded(
        db, "CREATE INDEX IF NOT EXISTS idx_transaction_rest_lines_rest_of ON transaction_rest_lines (restOfId)"));
    // A partial file of a much older release may keep no sales, or sales
    // without lines: it has no rest lines to keep.
    sql::Statement lines = db.prepare("SELECT 1 FROM pragma_table_info('transactions') WHERE name = 'items'");
    const sql::Step found = lines.step();
    if (found == sql::Step::Error)
        return Result<void>::failure(lines.errorText());
    lines.reset();
    if (found == sql::Step::Done)
        return {};
    // A replaced row (INSERT OR REPLACE) fires no delete trigger: the insert
    // clears what its id kept first.
    QIV_TRY(unguarded(db, restLinesTrigger("transactions_rest_lines_insert", "INSERT", "NEW")));
    QIV_TRY(unguarded(db, restLinesTrigger("transactions_rest_lines_update", "UPDATE OF id, items", "OLD")));
    QIV_TRY(unguarded(db,
        "CREATE TRIGGER IF NOT EXISTS transactions_rest_lines_delete AFTER DELETE ON transactions BEGIN "
        "DELETE FROM transaction_rest_lines WHERE transactionId = OLD.id; END"));
    return unguarded(db, restLinesOf("sale", "transactions AS sale, "));
}

// Refund entries of an older release name their sale only in their notes;
// the reports net a refund from the sale its entry names. Of two sales with
// the same number the refund is the later one paid before it.
Result<void> nameTheSalesOfOldRefunds(Database &db)
{
    sql::Statement entries = db.prepare("SELECT id, type, notes, createdAt FROM cash_register_entries "
                                        "WHERE sale_id IS NULL AND type IN ('refund', 'out')");
    QList<std::pair<QString, QString>> named;
    sql::Step step = entries.step();
    for (; step == sql::Step::Row; step = entries.step()) {
        const Result<std::optional<QString>> sale = RefundEntryNotes::saleNamed(
            db, entries.text(1), entries.optText(2).value_or(QString()), entries.optText(3).value_or(QString()));
        if (!sale)
            return sale.error();
        if (*sale)
            named.append({ entries.text(0), **sale });
    }
    if (step == sql::Step::Error)
        return Result<void>::failure(entries.errorText());
    entries.reset();
    sql::Statement name = db.prepare("UPDATE cash_register_entries SET sale_id = ? WHERE id = ?");
    for (const auto &[entryId, saleId] : std::as_const(named)) {
        name.reset();
        if (auto done = name.bindAll(saleId, entryId).exec(); !done)
            return done;
    }
    return {};
}

// A till counts only the drawer entries that carry its id; those an older
// release wrote here carry none, so a shift open across the upgrade would
// lose them. Entries this till wrote keep their own id as their sync id;
// entries pulled from the cloud have none (and their id may be "srv_").
Result<void> stampTheEntriesOfThisTill(Database &db, const QString &thisDevice)
{
    return db
        .prepare("UPDATE cash_register_entries SET device_id = ? WHERE device_id IS NULL AND sync_id = id "
                 "AND substr(id, 1, 4) <> 'srv_'")
        .bindAll(thisDevice)
        .exec();
}

bool hasColumn(Database &db, const char *table, const char *column)
{
    sql::Statement found = db.prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    found.bindAll(QString::fromLatin1(table), QString::fromLatin1(column));
    return found.step() == sql::Step::Row;
}

// The refunds and drawer entries written before their entries named the
// sale and the till: without both, an old partial refund is no longer taken
// off its sale and an open shift's drawer misses its earlier entries. The
// columns come first: the ensure step that also adds them runs after the
// numbered ones. The repairs are guarded: a file they cannot mend still
// opens, with the figures it had. A partial file of a much older release
// may keep no drawer entries or sales to mend.
Result<void> step87(Database &db, const DatabaseMigrations::DeviceId &thisDevice)
{
    addColumns(db, "cash_register_entries", { "device_id TEXT", "sale_id TEXT", "refund_items TEXT" });
    if (!hasColumn(db, "cash_register_entries", "sync_id"))
        return {};
    if (hasColumn(db, "transactions", "orderNumber")) {
        if (auto named = nameTheSalesOfOldRefunds(db); !named)
            QIV_WARN("DB") << "Old refund entries not given their sale:" << named.errorMessage();
    }
    const QString device = thisDevice ? thisDevice() : QString();
    if (device.isEmpty())
        return {};
    if (auto stamped = stampTheEntriesOfThisTill(db, device); !stamped)
        QIV_WARN("DB") << "Old drawer entries not given this till's id:" << stamped.errorMessage();
    return {};
}

// The pulls and pushes find a row by its key: a sale or a drawer entry by
// its sync id or id (a till keys its own rows by their sync id, and the
// cloud sends them back under it), a refunded sale by the refund's number
// its entries name, and the refund entries already given to a sale by that
// sale. A till keeps months of both; without these each lookup reads every
// row, once per pulled sale or entry.
Result<void> step88(Database &db)
{
    createIndex(db, "idx_transactions_sync_id", "transactions", "sync_id");
    createIndex(db, "idx_transactions_order_number", "transactions", "orderNumber");
    createIndex(db, "idx_cash_entries_sync_id", "cash_register_entries", "sync_id");
    createIndex(db, "idx_cash_entries_sale", "cash_register_entries", "sale_id");
    return {};
}

// The indexes of the rows each table still has to send (DatabaseSchema).
Result<void> step89(Database &db)
{
    for (const QByteArray &index : DatabaseSchema::unsentRowIndexes())
        guarded(db, index);
    return {};
}

using StepFunction = Result<void> (*)(Database &);
using TillStepFunction = Result<void> (*)(Database &, const DatabaseMigrations::DeviceId &);

// A step runs on the file alone, or also needs to know the till.
struct NumberedStep
{
    int number;
    StepFunction run;
    TillStepFunction runOnTill = nullptr;
};

// Steps 40 and 41, 61 and 62 repeat the same statements: files that ran
// the first of a pair still get the second once, and it changes nothing.
constexpr NumberedStep kSteps[] = {
    { 2, step2 },
    { 3, step3 },
    { 4, step4 },
    { 5, step5 },
    { 6, step6 },
    { 7, step7 },
    { 8, step8 },
    { 9, step9 },
    { 10, step10 },
    { 11, step11 },
    { 12, step12 },
    { 13, step13 },
    { 14, step14 },
    { 15, step15 },
    { 16, step16 },
    { 17, step17 },
    { 18, step18 },
    { 19, step19 },
    { 20, step20 },
    { 21, step21 },
    { 22, step22 },
    { 23, step23 },
    { 24, step24 },
    { 25, step25 },
    { 26, step26 },
    { 27, step27 },
    { 28, step28 },
    { 29, step29 },
    { 30, step30 },
    { 31, step31 },
    { 32, step32 },
    { 33, step33 },
    { 34, step34 },
    { 35, step35 },
    { 36, step36 },
    { 37, step37 },
    { 38, step38 },
    { 39, step39 },
    { 40, step40 },
    { 41, step40 },
    { 42, step42 },
    { 43, step43 },
    { 44, step44 },
    { 45, step45 },
    { 46, step46 },
    { 47, step47 },
    { 48, step48 },
    { 49, step49 },
    { 50, step50 },
    { 51, step51 },
    { 52, step52 },
    { 53, step53 },
    { 54, step54 },
    { 55, step55 },
    { 56, step56 },
    { 57, step57 },
    { 58, step58 },
    { 59, step59 },
    { 60, step60 },
    { 61, resendCustomerNotes },
    { 62, resendCustomerNotes },
    { 63, step63 },
    { 64, step64 },
    { 65, step65 },
    { 66, step66 },
    { 67, step67 },
    { 68, step68 },
    { 69, step69 },
    { 70, step70 },
    { 71, step71 },
    { 72, step72 },
    { 73, step73 },
    { 74, step74 },
    { 75, step75 },
    { 76, step76 },
    { 77, step77 },
    { 78, step78 },
    { 79, step79 },
    { 80, step80 },
    { 81, step81 },
    { 82, step82 },
    { 84, step84 },
    { 85, step85 },
    { 86, step86 },
    { 87, nullptr, step87 },
    { 88, step88 },
    { 89, step89 },
};

// Steps are numbered as they are planned; a number may stay free for a while,
// but the list ascends and its last step is the current version.
constexpr bool stepsAscendToCurrent()
{
    for (size_t i = 1; i < std::size(kSteps); ++i) {
        if (kSteps[i].number <= kSteps[i - 1].number)
            return false;
    }
    return kSteps[std::size(kSteps) - 1].number == DatabaseMigrations::kCurrentVersion;
}
static_assert(stepsAscendToCurrent(), "steps ascend to the current version");

Result<void> runStep(Database &db, const NumberedStep &step, const DatabaseMigrations::DeviceId &thisDevice = {})
{
    auto result = step.run ? step.run(db) : step.runOnTill(db, thisDevice);
    if (!result)
        QIV_WARN("DB") << "Upgrade step" << step.number << "failed:" << result.errorMessage();
    return result;
}

} // namespace

Result<void> DatabaseMigrations::createFresh(Database &db)
{
    // The journal and print queue predate every numbered step; they are
    // created plainly, so an unexpected leftover table stops the create.
    for (const char *table : { "orders", "order_items", "order_revision_logs", "print_queue" })
        QIV_TRY(unguarded(db, DatabaseSchema::createTable(table, false)));
    QIV_TRY(createTable(db, "sync_queue"));
    QIV_TRY(createTable(db, "pending_order_completions"));

    for (const NumberedStep &step : kSteps) {
        // Step 72's column and table are already part of step 3 here.
        if (step.number == 72)
            continue;
        QIV_TRY(runStep(db, step));
    }
    return {};
}

Result<void> DatabaseMigrations::upgrade(Database &db, int fromVersion, const DeviceId &thisDevice)
{
    for (const NumberedStep &step : kSteps) {
        if (fromVersion < step.number)
            QIV_TRY(runStep(db, step, thisDevice));
    }
    return {};
}

#undef QIV_TRY
