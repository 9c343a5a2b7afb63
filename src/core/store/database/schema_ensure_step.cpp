#include "store/database/schema_ensure_step.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/log.h"

#include <QSet>

namespace {

struct EnsuredColumn
{
    const char *name;
    const char *definition;
};

// Older files made the table before these columns existed.
constexpr EnsuredColumn kEnsuredPrinterColumns[] = {
    { "hasCutter", "INTEGER DEFAULT 0" },
    { "customHeader", "TEXT" },
    { "fontSize", "TEXT DEFAULT 'normal'" },
};

// What the cloud's outlet settings carry beyond the numbered steps.
constexpr EnsuredColumn kEnsuredSettingsColumns[] = {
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

// Commission rows are known by the order they were paid with; the order
// number alone may repeat within a day.
constexpr EnsuredColumn kEnsuredCommissionColumns[] = {
    { "order_id", "TEXT" },
};

// Which till wrote a drawer entry (none when pulled from the cloud), the sale
// a refund's entries belong to, and the lines a refund gave back: a till's
// closing counts only its own drawer and lists refunded units.
constexpr EnsuredColumn kEnsuredCashEntryColumns[] = {
    { "device_id", "TEXT" },
    { "sale_id", "TEXT" },
    { "refund_items", "TEXT" },
};

Result<void> ensureChecked(Result<void> result, const char *what)
{
    if (!result)
        QIV_WARN("DB") << "Schema ensure step failed at" << what << ":" << result.errorMessage();
    return result;
}

Result<QSet<QString>> ensuredColumnsOf(sql::Database &db, const char *table)
{
    sql::Statement info = db.prepare("SELECT name FROM pragma_table_info(?)");
    info.bindAll(QString::fromLatin1(table));
    QSet<QString> names;
    sql::Step step;
    while ((step = info.step()) == sql::Step::Row)
        names.insert(info.text(0));
    if (step == sql::Step::Error)
        return Result<QSet<QString>>::failure(info.errorText());
    if (names.isEmpty())
        return Result<QSet<QString>>::failure(QStringLiteral("Tabel %1 tidak ada").arg(QLatin1String(table)));
    return names;
}

bool tableExists(sql::Database &db, const char *table, Result<void> &error)
{
    sql::Statement found = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    found.bindAll(QString::fromLatin1(table));
    const sql::Step step = found.step();
    if (step == sql::Step::Error)
        error = ensureChecked(Result<void>::failure(found.errorText()), table);
    found.reset();
    return step == sql::Step::Row;
}

// A file without the table (a partial file of a much older release) has
// nothing to complete; a column that cannot be added is an error.
template <std::size_t N>
Result<void> addMissingEnsuredColumns(sql::Database &db, const char *table, const EnsuredColumn (&columns)[N])
{
    Result<void> lookup;
    if (!tableExists(db, table, lookup))
        return lookup;
    Result<QSet<QString>> present = ensuredColumnsOf(db, table);
    if (!present)
        return ensureChecked(Result<void>::failure(present.errorMessage()), table);
    for (const EnsuredColumn &column : columns) {
        if (present->contains(QLatin1String(column.name)))
            continue;
        const QByteArray statement
            = QByteArray("ALTER TABLE ") + table + " ADD COLUMN " + column.name + ' ' + column.definition;
        if (auto done = ensureChecked(db.execScript(statement), column.name); !done)
            return done;
    }
    return {};
}

// A year of sales is ~100,000 rows. The history, report and held-order
// reads filter and order by createdAt (the held orders and the day's totals
// within one status); shift and period figures filter by when a sale was
// paid, falling back to when it was made. Without these every such read
// scans and sorts the whole year.
struct EnsuredIndex
{
    const char *name;
    const char *statement;
};

constexpr EnsuredIndex kSaleTimeIndexes[] = {
    { "idx_transactions_created", "CREATE INDEX IF NOT EXISTS idx_transactions_created ON transactions (createdAt)" },
    { "idx_transactions_status_created",
        "CREATE INDEX IF NOT EXISTS idx_transactions_status_created ON transactions (status, createdAt)" },
    { "idx_transactions_paid_or_created",
        "CREATE INDEX IF NOT EXISTS idx_transactions_paid_or_created ON transactions (COALESCE(paidAt, createdAt))" },
};

// The journal keeps the lines of every order ever sent; the held-order
// reload reads those of the held orders only.
constexpr EnsuredIndex kJournalIndex { "idx_order_items_order",
    "CREATE INDEX IF NOT EXISTS idx_order_items_order ON order_items (orderId)" };

// The customer search lists the first 100 matches by name on every
// keystroke; walking this index in name order stops after them, and the
// name, phone and group tests are read from the index before any row.
constexpr EnsuredIndex kCustomerSearchIndex { "idx_customers_search",
    "CREATE INDEX IF NOT EXISTS idx_customers_search ON customers (name, phone, group_id)" };

// The catalogue pull replaces each product's recipe, package components and
// option links by product id, thousands of products per pull; unindexed,
// every one of those deletes scans the whole child table.
struct CatalogueIndex
{
    const char *table;
    EnsuredIndex index;
};

constexpr CatalogueIndex kCatalogueIndexes[] = {
    { "product_raw_materials",
        { "idx_prm_product", "CREATE INDEX IF NOT EXISTS idx_prm_product ON product_raw_materials (productId)" } },
    { "product_extra_groups",
        { "idx_peg_product", "CREATE INDEX IF NOT EXISTS idx_peg_product ON product_extra_groups (productId)" } },
    { "product_package_items",
        { "idx_ppi_package",
            "CREATE INDEX IF NOT EXISTS idx_ppi_package ON product_package_items (packageProductId)" } },
    { "extra_raw_materials",
        { "idx_erm_extra", "CREATE INDEX IF NOT EXISTS idx_erm_extra ON extra_raw_materials (extraId)" } },
};

Result<void> addCatalogueIndexes(sql::Database &db)
{
    for (const CatalogueIndex &catalogue : kCatalogueIndexes) {
        Result<void> lookup;
        if (!tableExists(db, catalogue.table, lookup)) {
            if (!lookup)
                return lookup;
            continue;
        }
        if (auto done = ensureChecked(db.execScript(catalogue.index.statement), catalogue.index.name); !done)
            return done;
    }
    return {};
}

Result<void> addReadIndexes(sql::Database &db)
{
    if (auto catalogue = addCatalogueIndexes(db); !catalogue)
        return catalogue;
    Result<void> lookup;
    if (!tableExists(db, "transactions", lookup))
        return lookup;
    for (const EnsuredIndex &index : kSaleTimeIndexes) {
        if (auto done = ensureChecked(db.execScript(index.statement), index.name); !done)
            return done;
    }
    if (!tableExists(db, "customers", lookup)) {
        if (!lookup)
            return lookup;
    } else if (auto done = ensureChecked(db.execScript(kCustomerSearchIndex.statement), kCustomerSearchIndex.name);
               !done) {
        return done;
    }
    if (!tableExists(db, "order_items", lookup))
        return lookup;
    return ensureChecked(db.execScript(kJournalIndex.statement), kJournalIndex.name);
}

// The drawer page lists the entries since the shift began; the shift
// history lists a day's shifts newest first and, per shift, reads the sales
// and cash entries recorded under the shift's cashier name within its
// bounds. Without these each of those reads walks the whole table.
constexpr CatalogueIndex kShiftIndexes[] = {
    { "cash_register_entries",
        { "idx_cash_entries_created",
            "CREATE INDEX IF NOT EXISTS idx_cash_entries_created ON cash_register_entries (createdAt)" } },
    { "shifts", { "idx_shifts_start", "CREATE INDEX IF NOT EXISTS idx_shifts_start ON shifts (startTime)" } },
    { "transactions",
        { "idx_transactions_cashier_paid_or_created",
            "CREATE INDEX IF NOT EXISTS idx_transactions_cashier_paid_or_created "
            "ON transactions (cashierName, COALESCE(paidAt, createdAt))" } },
};

Result<void> addShiftIndexes(sql::Database &db)
{
    for (const CatalogueIndex &shift : kShiftIndexes) {
        Result<void> lookup;
        if (!tableExists(db, shift.table, lookup)) {
            if (!lookup)
                return lookup;
            continue;
        }
        if (auto done = ensureChecked(db.execScript(shift.index.statement), shift.index.name); !done)
            return done;
    }
    return {};
}

// Every payment with commissions looks its order's rows up.
Result<void> addCommissionOrderIndex(sql::Database &db)
{
    Result<void> lookup;
    if (!tableExists(db, "commission_records", lookup))
        return lookup;
    return ensureChecked(db.execScript("CREATE INDEX IF NOT EXISTS idx_commission_records_order "
                                       "ON commission_records (order_id)"),
        "idx_commission_records_order");
}

} // namespace

Result<void> SchemaEnsureStep::run(sql::Database &db)
{
    Result<void> printers = db.execScript("CREATE TABLE IF NOT EXISTS printers ("
                                          "id TEXT PRIMARY KEY, "
                                          "name TEXT NOT NULL, "
                                          "type TEXT NOT NULL, "
                                          "macAddress TEXT, "
                                          "ipAddress TEXT, "
                                          "port INTEGER DEFAULT 9100, "
                                          "role TEXT NOT NULL, "
                                          "kategoriProduk TEXT DEFAULT '[\"Semua\"]', "
                                          "autoReconnect INTEGER DEFAULT 1, "
                                          "autoPrintOrder INTEGER DEFAULT 0, "
                                          "autoPrintPayment INTEGER DEFAULT 0, "
                                          "paperSize TEXT DEFAULT '58mm', "
                                          "jumlahCetak INTEGER DEFAULT 1, "
                                          "hasCutter INTEGER DEFAULT 0)");
    if (!printers)
        return ensureChecked(printers, "printers");
    if (auto added = addMissingEnsuredColumns(db, "printers", kEnsuredPrinterColumns); !added)
        return added;
    if (auto added = addMissingEnsuredColumns(db, "outlet_settings", kEnsuredSettingsColumns); !added)
        return added;
    if (auto added = addMissingEnsuredColumns(db, "commission_records", kEnsuredCommissionColumns); !added)
        return added;
    if (auto added = addMissingEnsuredColumns(db, "cash_register_entries", kEnsuredCashEntryColumns); !added)
        return added;
    if (auto indexed = addCommissionOrderIndex(db); !indexed)
        return indexed;
    // Only the jobs the worker may still pick are indexed, so the index
    // stays small however long the history grows.
    Result<void> lookup;
    if (!tableExists(db, "print_queue", lookup))
        return lookup;
    Result<void> index = db.execScript("CREATE INDEX IF NOT EXISTS idx_print_queue_due ON print_queue (createdAt) "
                                       "WHERE status IN ('pending', 'failed') AND retryCount < 5");
    if (!index)
        return ensureChecked(index, "idx_print_queue_due");
    if (auto indexed = addShiftIndexes(db); !indexed)
        return indexed;
    return addReadIndexes(db);
}
