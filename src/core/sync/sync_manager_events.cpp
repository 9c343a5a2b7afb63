/*
 * Applies pages of change-log entries from the cloud to the local database and records their sync
 * ids so that a repeat is not applied twice. Work runs in two phases: entries are first read and
 * product photos fetched, which may suspend, and then the database writes run in one go inside a
 * page transaction with a savepoint per entry. Payload readers turn loose JSON into column values
 * and throw on fields they cannot accept; the upsert and delete steps turn those exceptions into
 * failed results, which roll back that entry alone. Local rows with unsent changes are partly or
 * wholly shielded from the cloud's version, depending on the table.
 */
#include "sync/sync_manager_service.h"

#include "cloud/api_sync_service.h"
#include "cloud/cloud_value.h"
#include "store/catalogue/catalogue_pull_store.h"
#include "store/database/local_database.h"
#include "store/sales/pending_deductions.h"
#include "store/sql/transaction.h"
#include "store/sync/event_record_store.h"
#include "store/sync/sync_log_store.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QFileInfo>

#include <exception>
#include <functional>
#include <stdexcept>

namespace {

// An entry or payload field that the rules cannot read makes the entry a
// failed one: logged, not recorded, passed by the cursor.
struct EventFieldError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The entry's own fields: text as is, a number in decimal; absent is empty.
QString eventKeyField(const OrderedJson &entry, const char *key)
{
    const auto found = entry.find(key);
    // A missing field and a JSON null both give an empty string, which prepareEvent then treats as
    // an unusable entry.
    if (found == entry.end() || found->is_null())
        return QString();
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number_integer() || found->is_number_unsigned())
        return QString::number(found->get<qint64>());
    if (found->is_number_float())
        return CloudValue::textOf(*found);
    // Booleans, arrays and objects end here. The callers catch the exception, so one malformed
    // entry does not stop the page.
    throw EventFieldError(std::string(key) + " is neither text nor a number");
}

const OrderedJson *eventMember(const OrderedJson &payload, const char *key)
{
    return CloudValue::member(payload, key);
}

// Looks up two spellings of the same field, since payloads may use either snake_case or camelCase
// or an alternative name. The first one wins when both are present.
const OrderedJson *eventFirst(const OrderedJson &payload, const char *first, const char *second)
{
    const OrderedJson *value = eventMember(payload, first);
    return value ? value : eventMember(payload, second);
}

// A plain field written as is: text, a number's value, else its JSON text.
QVariant eventValue(const OrderedJson *value)
{
    if (!value)
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // Booleans are stored as 1 or 0, the same form eventFlag produces.
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // The integer test has to come before is_number, which is also true for integers; otherwise
    // whole numbers would be stored as doubles.
    if (value->is_number_integer())
        return QVariant::fromValue(value->get<qint64>());
    if (value->is_number())
        return value->get<double>();
    return CloudValue::jsonText(*value);
}

// Used for ids, which are compared as text: a number is turned into its text instead of staying
// numeric as in eventValue. Absent gives a null QVariant, not an empty string.
QVariant eventText(const OrderedJson *value)
{
    return value ? QVariant(CloudValue::textOf(*value)) : QVariant();
}

// The fallback applies only when the field is absent. A present but empty text is kept as empty.
QVariant eventOr(const OrderedJson *value, const QString &fallback)
{
    return value ? eventValue(value) : QVariant(fallback);
}

// Reduces loosely typed flags to 0 or 1. The match is strict: true, 1, 1.0 and "1" give 1, while 2
// and "true" give 0. The default is used for an absent field only, not for one of an unexpected
// type.
int eventFlag(const OrderedJson *value, int whenMissing)
{
    if (!value)
        return whenMissing;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_number())
        return value->get<double>() == 1.0 ? 1 : 0;
    if (value->is_string())
        return value->get<std::string>() == "1" ? 1 : 0;
    return 0;
}

// An absent number counts as zero, so amounts and stock missing from a payload are written as 0
// and do not keep the local figure.
double eventNumber(const OrderedJson *value)
{
    return value ? CloudValue::numberOf(*value) : 0.0;
}

QVariant eventCreatedAt(const OrderedJson &payload)
{
    return eventOr(eventMember(payload, "created_at"), IsoTime::nowLocalIso());
}

// The local key: the payload's sync_id when it is non-empty text, else the
// record id; for promotions the payload's integer id.
QString eventLocalKey(const QString &table, const QString &recordId, const OrderedJson &payload)
{
    // Promotions are keyed by their integer id and ignore sync_id: an id of 12 gives the key "12".
    // Without an id the record id is used.
    if (table == QLatin1String("promos")) {
        const OrderedJson *id = eventMember(payload, "id");
        if (!id)
            return recordId;
        if (!id->is_number_integer())
            throw EventFieldError("promo id is not an integer");
        return QString::number(id->get<qint64>());
    }
    const OrderedJson *syncId = eventMember(payload, "sync_id");
    if (!syncId)
        return recordId;
    // A sync_id of another type fails the entry instead of falling back, since writing under a
    // different key could create a second row for the same record.
    if (!syncId->is_string())
        throw EventFieldError("sync_id is not text");
    const QString key = QString::fromStdString(syncId->get<std::string>());
    return key.isEmpty() ? recordId : key;
}

// Attendance rows pulled from the cloud carry the download's id rule.
QString eventAttendanceId(const QString &key)
{
    // A key without a hyphen gets the prefix, so "42" becomes "srv_42", while a hyphenated id
    // stays as it is. Upsert and delete both go through here; if one of them did not, deletes
    // would miss the rows that upserts wrote.
    return key.contains(u'-') ? key : QStringLiteral("srv_") + key;
}

// Turns a failed Result into an exception, so a chain of store calls stops at the first error.
// Call it only inside a try block that converts or logs the exception.
void eventCheck(const Result<void> &result)
{
    if (!result)
        throw std::runtime_error(result.errorMessage().toStdString());
}

// The same for results that carry a value; the value is moved out, which is why the result is
// taken by value.
template <typename T> T eventChecked(Result<T> result)
{
    if (!result)
        throw std::runtime_error(result.errorMessage().toStdString());
    return std::move(result).value();
}

// Builds the JSON text stored in a transaction's items column. Text is passed through untouched,
// an array is rebuilt line by line with the local field names, and anything else, including an
// absent field, becomes "[]".
QString eventItemsText(sql::Database &db, const OrderedJson *items)
{
    if (items && items->is_string())
        return QString::fromStdString(items->get<std::string>());
    OrderedJson built = OrderedJson::array();
    if (items && items->is_array()) {
        EventRecordStore store(db);
        for (const OrderedJson &item : *items) {
            OrderedJson line = OrderedJson::object();
            const OrderedJson *product = eventFirst(item, "product_id", "productId");
            QString productId = product ? CloudValue::textOf(*product) : QString();
            // The item's product id is swapped for the local one when the store knows a match;
            // otherwise the cloud's id is kept, so the line is not lost.
            if (!productId.isEmpty()) {
                if (const std::optional<QString> local = eventChecked(store.productForItem(productId)))
                    productId = *local;
            }
            // No product field is written as JSON null, which keeps it distinct from a product id
            // that is present but empty.
            line["productId"] = product ? OrderedJson(productId.toStdString()) : OrderedJson(nullptr);
            const OrderedJson *name = eventFirst(item, "product_name", "productName");
            line["productName"] = name ? *name : OrderedJson("Item");
            // An absent quantity means 1, a float with a whole value such as 2.0 is written as 2,
            // and 1.5 stays 1.5. A non-number or a value that does not fit an integer throws and
            // so fails the whole transaction entry.
            const OrderedJson *quantity = eventMember(item, "quantity");
            if (quantity && !quantity->is_number())
                throw EventFieldError("item quantity is not a number");
            // A weighed or split line keeps its fraction.
            if (!quantity)
                line["quantity"] = 1;
            else if (const std::optional<qint64> whole = JsonUtil::toInteger(*quantity); !whole)
                throw EventFieldError("item quantity is out of range");
            else if (quantity->is_number_float() && double(*whole) != quantity->get<double>())
                line["quantity"] = quantity->get<double>();
            else
                line["quantity"] = *whole;
            line["price"] = eventNumber(eventFirst(item, "unit_price", "price"));
            line["total"] = eventNumber(eventMember(item, "total"));
            const OrderedJson *notes = eventMember(item, "notes");
            line["notes"] = notes ? *notes : OrderedJson("");
            built.push_back(std::move(line));
        }
    }
    return JsonUtil::dumpString(built);
}

// Counterpart of eventItemsText for payments, with the same treatment of text and non-array
// values. For example, payment_method "card" with amount 50 and nothing else becomes method
// "card", amount 50, an empty reference and methodLabel "card".
QString eventPaymentsText(const OrderedJson *payments)
{
    if (payments && payments->is_string())
        return QString::fromStdString(payments->get<std::string>());
    OrderedJson built = OrderedJson::array();
    if (payments && payments->is_array()) {
        for (const OrderedJson &payment : *payments) {
            OrderedJson line = OrderedJson::object();
            const OrderedJson *method = eventFirst(payment, "payment_method", "method");
            line["method"] = method ? *method : OrderedJson("cash");
            line["amount"] = eventNumber(eventMember(payment, "amount"));
            const OrderedJson *reference = eventMember(payment, "reference");
            line["reference"] = reference ? *reference : OrderedJson("");
            const OrderedJson *label = eventFirst(payment, "method_label", "methodLabel");
            // Without a label of its own, the payment is labelled with its payment_method.
            if (!label)
                label = eventMember(payment, "payment_method");
            line["methodLabel"] = label ? *label : OrderedJson("");
            built.push_back(std::move(line));
        }
    }
    return JsonUtil::dumpString(built);
}

} // namespace

// An entry read and, for a product, its photo settled: what is left to do
// is database work without waiting in between.
struct SyncManagerService::PreparedEvent
{
    // Owned here because payload references point into it, both across the photo download and
    // later while it is applied.
    OrderedJson entry;
    QString table;
    QString recordId;
    QString syncId;
    QString action;
    // Starts false, so each early return in prepareEvent leaves an entry that applyPreparedEvent
    // turns down at once.
    bool usable = false;
    // Set only for product upserts: a local file path, or the http address when the photo budget
    // is spent. It stays null when there is no photo or the download failed.
    QVariant photoPath;
};

using DatabaseOfEngine = std::function<sql::Database *()>;

namespace {

QString eventContext(const QString &action, const QString &table, const QString &recordId)
{
    return action + " " + table + "/" + recordId;
}

} // namespace

// Reads the entry's own fields and fetches a product's photo. Entries that
// cannot be applied come back not usable (logged where the rules say so).
QCoro::Task<SyncManagerService::PreparedEvent> SyncManagerService::prepareEvent(OrderedJson entry,
    ApiSyncService &cloud, DatabaseOfEngine databaseOf, std::shared_ptr<CloudCatalogueApi::PhotoBudget> photos)
{
    PreparedEvent event;
    event.entry = std::move(entry);
    try {
        event.table = eventKeyField(event.entry, "table_name");
        event.recordId = eventKeyField(event.entry, "record_id");
        event.syncId = eventKeyField(event.entry, "sync_id");
        // Upper-cased so that "insert" and "INSERT" are treated alike.
        event.action = eventKeyField(event.entry, "action").toUpper();
    } catch (const std::exception &error) {
        QIV_WARN("Sync") << "Error applying entry " + JsonUtil::dumpForLog(event.entry) + ": "
                + QString::fromUtf8(error.what());
        co_return event;
    }
    // All three are needed: the table picks the branch, the record id is the fallback key and the
    // sync id is what marks the entry as applied. Such an entry is dropped without a log line.
    if (event.table.isEmpty() || event.recordId.isEmpty() || event.syncId.isEmpty())
        co_return event;
    // INSERT and UPDATE are handled as the same upsert, so an update for a row that does not exist
    // locally can still create it.
    const bool upsert = event.action == QLatin1String("INSERT") || event.action == QLatin1String("UPDATE");
    if (!upsert && event.action != QLatin1String("DELETE")) {
        QIV_INFO("Sync") << "Unknown action `" + event.action + "` for " + event.table + "/" + event.recordId
                + " — skip";
        co_return event;
    }
    // Set before the photo step on purpose: a photo that cannot be downloaded does not hold back
    // the product's data. Only an exception below takes it back.
    event.usable = true;
    if (!upsert || event.table != QLatin1String("products"))
        co_return event;

    // Static so that the payload reference below has something lasting to bind to when the entry
    // has no payload object. Both branches of the conditional are lvalues, so nothing is copied.
    static const OrderedJson kNoPhotoPayload = OrderedJson::object();
    const auto found = event.entry.find("payload");
    const OrderedJson &payload = found != event.entry.end() && found->is_object() ? *found : kNoPhotoPayload;
    try {
        // This pointer is used only before the co_await below. The database may be gone when the
        // coroutine resumes, so do not use it after that point.
        sql::Database *db = databaseOf();
        if (!db)
            throw std::runtime_error("database not available");
        const QString key = eventLocalKey(event.table, event.recordId, payload);
        const auto local = eventChecked(EventRecordStore(*db).localProduct(key));
        const QVariant stored = local ? local->columns.value(QStringLiteral("photoPath")) : QVariant();
        const QString storedPath = stored.toString();
        const OrderedJson *remote = eventFirst(payload, "photo_path", "photo_url");
        const QString address
            = remote && remote->is_string() ? QString::fromStdString(remote->get<std::string>()) : QString();
        // A stored path whose file still exists wins over the cloud's address and costs no
        // download. A stored http address or a path to a missing file falls through to the
        // download branches.
        if (!storedPath.isEmpty() && !storedPath.startsWith(QLatin1String("http")) && QFileInfo::exists(storedPath)) {
            event.photoPath = stored;
        } else if (address.startsWith(QLatin1String("http")) && photos->left <= 0) {
            // This cycle's downloads are spent: the address stays, as the
            // catalogue pull keeps it, so a later cycle fetches the file.
            event.photoPath = address;
        } else if (address.startsWith(QLatin1String("http")) && photos->take()) {
            // The entry stays in this coroutine's frame while it is suspended here, so it outlives
            // the wait.
            const std::optional<QString> cached = co_await cloud.downloadAndCacheImage(address, QStringLiteral("prod"));
            // The result may still be an http address instead of a local file; that counts as a
            // failed download and leaves photoPath null.
            if (cached && !cached->startsWith(QLatin1String("http")))
                event.photoPath = *cached;
            else
                QIV_WARN("Sync") << "Error downloading product photo: " + address;
        }
    } catch (const std::exception &error) {
        QIV_WARN("Sync") << "Error applying " + eventContext(event.action, event.table, event.recordId) + ": "
                + QString::fromUtf8(error.what());
        event.usable = false;
    }
    co_return event;
}

// One entry inside its own savepoint: the write and its record go together
// or not at all.
bool SyncManagerService::applyPreparedEvent(sql::Database &db, const PreparedEvent &event)
{
    if (!event.usable)
        return false;
    // Nested in the page's transaction opened by applyEventPageOf, so a rollback here undoes this
    // entry and leaves its neighbours' writes in place.
    sql::Transaction savepoint(db);
    try {
        if (!savepoint.isActive())
            throw std::runtime_error(savepoint.errorText().toStdString());
        // Checked inside the savepoint, before anything is written. It also catches a sync id that
        // occurs twice in one page, since the first entry's record is already visible on this
        // connection. A repeat returns false and is not counted.
        if (eventChecked(SyncLogStore(db).isApplied(event.syncId)))
            return false;
        static const OrderedJson kNoPayload = OrderedJson::object();
        const auto found = event.entry.find("payload");
        const OrderedJson &payload = found != event.entry.end() && found->is_object() ? *found : kNoPayload;
        if (event.action == QLatin1String("DELETE"))
            eventCheck(deleteFromEvent(db, event.table, event.recordId, payload));
        else
            eventCheck(upsertFromEvent(db, event.table, event.recordId, payload, event.photoPath));
        const OrderedJson &entry = event.entry;
        const auto source = entry.find("source");
        const auto device = entry.find("device_id");
        const auto created = entry.find("created_at");
        // The record is written after the change and under the same savepoint. An upsert or delete
        // that chose to skip also returns success, so it is recorded too and the same sync id is
        // not applied again later.
        SyncLogStore::Applied applied;
        applied.syncId = event.syncId;
        applied.table = event.table;
        applied.recordId = event.recordId;
        applied.action = event.action;
        applied.source = source != entry.end() && source->is_string()
            ? QString::fromStdString(source->get<std::string>())
            : QStringLiteral("server");
        if (device != entry.end() && device->is_string())
            applied.deviceId = QString::fromStdString(device->get<std::string>());
        applied.processedAt = IsoTime::nowLocalIso();
        // Without a creation time of its own, the entry takes the processing time, so both columns
        // hold the identical value.
        applied.createdAt = created != entry.end() && created->is_string()
            ? QString::fromStdString(created->get<std::string>())
            : applied.processedAt;
        eventCheck(SyncLogStore(db).recordApplied(applied));
        eventCheck(savepoint.commit());
    } catch (const std::exception &error) {
        savepoint.rollback();
        QIV_WARN("Sync") << "Error applying " + eventContext(event.action, event.table, event.recordId) + ": "
                + QString::fromUtf8(error.what());
        return false;
    }
    return true;
}

// Runs a single entry as a page of one. False covers several cases: the page could not be
// processed, the entry failed or was unusable, or it had already been applied.
QCoro::Task<bool> SyncManagerService::applyEventLog(OrderedJson entry)
{
    QList<OrderedJson> page;
    page.append(std::move(entry));
    auto photos = std::make_shared<CloudCatalogueApi::PhotoBudget>();
    const std::optional<int> applied
        = co_await applyEventPageOf(QPointer<SyncManagerService>(this), m_cloud, std::move(page), std::move(photos));
    co_return applied &&*applied == 1;
}

// Gives the number of entries newly applied, or nullopt when the page as a whole did not go
// through. Callers must keep 0 and nullopt apart: 0 is a committed page in which nothing was new
// or usable. One photo budget is shared by the page's entries.
QCoro::Task<std::optional<int>> SyncManagerService::applyEventPage(QList<OrderedJson> entries)
{
    return applyEventPageOf(QPointer<SyncManagerService>(this), m_cloud, std::move(entries),
        std::make_shared<CloudCatalogueApi::PhotoBudget>());
}

// Works through a QPointer because the service may be destroyed while a photo is downloading. All
// suspension happens in the first loop; from the transaction on there must be no co_await, or
// other work on the same connection could run inside the open transaction.
QCoro::Task<std::optional<int>> SyncManagerService::applyEventPageOf(QPointer<SyncManagerService> self,
    ApiSyncService &cloud, QList<OrderedJson> entries, std::shared_ptr<CloudCatalogueApi::PhotoBudget> photos)
{
    // Resolves the database anew at each call instead of holding a pointer across waits, and gives
    // null once the service is gone.
    const DatabaseOfEngine databaseOf
        = [self]() -> sql::Database * { return self ? self->localDatabase().database() : nullptr; };
    QList<PreparedEvent> prepared;
    prepared.reserve(entries.size());
    for (OrderedJson &entry : entries) {
        prepared.append(co_await prepareEvent(std::move(entry), cloud, databaseOf, photos));
        // Nothing has been written yet, so leaving here loses no more than the prepared work.
        if (!self)
            co_return std::nullopt;
    }
    // Asked for again, because the pointer prepareEvent used may no longer hold after the waits.
    sql::Database *db = databaseOf();
    if (!db) {
        QIV_WARN("Sync") << "Error applying events: " + self->localDatabase().lastError();
        co_return std::nullopt;
    }
    // One transaction for the page: a page of 200 entries is one commit,
    // not 200, on a file that is synced to disk at every commit.
    sql::Transaction page(*db);
    if (!page.isActive()) {
        QIV_WARN("Sync") << "Error applying events: " + page.errorText();
        co_return std::nullopt;
    }
    int applied = 0;
    // Entries are applied in page order, so a later change to the same record lands on top of an
    // earlier one. A failure does not end the loop: of three entries, one new, one already
    // recorded and one with an unreadable quantity, the count is 1 and the page still commits.
    for (const PreparedEvent &event : prepared) {
        if (applyPreparedEvent(*db, event))
            ++applied;
    }
    // If the commit fails, the savepoints inside it count for nothing, so the tally is discarded
    // and nullopt is returned.
    if (const Result<void> committed = page.commit(); !committed) {
        QIV_WARN("Sync") << "Error applying events: " + committed.errorMessage();
        co_return std::nullopt;
    }
    co_return applied;
}

// Maps a payload to the row of one local table and hands it to the store. Exceptions from the
// field readers and store checks are turned into an Error, on which applyPreparedEvent rolls the
// entry back. The row values are listed by position, so their order must follow the store's row
// types.
Result<void> SyncManagerService::upsertFromEvent(sql::Database &db, const QString &table, const QString &recordId,
    const OrderedJson &payload, const QVariant &photoPath)
{
    try {
        // Computed before the table is looked at, so an unreadable sync_id fails the entry even
        // for a table with no branch below.
        const QString key = eventLocalKey(table, recordId, payload);
        EventRecordStore store(db);
        auto name = [&payload](const char *fallback) {
            return eventOr(eventMember(payload, "name"), QString::fromUtf8(fallback));
        };

        if (table == QLatin1String("categories")) {
            const QVariant categoryName = name("Unnamed");
            eventCheck(store.upsertCategory({ key, categoryName,
                eventOr(eventMember(payload, "icon"), QStringLiteral("📁")), eventCreatedAt(payload) }));
            QIV_INFO("Sync") << "✓ Category upserted: " + categoryName.toString();
        } else if (table == QLatin1String("products")) {
            const auto local = eventChecked(store.localProduct(key));
            // In this function the pending state guards only the recipe; the product row is passed
            // to upsertProduct either way.
            const bool pending = local && local->syncStatus == QLatin1String("pending");
            QVariant categoryId;
            // The category's sync id is preferred because it matches the key categories are stored
            // under; the plain category id is the second choice.
            if (const OrderedJson *category = eventMember(payload, "category_sync_id")) {
                if (!category->is_string())
                    throw EventFieldError("category_sync_id is not text");
                categoryId = QString::fromStdString(category->get<std::string>());
            } else {
                categoryId = eventText(eventFirst(payload, "category_id", "categoryId"));
            }
            const QVariant productName = name("Unnamed");
            const QVariant trackingMode
                = eventOr(eventFirst(payload, "tracking_mode", "trackingMode"), QStringLiteral("none"));
            // With tracking mode "product", a cloud stock of 10 and 3 pending units are written as
            // 7. Other modes keep the 10.
            double stock = eventNumber(eventMember(payload, "stock"));
            // The cloud's figure does not count held orders and unsent sales
            // yet; written as it is, a sold-out product could be sold again.
            if (trackingMode.toString() == QLatin1String("product"))
                stock -= PendingDeductions::products(db).value(key);
            eventCheck(store.upsertProduct({ key, productName, eventNumber(eventMember(payload, "price")), categoryId,
                eventFlag(eventFirst(payload, "is_available", "isAvailable"), 1), stock, trackingMode,
                eventValue(eventMember(payload, "description")), eventNumber(eventMember(payload, "cost_price")),
                eventValue(eventMember(payload, "sku")), photoPath, eventCreatedAt(payload) }));
            // A product with unsent local changes keeps its local recipe.
            if (!pending) {
                const OrderedJson *recipe = eventMember(payload, "raw_materials");
                // A raw_materials field that is not an array gives way to recipe. If neither is an
                // array the stored recipe is left alone, whereas an empty array clears it.
                if (!recipe || !recipe->is_array())
                    recipe = eventMember(payload, "recipe");
                if (recipe && recipe->is_array()) {
                    CataloguePullStore recipes(db);
                    // The recipe is replaced as a whole, so materials dropped in the cloud
                    // disappear here too. Should a later row throw, the entry's savepoint brings
                    // the old rows back.
                    eventCheck(recipes.clearRecipe(key));
                    for (const OrderedJson &material : *recipe) {
                        const OrderedJson *materialId = eventMember(material, "raw_material_id");
                        const QString materialText = materialId ? CloudValue::textOf(*materialId) : QString();
                        // A line without a material id has nothing to refer to and is passed over
                        // without failing the product.
                        if (materialText.isEmpty())
                            continue;
                        const OrderedJson *used = eventMember(material, "quantity_used");
                        if (used && !used->is_number())
                            throw EventFieldError("quantity_used is not a number");
                        // The row id is derived from both keys, so product "p1" with material "7"
                        // gives "prm_p1_7" on each run. A missing quantity_used counts as 1.0.
                        eventCheck(recipes.writeRecipeRow({ QStringLiteral("prm_") + key + u'_' + materialText, key,
                            materialText, used ? used->get<double>() : 1.0,
                            eventOr(eventMember(material, "unit"), QStringLiteral("pcs")).toString() }));
                    }
                }
            }
            QIV_INFO("Sync") << "✓ Product & Recipe upserted: " + productName.toString()
                    + ", isPending=" + (pending ? QStringLiteral("true") : QStringLiteral("false"));
        } else if (table == QLatin1String("promos")) {
            const QVariant promoName = name("Unnamed");
            eventCheck(
                store.upsertPromo({ key, promoName, eventOr(eventMember(payload, "type"), QStringLiteral("percent")),
                    eventNumber(eventMember(payload, "value")),
                    eventNumber(eventFirst(payload, "min_transaction", "min_order")),
                    eventFlag(eventMember(payload, "is_active"), 1), eventValue(eventMember(payload, "description")),
                    eventOr(eventMember(payload, "scope"), QStringLiteral("per_transaksi")),
                    eventText(eventMember(payload, "product_id")), eventValue(eventMember(payload, "start_date")),
                    eventValue(eventMember(payload, "end_date")), eventCreatedAt(payload) }));
            QIV_INFO("Sync") << "✓ Promo upserted: " + promoName.toString();
        } else if (table == QLatin1String("raw_materials")) {
            const QVariant materialName = name("Unnamed");
            // Stock is taken from the cloud as it is; unlike products, no pending deductions are
            // subtracted here.
            eventCheck(store.upsertRawMaterial(
                { key, materialName, eventOr(eventMember(payload, "unit"), QStringLiteral("pcs")),
                    eventNumber(eventMember(payload, "stock")), eventNumber(eventMember(payload, "cost_price")),
                    eventCreatedAt(payload) }));
            QIV_INFO("Sync") << "✓ RawMaterial upserted: " + materialName.toString();
        } else if (table == QLatin1String("transactions")) {
            const auto local = eventChecked(store.localTransaction(key));
            // The local sale has not been sent yet, so the cloud's version must not overwrite it.
            // Returning success records the entry as handled.
            if (local && local->syncStatus == QLatin1String("pending")) {
                QIV_INFO("Sync") << "Skip tx — still pending: " + key;
                return {};
            }
            const OrderedJson *customer = eventFirst(payload, "customer_id", "customerId");
            // Gaps are filled from the key: it serves as order id, and its first eight characters
            // form the number, so "a1b2c3d4-55" gives "TRX-a1b2c3d4". The table_name read here
            // belongs to the payload, not to the entry field that chose this branch. A missing
            // customer id keeps the one already stored locally.
            eventCheck(store.upsertTransaction({ key, eventOr(eventMember(payload, "order_id"), key),
                eventOr(eventMember(payload, "order_number"), QStringLiteral("TRX-") + key.left(8)),
                eventOr(eventMember(payload, "order_type"), QStringLiteral("dine_in")),
                eventValue(eventMember(payload, "table_name")), eventValue(eventFirst(payload, "table_id", "tableId")),
                customer ? eventText(customer)
                         : (local ? local->columns.value(QStringLiteral("customerId")) : QVariant()),
                eventValue(eventMember(payload, "customer_name")),
                eventOr(eventMember(payload, "cashier_name"), QStringLiteral("Kasir")),
                eventItemsText(db, eventMember(payload, "items")), eventPaymentsText(eventMember(payload, "payments")),
                eventNumber(eventMember(payload, "subtotal")), eventNumber(eventMember(payload, "discount")),
                eventNumber(eventMember(payload, "tax")), eventNumber(eventMember(payload, "service_charge")),
                eventNumber(eventMember(payload, "grand_total")),
                eventOr(eventMember(payload, "status"), QStringLiteral("completed")), eventCreatedAt(payload) }));
            QIV_INFO("Sync") << "✓ Transaction upserted from server: " + key;
        } else if (table == QLatin1String("customers")) {
            const auto local = eventChecked(store.localCustomer(key));
            // Customers are shielded in the failed state as well as the pending one, since in both
            // the local changes have yet to reach the cloud.
            if (local
                && (local->syncStatus == QLatin1String("pending") || local->syncStatus == QLatin1String("failed"))) {
                QIV_INFO("Sync") << "Skip customer event — lokal masih pending: " + key;
                return {};
            }
            // Reads a column of the existing local row, or null for a customer not known here.
            auto kept = [&local](const char *column) {
                return local ? local->columns.value(QString::fromLatin1(column)) : QVariant();
            };
            // For fields the payload may leave out: a present value replaces the local one, an
            // absent one keeps it. This works only where the payload field and the local column
            // share a name.
            auto payloadOrKept = [&](const char *key) {
                const OrderedJson *value = eventMember(payload, key);
                return value ? eventValue(value) : kept(key);
            };
            const OrderedJson *group = eventMember(payload, "group_id");
            const OrderedJson *points = eventMember(payload, "points");
            const QVariant keptSyncId = kept("sync_id");
            const QVariant customerName = name("Pelanggan");
            // A non-empty local sync_id is kept, otherwise the key takes its place. The server id,
            // total spent and visit count are not read from the payload at all; they come from the
            // local row, with 0 for a missing total or count. A cloud group 5 becomes "srv_5",
            // while a kept group id is already in local form and gets no second prefix.
            eventCheck(store.upsertCustomer({ key,
                keptSyncId.isNull() || keptSyncId.toString().isEmpty() ? QVariant(key) : keptSyncId, kept("server_id"),
                customerName, eventValue(eventMember(payload, "phone")), eventValue(eventMember(payload, "email")),
                payloadOrKept("birth_date"), payloadOrKept("address"), payloadOrKept("notes"),
                group ? QVariant(QStringLiteral("srv_") + CloudValue::textOf(*group)) : kept("group_id"),
                QVariant::fromValue(points ? CloudValue::integerOf(*points) : kept("points").toLongLong()),
                kept("total_spent").isNull() ? QVariant(0.0) : kept("total_spent"),
                kept("visit_count").isNull() ? QVariant(0) : kept("visit_count") }));
            QIV_INFO("Sync") << "✓ Customer upserted: " + customerName.toString();
        } else if (table == QLatin1String("attendances")) {
            // Both forms are stored: the prefixed id names the local row, and the unprefixed key
            // goes along as the last value.
            const QString id = eventAttendanceId(key);
            eventCheck(store.upsertAttendance({ id, eventText(eventFirst(payload, "user_id", "userId")),
                eventValue(eventFirst(payload, "user_name", "userName")),
                eventOr(eventMember(payload, "type"), QStringLiteral("check_in")),
                eventValue(eventFirst(payload, "timestamp", "created_at")), eventValue(eventMember(payload, "note")),
                eventValue(eventFirst(payload, "photo_path", "photoPath")), key }));
            QIV_INFO("Sync") << "✓ Attendance upserted: " + id;
        } else {
            // An unknown table is not an error: the entry succeeds, is recorded and is counted as
            // applied.
            QIV_INFO("Sync") << "_upsertFromEvent: unhandled table `" + table + "` — skip";
        }
    } catch (const std::exception &error) {
        return Error { QString::fromUtf8(error.what()) };
    }
    return {};
}

// Finds the table in a fixed list and removes one row by key. Transactions are not in that list,
// so a DELETE for them changes nothing, yet it still succeeds and is recorded.
Result<void> SyncManagerService::deleteFromEvent(
    sql::Database &db, const QString &table, const QString &recordId, const OrderedJson &payload)
{
    // Ties the cloud's table name to the store's table and the log text. The names can differ, as
    // with "attendances" and Attendance.
    struct Deletion
    {
        const char *cloudTable;
        EventRecordStore::Table table;
        const char *message;
    };
    static constexpr Deletion kDeletions[] = {
        { "categories", EventRecordStore::Table::Categories, "✓ Category deleted: " },
        { "products", EventRecordStore::Table::Products, "✓ Product deleted: " },
        { "promos", EventRecordStore::Table::Promos, "✓ Promo deleted: " },
        { "raw_materials", EventRecordStore::Table::RawMaterials, "✓ RawMaterial deleted: " },
        { "customers", EventRecordStore::Table::Customers, "✓ Customer deleted: " },
        { "attendances", EventRecordStore::Table::Attendance, "✓ Attendance deleted: " },
    };
    try {
        for (const Deletion &deletion : kDeletions) {
            if (table != QLatin1String(deletion.cloudTable))
                continue;
            // The key must be formed just as upsertFromEvent forms it, including the attendance
            // prefix, or the row written earlier would not be found.
            QString key = eventLocalKey(table, recordId, payload);
            if (deletion.table == EventRecordStore::Table::Attendance)
                key = eventAttendanceId(key);
            // Removing zero rows also counts as success, so deleting a record this device never
            // had does not fail the entry.
            const int rows = eventChecked(EventRecordStore(db).remove(deletion.table, key));
            QIV_INFO("Sync") << QString::fromUtf8(deletion.message) + key + QStringLiteral(" (%1 rows)").arg(rows);
            return {};
        }
    } catch (const std::exception &error) {
        return Error { QString::fromUtf8(error.what()) };
    }
    QIV_INFO("Sync") << "_deleteFromEvent: unhandled table `" + table + "`";
    return {};
}
