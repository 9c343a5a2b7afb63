/*
 * Holds the SQL text for a SQLite file's tables and for the partial indexes over rows still to be
 * sent, and hands it out as statements without running them. Two constant arrays are the source:
 * createTable looks up one table by name, tableNames gives the names in array order, and
 * unsentRowIndexes turns each index entry into a statement. A caller can pass every name from
 * tableNames back to createTable. The index statements come after the tables, and some also need
 * columns that the table texts here do not declare, such as sync_status on shifts, so those must
 * be added first.
 */
#include "store/database/database_schema.h"

#include <cstring>

namespace {

// One table as two pieces of SQL, which createTable joins. Changing an entry only affects tables
// created afterwards; a table that already exists in a file keeps its columns until a migration
// step alters it. In the array, a table named in a REFERENCES clause stands before the tables that
// refer to it, for example orders before order_items and billing_sessions before
// billing_session_extensions; keep that when adding an entry.
struct TableDefinition
{
    // Must be unique within kTables: the lookup stops at the first match, so a second entry with
    // the same name would never be built, yet tableNames would list the name twice.
    const char *name;
    // The text between the parentheses of CREATE TABLE, with table constraints after the last
    // column, as in the two-column primary key of transaction_rest_lines. The compiler joins
    // adjacent literals with nothing between them, so each piece has to carry its own comma and
    // space. In extra_raw_materials, losing the space after unit would give unitTEXT, which SQLite
    // accepts as an untyped column of that name instead of reporting an error. The ON DELETE
    // CASCADE clauses act only while foreign key enforcement is on for the connection.
    const char *columns;
};

// Table order follows the order in which the create path builds them.
constexpr TableDefinition kTables[] = {
    { "orders",
        "id TEXT PRIMARY KEY, orderNumber TEXT NOT NULL, tableNumber TEXT, status TEXT NOT NULL, "
        "revisionNumber INTEGER NOT NULL DEFAULT 1, createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL" },
    { "order_items",
        "id TEXT PRIMARY KEY, orderId TEXT NOT NULL REFERENCES orders (id) ON DELETE CASCADE, "
        "productId TEXT NOT NULL, productName TEXT NOT NULL, kategori TEXT NOT NULL, qty REAL NOT NULL, "
        "price REAL NOT NULL, revisionNumber INTEGER NOT NULL, parentItemId TEXT, status TEXT NOT NULL, "
        "isPrinted INTEGER NOT NULL DEFAULT 0, isVoidPrinted INTEGER NOT NULL DEFAULT 0, batchNumber INTEGER, "
        "batchCashierName TEXT, batchCreatedAt TEXT" },
    { "order_revision_logs",
        "id TEXT PRIMARY KEY, orderId TEXT NOT NULL REFERENCES orders (id) ON DELETE CASCADE, "
        "revisionNumber INTEGER NOT NULL, type TEXT NOT NULL, createdAt TEXT NOT NULL" },
    { "print_queue",
        "id TEXT PRIMARY KEY, printerId TEXT NOT NULL, type TEXT NOT NULL, payload TEXT NOT NULL, "
        "retryCount INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL, createdAt TEXT NOT NULL" },
    { "sync_queue",
        "id TEXT PRIMARY KEY, type TEXT NOT NULL, payload TEXT NOT NULL, retryCount INTEGER NOT NULL DEFAULT 0, "
        "status TEXT NOT NULL DEFAULT 'pending', createdAt TEXT NOT NULL" },
    { "pending_order_completions",
        "id TEXT PRIMARY KEY, createdAt TEXT NOT NULL, retryCount INTEGER NOT NULL DEFAULT 0" },
    { "transactions",
        "id TEXT PRIMARY KEY, orderId TEXT NOT NULL, orderNumber TEXT, orderType TEXT, tableName TEXT, tableId TEXT, "
        "customerId TEXT, customerName TEXT, cashierName TEXT, items TEXT NOT NULL DEFAULT '[]', "
        "payments TEXT NOT NULL DEFAULT '[]', subtotal REAL NOT NULL DEFAULT 0, discount REAL NOT NULL DEFAULT 0, "
        "tax REAL NOT NULL DEFAULT 0, serviceCharge REAL NOT NULL DEFAULT 0, grandTotal REAL NOT NULL DEFAULT 0, "
        "status TEXT NOT NULL DEFAULT 'completed', pointsRedeemed INTEGER NOT NULL DEFAULT 0, "
        "pointsEarned INTEGER NOT NULL DEFAULT 0, pointDiscountAmount REAL NOT NULL DEFAULT 0, voidReason TEXT, "
        "voidApprovedBy TEXT, mdrAmount REAL NOT NULL DEFAULT 0, mdrFeeAmount REAL NOT NULL DEFAULT 0, "
        "roundingAmount REAL NOT NULL DEFAULT 0, paymentMethodType TEXT, promoId TEXT, promoName TEXT, "
        "promoType TEXT, discountPercent REAL, createdAt TEXT NOT NULL, shiftId TEXT, paidAt TEXT, device_id TEXT, "
        "sync_id TEXT, parent_order_id TEXT, is_collaborative INTEGER NOT NULL DEFAULT 0, "
        "sync_status TEXT NOT NULL DEFAULT 'pending', synced INTEGER NOT NULL DEFAULT 0, "
        "retry_count INTEGER NOT NULL DEFAULT 0, last_retry_at TEXT" },
    { "transaction_rest_lines",
        "transactionId TEXT NOT NULL, restOfId TEXT NOT NULL, PRIMARY KEY (transactionId, restOfId)" },
    { "products",
        "id TEXT PRIMARY KEY, categoryId TEXT NOT NULL, name TEXT NOT NULL, price REAL NOT NULL, "
        "costPrice REAL DEFAULT 0, sku TEXT, description TEXT, stock INTEGER DEFAULT 0, trackingMode TEXT DEFAULT "
        "'none', "
        "image TEXT, photoPath TEXT, photos TEXT, isRawMaterial INTEGER NOT NULL DEFAULT 0, isAvailable INTEGER "
        "DEFAULT 1, "
        "isPriceNegotiable INTEGER DEFAULT 0, maxDiscountPct REAL, sortOrder INTEGER DEFAULT 0, "
        "requiresLabel INTEGER DEFAULT 0, sync_status TEXT DEFAULT 'pending', sync_id TEXT, synced INTEGER DEFAULT 0, "
        "retry_count INTEGER DEFAULT 0, last_retry_at TEXT, createdAt TEXT NOT NULL, updatedAt TEXT" },
    { "raw_materials",
        "id TEXT PRIMARY KEY, name TEXT NOT NULL, stock REAL NOT NULL DEFAULT 0, unit TEXT NOT NULL, "
        "cost REAL NOT NULL DEFAULT 0, costPrice REAL DEFAULT 0, sku TEXT, isTrackingActive INTEGER DEFAULT 1, "
        "sync_status TEXT DEFAULT 'pending', sync_id TEXT, retry_count INTEGER DEFAULT 0, last_retry_at TEXT, "
        "createdAt TEXT NOT NULL, updatedAt TEXT" },
    { "extras",
        "id TEXT PRIMARY KEY, groupId TEXT, name TEXT NOT NULL, price REAL NOT NULL, "
        "isAvailable INTEGER NOT NULL DEFAULT 1, createdAt TEXT NOT NULL, stockMode TEXT NOT NULL DEFAULT 'none'" },
    { "extra_raw_materials",
        "id TEXT PRIMARY KEY, extraId TEXT NOT NULL, rawMaterialId TEXT NOT NULL, quantityUsed REAL NOT NULL, unit "
        "TEXT" },
    { "product_raw_materials",
        "id TEXT PRIMARY KEY, productId TEXT NOT NULL REFERENCES products (id) ON DELETE CASCADE, "
        "rawMaterialId TEXT NOT NULL REFERENCES raw_materials (id) ON DELETE CASCADE, quantityUsed REAL NOT NULL, "
        "unit TEXT NOT NULL" },
    { "product_extras",
        "id TEXT PRIMARY KEY, productId TEXT NOT NULL REFERENCES products (id) ON DELETE CASCADE, "
        "extraId TEXT NOT NULL REFERENCES extras (id) ON DELETE CASCADE, isDefault INTEGER NOT NULL DEFAULT 0" },
    { "extra_groups",
        "id TEXT PRIMARY KEY, name TEXT NOT NULL, selectionMode TEXT NOT NULL DEFAULT 'single', "
        "isRequired INTEGER NOT NULL DEFAULT 0, createdAt TEXT NOT NULL" },
    { "categories", "id TEXT PRIMARY KEY, name TEXT NOT NULL, icon TEXT, createdAt TEXT NOT NULL" },
    { "users",
        "id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT, phone TEXT, role TEXT NOT NULL, pin TEXT, nip TEXT, "
        "photoPath TEXT, photoUrl TEXT" },
    { "product_extra_groups", "id TEXT PRIMARY KEY, productId TEXT NOT NULL, extraGroupId TEXT NOT NULL" },
    { "outlet_settings",
        "id TEXT PRIMARY KEY, namaOutlet TEXT NOT NULL DEFAULT 'Nama Outlet', alamat TEXT, telepon TEXT, footer TEXT, "
        "logoPath TEXT, logo_url TEXT, photo_url TEXT, tenantId TEXT, outletId TEXT, "
        "voidApprovalEnabled INTEGER NOT NULL DEFAULT 0, showCashierTotals INTEGER NOT NULL DEFAULT 1, "
        "enableClosingCashCount INTEGER NOT NULL DEFAULT 0, updatedAt TEXT" },
    { "attendance",
        "id TEXT PRIMARY KEY, userId TEXT NOT NULL, userName TEXT NOT NULL, type TEXT NOT NULL, timestamp TEXT NOT "
        "NULL, "
        "photoPath TEXT, note TEXT, outletId TEXT" },
    { "cash_register_entries",
        "id TEXT PRIMARY KEY, type TEXT NOT NULL, amount REAL NOT NULL, notes TEXT NOT NULL, cashierName TEXT, "
        "createdAt TEXT NOT NULL" },
    { "promos",
        "id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT, type TEXT NOT NULL DEFAULT 'percent', "
        "value REAL NOT NULL DEFAULT 0, minOrder REAL DEFAULT 0, isActive INTEGER DEFAULT 1, isAutomatic INTEGER "
        "DEFAULT 0, "
        "startDate TEXT, endDate TEXT, createdAt TEXT NOT NULL" },
    { "stock_history",
        "id TEXT PRIMARY KEY, itemId TEXT NOT NULL, itemType TEXT NOT NULL, date TEXT NOT NULL, "
        "openingStock REAL NOT NULL DEFAULT 0, stockIn REAL DEFAULT 0, sold REAL DEFAULT 0, adjustment REAL DEFAULT 0, "
        "closingStock REAL NOT NULL DEFAULT 0, notes TEXT, createdAt TEXT NOT NULL" },
    { "restaurant_tables",
        "id TEXT PRIMARY KEY, name TEXT NOT NULL, capacity INTEGER NOT NULL DEFAULT 4, area TEXT, zone TEXT, zone_id "
        "TEXT, "
        "layout_data TEXT, shape TEXT, pos_x INTEGER, pos_y INTEGER, width INTEGER, height INTEGER, "
        "status TEXT NOT NULL DEFAULT 'available', isActive INTEGER NOT NULL DEFAULT 1" },
    { "payment_methods",
        "id TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL DEFAULT 'cash', accountName TEXT, "
        "accountNumber TEXT, isActive INTEGER NOT NULL DEFAULT 1" },
    { "delivery_services", "id INTEGER PRIMARY KEY, name TEXT NOT NULL, isActive INTEGER NOT NULL DEFAULT 1" },
    { "delivery_service_products",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, deliveryServiceId INTEGER NOT NULL, productId INTEGER NOT NULL, "
        "priceType TEXT NOT NULL DEFAULT 'markup_pct', priceValue REAL NOT NULL DEFAULT 0, "
        "finalPrice REAL NOT NULL DEFAULT 0" },
    { "shifts",
        "id TEXT PRIMARY KEY, cashierName TEXT NOT NULL, startTime TEXT NOT NULL, endTime TEXT NOT NULL, "
        "startingCash REAL NOT NULL DEFAULT 0, endingCash REAL NOT NULL DEFAULT 0, expectedCash REAL NOT NULL DEFAULT "
        "0, "
        "actualCash REAL NOT NULL DEFAULT 0, difference REAL NOT NULL DEFAULT 0, totalSales REAL NOT NULL DEFAULT 0, "
        "totalDiscount REAL NOT NULL DEFAULT 0, totalTransactions INTEGER NOT NULL DEFAULT 0, "
        "status TEXT NOT NULL DEFAULT 'closed', synced INTEGER NOT NULL DEFAULT 0, serverId TEXT" },
    { "sync_meta",
        "table_name TEXT PRIMARY KEY, last_synced_at TEXT NOT NULL DEFAULT '', last_sync_log_id INTEGER DEFAULT 0, "
        "last_sync_log_time TEXT" },
    { "sync_queue_files",
        "id TEXT PRIMARY KEY, related_id TEXT NOT NULL, related_type TEXT NOT NULL, file_path TEXT NOT NULL, "
        "sync_status TEXT NOT NULL DEFAULT 'pending', retry_count INTEGER NOT NULL DEFAULT 0, last_retry_at TEXT, "
        "created_at TEXT NOT NULL" },
    { "error_logs",
        "id TEXT PRIMARY KEY, error_type TEXT NOT NULL, message TEXT NOT NULL, stack_trace TEXT, context TEXT, "
        "uploaded INTEGER NOT NULL DEFAULT 0, retry_count INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL" },
    { "sync_event_log",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, sync_id TEXT UNIQUE NOT NULL, table_name TEXT NOT NULL, "
        "record_id TEXT NOT NULL, action TEXT NOT NULL, source TEXT NOT NULL, device_id TEXT, created_at TEXT NOT "
        "NULL, "
        "processed_at TEXT" },
    { "table_states",
        "table_id TEXT PRIMARY KEY, table_name TEXT, status TEXT NOT NULL DEFAULT 'available', active_order_id TEXT, "
        "claimed_by_device TEXT, claimed_by_user TEXT, order_type TEXT, customer_name TEXT, guest_count INTEGER "
        "DEFAULT 0, "
        "occupied_since TEXT, updated_at TEXT" },
    { "active_orders",
        "id TEXT PRIMARY KEY, order_number TEXT, order_type TEXT, table_id TEXT, table_name TEXT, customer_name TEXT, "
        "cashier_name TEXT, items TEXT NOT NULL DEFAULT '[]', subtotal REAL DEFAULT 0, discount REAL DEFAULT 0, "
        "tax REAL DEFAULT 0, service_charge REAL DEFAULT 0, grand_total REAL DEFAULT 0, revision_number INTEGER "
        "DEFAULT 1, "
        "device_id TEXT, status TEXT DEFAULT 'unpaid', voidApprovalPending INTEGER NOT NULL DEFAULT 0, "
        "splitPaymentPending INTEGER NOT NULL DEFAULT 0, created_at TEXT, updated_at TEXT" },
    { "customers",
        "id TEXT PRIMARY KEY, server_id INTEGER, name TEXT NOT NULL, phone TEXT, email TEXT, "
        "points INTEGER NOT NULL DEFAULT 0, total_spent REAL NOT NULL DEFAULT 0, visit_count INTEGER NOT NULL DEFAULT "
        "0, "
        "notes TEXT, sync_status TEXT NOT NULL DEFAULT 'synced', updated_at TEXT" },
    { "point_earn_rules",
        "id INTEGER PRIMARY KEY, name TEXT NOT NULL, rule_type TEXT NOT NULL DEFAULT 'per_transaction', product_id "
        "TEXT, "
        "amount_per_point REAL NOT NULL DEFAULT 1000, points_per_earn INTEGER NOT NULL DEFAULT 1, "
        "min_transaction REAL NOT NULL DEFAULT 0, points_per_item INTEGER NOT NULL DEFAULT 1, "
        "is_active INTEGER NOT NULL DEFAULT 0, is_multiplicative INTEGER NOT NULL DEFAULT 1, start_date TEXT, "
        "end_date TEXT" },
    { "point_redeem_rules",
        "id INTEGER PRIMARY KEY, name TEXT NOT NULL, redeem_type TEXT NOT NULL DEFAULT 'payment_discount', "
        "product_id TEXT, product_ids TEXT, cashier_choice INTEGER NOT NULL DEFAULT 1, "
        "max_free_qty INTEGER NOT NULL DEFAULT 1, discount_value REAL NOT NULL DEFAULT 0, "
        "discount_type TEXT NOT NULL DEFAULT 'fixed', points_required INTEGER NOT NULL DEFAULT 100, "
        "is_active INTEGER NOT NULL DEFAULT 0, start_date TEXT, end_date TEXT" },
    { "customer_groups",
        "id TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT, description TEXT, sync_status TEXT NOT NULL DEFAULT "
        "'pending', "
        "created_at TEXT, updated_at TEXT" },
    { "commission_groups",
        "id INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, commission_value_type TEXT NOT NULL, "
        "commission_value REAL NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1, "
        "is_mandatory INTEGER NOT NULL DEFAULT 0, product_ids TEXT, employees TEXT, updated_at TEXT" },
    { "commission_records",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, commission_group_id INTEGER, user_id INTEGER NOT NULL, "
        "order_number TEXT NOT NULL, product_id INTEGER, product_name TEXT, employee_name TEXT NOT NULL, "
        "base_amount REAL NOT NULL, commission_value_type TEXT NOT NULL, commission_value REAL NOT NULL, "
        "amount REAL NOT NULL, transaction_date TEXT NOT NULL, sync_status TEXT NOT NULL DEFAULT 'pending', "
        "created_at TEXT" },
    { "customer_notes",
        "id TEXT PRIMARY KEY, customerId TEXT NOT NULL, content TEXT NOT NULL, createdAt TEXT NOT NULL, "
        "updatedAt TEXT NOT NULL, sync_status TEXT DEFAULT 'pending', retry_count INTEGER DEFAULT 0" },
    { "role_permissions",
        "role TEXT PRIMARY KEY, posCanVoid INTEGER NOT NULL DEFAULT 0, posCanRefund INTEGER NOT NULL DEFAULT 0, "
        "posCanDiscount INTEGER NOT NULL DEFAULT 0, posCanOpenDrawer INTEGER NOT NULL DEFAULT 0, "
        "posCanCloseShift INTEGER NOT NULL DEFAULT 0, posCanViewReports INTEGER NOT NULL DEFAULT 0, "
        "canManageStock INTEGER NOT NULL DEFAULT 0" },
    { "p2p_sync_events",
        "id TEXT PRIMARY KEY, deviceId TEXT NOT NULL, localSeq INTEGER NOT NULL, eventType TEXT NOT NULL, "
        "payload TEXT NOT NULL, createdAt TEXT NOT NULL, appliedAt TEXT, origin TEXT NOT NULL DEFAULT 'local', "
        "UNIQUE (deviceId, localSeq)" },
    { "p2p_peers",
        "deviceId TEXT PRIMARY KEY, deviceName TEXT, lastKnownIp TEXT, lastKnownPort INTEGER, "
        "role TEXT NOT NULL DEFAULT 'client', lastSeenAt TEXT, isSelf INTEGER NOT NULL DEFAULT 0" },
    { "p2p_local_state",
        "id TEXT PRIMARY KEY DEFAULT 'default', deviceId TEXT, role TEXT NOT NULL DEFAULT 'unknown', "
        "lastLocalSeq INTEGER NOT NULL DEFAULT 0, p2pEnabled INTEGER NOT NULL DEFAULT 0, lastMasterSeenAt TEXT" },
    { "product_package_items",
        "id TEXT PRIMARY KEY, packageProductId TEXT NOT NULL REFERENCES products (id) ON DELETE CASCADE, "
        "componentProductId TEXT NOT NULL REFERENCES products (id) ON DELETE CASCADE, quantity REAL NOT NULL, "
        "sortOrder INTEGER NOT NULL DEFAULT 0" },
    { "billing_units", "id TEXT PRIMARY KEY, name TEXT NOT NULL" },
    { "billing_sessions",
        "id TEXT PRIMARY KEY, unitId TEXT NOT NULL, productId TEXT NOT NULL, productName TEXT NOT NULL, "
        "hourlyRate REAL NOT NULL, orderId TEXT, customerId TEXT, customerName TEXT, mode TEXT NOT NULL, "
        "durationSeconds INTEGER, startedAt TEXT NOT NULL, endedAt TEXT, status TEXT NOT NULL DEFAULT 'running', "
        "finalAmount REAL, cashierName TEXT" },
    { "billing_session_extensions",
        "id TEXT PRIMARY KEY, sessionId TEXT NOT NULL REFERENCES billing_sessions (id) ON DELETE CASCADE, "
        "extendedDurationSeconds INTEGER NOT NULL, extendedAt TEXT NOT NULL, transactionId TEXT, cashierName TEXT" },
    { "billing_tv_pairings",
        "id TEXT PRIMARY KEY, deviceName TEXT NOT NULL, ip TEXT NOT NULL, pairedAt TEXT NOT NULL" },
};

// Every push cycle (each 8 s) lists the rows each table still has to send,
// and the sync badge counts them; a till keeps months of sent ones. Each
// index holds only the rows not yet in the cloud, in the order the push
// takes them, so those reads walk what is left to send and nothing else.
// A row leaves its index when it is marked sent. SQLite takes such an index
// only for a query with a term that is its condition, or one of the
// alternatives of its condition, word for word.
constexpr struct UnsentRowIndex
{
    // Index names share one namespace across the whole database, not one per table. IF NOT EXISTS
    // also goes by this name alone, so a file that already has the index keeps its old columns and
    // condition after an edit here. A changed entry needs the old index dropped first, or a new
    // name.
    const char *name;
    // The table must exist before the statement runs, since IF NOT EXISTS covers only the index
    // itself and SQLite reports an error for a missing table.
    const char *table;
    // The sort key of the index, which may be several columns. With "created_at, id", two files
    // queued with the same created_at come out in id order, so a query with ORDER BY created_at,
    // id can read them straight from the index without a separate sort. A query that orders
    // differently loses that benefit.
    const char *columns;
    // The condition after WHERE, written with literal values because SQLite allows no bound
    // parameters in an index condition. It differs by table: a row marked 'failed' stays in
    // idx_shifts_unsent but not in idx_commission_records_unsent, customer_notes also keeps
    // 'pending_delete', and sync_queue tests status rather than sync_status. Where NULL counts as
    // unsent it needs its own alternative, because NULL IN ('pending', 'failed') yields NULL, not
    // true, and the row would be left out. Change a condition together with the queries that rely
    // on it.
    const char *unsent;
} kUnsentRowIndexes[] = {
    { "idx_transactions_unsent", "transactions", "createdAt",
        "sync_status IN ('pending', 'failed') OR sync_status IS NULL" },
    { "idx_attendance_unsent", "attendance", "timestamp",
        "sync_status IN ('pending', 'failed') OR sync_status IS NULL" },
    { "idx_shifts_unsent", "shifts", "startTime", "sync_status IN ('pending', 'failed')" },
    { "idx_cash_entries_unsent", "cash_register_entries", "createdAt", "sync_status IN ('pending', 'failed')" },
    { "idx_customers_unsent", "customers", "created_at", "sync_status IN ('pending', 'failed')" },
    { "idx_customer_notes_unsent", "customer_notes", "createdAt", "sync_status IN ('pending', 'pending_delete')" },
    { "idx_commission_records_unsent", "commission_records", "created_at", "sync_status = 'pending'" },
    { "idx_sync_queue_unsent", "sync_queue", "createdAt", "status = 'pending'" },
    { "idx_sync_queue_files_unsent", "sync_queue_files", "created_at, id", "sync_status = 'pending'" },
};

} // namespace

// Builds the statement for one table, or returns an empty array when the name is not in kTables.
// The match is exact and case-sensitive, although SQLite itself ignores case in table names:
// "Orders" finds nothing. The argument must be a non-null, terminated string, as strcmp reads it
// directly. For example, createTable("billing_units", true) gives CREATE TABLE IF NOT EXISTS
// billing_units (id TEXT PRIMARY KEY, name TEXT NOT NULL).
QByteArray DatabaseSchema::createTable(const char *table, bool ifNotExists)
{
    // A linear scan with one string comparison per entry is enough for a list this short, and it
    // lets the array stay in build order instead of being sorted by name.
    for (const TableDefinition &definition : kTables) {
        if (std::strcmp(definition.name, table) != 0)
            continue;
        // With IF NOT EXISTS, a table already in the file is left as it is, even if its columns
        // differ from the text here, so success does not prove that the columns match. Without it,
        // SQLite fails on an existing table, which suits a caller that expects to build a new one.
        QByteArray text(ifNotExists ? "CREATE TABLE IF NOT EXISTS " : "CREATE TABLE ");
        // The name goes in unquoted, so a new entry needs a name that is valid as a bare SQL
        // identifier: orders works, while the keyword order would be a syntax error.
        text += definition.name;
        text += " (";
        // Inserted as it stands, so the text must not end in a comma, which SQLite would reject
        // before the closing parenthesis.
        text += definition.columns;
        text += ")";
        return text;
    }
    // An unknown name is not reported in any other way, so a caller that cannot be sure of the
    // name has to test the result with isEmpty() before running it.
    return {};
}

// Returns one complete statement per index, in array order, each to be run by itself. The shifts
// entry becomes CREATE INDEX IF NOT EXISTS idx_shifts_unsent ON shifts (startTime) WHERE
// sync_status IN ('pending', 'failed'). Running the list again changes nothing for indexes that
// exist. Every column named in the key or the condition must already be in the table, otherwise
// SQLite refuses the statement; customers, for instance, needs created_at and attendance needs
// sync_status beyond what createTable gives them.
QList<QByteArray> DatabaseSchema::unsentRowIndexes()
{
    QList<QByteArray> statements;
    // The condition comes last and fills the whole WHERE clause, so one containing OR needs no
    // parentheses here.
    for (const UnsentRowIndex &index : kUnsentRowIndexes)
        statements.append(QByteArray("CREATE INDEX IF NOT EXISTS ") + index.name + " ON " + index.table + " ("
            + index.columns + ") WHERE " + index.unsent);
    return statements;
}

// Lists the names in build order, so referenced tables come before those that refer to them; a
// caller that drops or empties tables with enforcement on would walk the list backwards. It covers
// kTables only and does not look at a database, so a table created elsewhere does not appear.
QList<QByteArray> DatabaseSchema::tableNames()
{
    QList<QByteArray> names;
    // Each append makes a QByteArray with its own copy of the characters, so the caller can change
    // the list without touching kTables.
    for (const TableDefinition &definition : kTables)
        names.append(definition.name);
    return names;
}
