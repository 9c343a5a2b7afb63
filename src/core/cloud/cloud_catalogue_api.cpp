/*
 * Brings categories, products, promos and raw materials from the cloud into the local database,
 * and sends one availability switch the other way. Incremental pulls answer a count, full pulls
 * answer true or report the failure. Both product pulls work in two phases: they first settle the
 * photos, where downloads may suspend them, and then write without suspending. PreparedProduct
 * carries pointers into the parsed answer from one phase to the other, so that answer must stay
 * alive and unmoved. Products waiting for upload are checked for in both phases, because a sale or
 * edit can happen during a download.
 */
#include "cloud/cloud_catalogue_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_value.h"
#include "store/catalogue/catalogue_pull_store.h"
#include "store/database/local_database.h"
#include "store/sales/pending_deductions.h"
#include "store/sql/transaction.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QUrl>

#include <initializer_list>
#include <string>
#include <unordered_set>

namespace {

// Without a time the plain path is asked for, and incrementalPullProducts then treats the answer
// as the complete list. The time is percent-encoded because a bare plus sign in a query is
// commonly read as a space: an offset of +07:00 goes out as %2B07%3A00.
QString catalogueQuery(const QString &path, const std::optional<QString> &updatedAfter)
{
    if (!updatedAfter)
        return path;
    return path + QStringLiteral("?updated_after=") + QString::fromLatin1(QUrl::toPercentEncoding(*updatedAfter));
}

// The answer object of a 200, or why there is none. Other statuses are the
// empty string with no value: the pull answers 0 without an error line.
struct CatalogueAnswer
{
    // At most one of the two fields is filled. Both stay empty for a status such as 503, so a
    // caller has to look at the error as well to tell a quiet non-answer from a failure.
    std::optional<OrderedJson> object;
    QString error;
};

// Sorts a response into the three outcomes of CatalogueAnswer. The checks go from transport to
// status to body, so a body is parsed only when it came with a 200.
CatalogueAnswer catalogueAnswerOf(const ApiResponse &response)
{
    if (!response.hasResponse())
        return { std::nullopt, response.error };
    if (response.statusCode != 200)
        return {};
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed)
        return { std::nullopt, parsed.errorMessage() };
    if (!parsed->is_object())
        return { std::nullopt, QStringLiteral("answer is not a JSON object") };
    return { std::move(parsed).value(), QString() };
}

// A sync_id that is present and not null wins over id. With neither, the result is the empty
// string, which incrementalPullProducts takes as the reason to skip a record.
QString catalogueIdOf(const OrderedJson &record)
{
    if (const OrderedJson *syncId = CloudValue::member(record, "sync_id"))
        return CloudValue::textOf(*syncId);
    return CloudValue::textOr(record, "id", QStringLiteral(""));
}

// An absent or null field gives an invalid QVariant, which keeps "not set" apart from 0. A value
// of the wrong type or range throws instead of becoming a number, and that fails the whole
// product: the incremental pull skips it, the full download stops there. The key is part of the
// message so the log names the field.
QVariant catalogueStrictNumber(const OrderedJson &record, const char *key, bool integer)
{
    const OrderedJson *value = CloudValue::member(record, key);
    if (!value)
        return {};
    if (!value->is_number())
        throw std::runtime_error(std::string(key) + " is not a number");
    if (!integer)
        return value->get<double>();
    const std::optional<qint64> whole = JsonUtil::toInteger(*value);
    if (!whole)
        throw std::runtime_error(std::string(key) + " is out of range");
    return QVariant::fromValue(*whole);
}

// The product pulls and the full raw material pull take this once and share the stamp among their
// rows; elsewhere it is asked for per record, as a fallback for a missing creation time.
QString catalogueNow()
{
    return IsoTime::nowLocalIso();
}

// A product record read into its row; throws when a strict field is wrong.
CataloguePullStore::Product productRowOf(const OrderedJson &record, const QString &id, const QString &now)
{
    // Two fields are not final here. photoPath stays unset and stock is the cloud's own figure;
    // both callers fill in the settled photo and take off the held deductions before they write
    // the row.
    CataloguePullStore::Product row;
    row.id = id;
    row.name = CloudValue::textOr(record, "name", QStringLiteral(""));
    row.sku = CloudValue::text(record, "sku");
    // The sync id of the category is preferred to its plain id. The full download replaces this
    // choice afterwards with its own mapping from the categories it has just written.
    if (const OrderedJson *category = CloudValue::member(record, "category_sync_id"))
        row.categoryId = CloudValue::textOf(*category);
    else
        row.categoryId = CloudValue::text(record, "category_id");
    row.price = CloudValue::lenientNumber(record, "price");
    row.costPrice = CloudValue::lenientNumber(record, "cost_price");
    row.stock = CloudValue::lenientNumber(record, "stock");
    // A product without a mode becomes "none", so the callers, which compare with "product", leave
    // its stock as the cloud gave it.
    row.trackingMode = CloudValue::textOr(record, "tracking_mode", QStringLiteral("none"));
    row.description = CloudValue::text(record, "description");
    if (const OrderedJson *photos = CloudValue::member(record, "photos"))
        row.photos = CloudValue::jsonText(*photos);
    row.isAvailable = CloudValue::flag(record, "is_available");
    row.isPriceNegotiable = CloudValue::flag(record, "is_price_negotiable");
    row.maxDiscountPct = catalogueStrictNumber(record, "max_discount_pct", false);
    const OrderedJson *sortOrder = CloudValue::member(record, "sort_order");
    // Like a sort order that is no number, one out of range is unreadable.
    row.sortOrder = sortOrder && sortOrder->is_number() ? JsonUtil::toInteger(*sortOrder).value_or(0) : 0;
    row.requiresLabel = CloudValue::flag(record, "requires_label");
    row.isPackage = CloudValue::flag(record, "is_package");
    row.discountAsPromoCost = CloudValue::flag(record, "discount_as_promo_cost");
    row.isBilling = CloudValue::flag(record, "is_billing");
    row.hourlyRate = catalogueStrictNumber(record, "hourly_rate", false);
    row.defaultDurationMinutes = catalogueStrictNumber(record, "default_duration_minutes", true);
    row.updatedAt = CloudValue::text(record, "updated_at");
    row.createdAt = CloudValue::textOr(record, "created_at", now);
    return row;
}

// Absent, null, empty and non-list values all come back as null, so callers need one test. In
// writeProductParts this means an empty "recipe" or "bundle_items" leaves the stored rows alone,
// since the clearing happens only after this test has passed.
const OrderedJson *catalogueNonEmptyList(const OrderedJson &record, const char *key)
{
    const OrderedJson *list = CloudValue::member(record, key);
    return list && list->is_array() && !list->empty() ? list : nullptr;
}

// Clears the option's stored recipe and writes the given one. A null or non-list value for the
// materials still clears, so the option ends up without a recipe. Any failure is thrown, which
// fails the product the option belongs to.
void writeOptionRecipe(CataloguePullStore &store, const QString &extraId, const OrderedJson *materials)
{
    // One transaction: the option's recipe is replaced whole or not at all.
    sql::Transaction recipe(store.database());
    Result<void> written = store.clearExtraRecipe(extraId);
    if (materials && materials->is_array()) {
        for (const OrderedJson &material : *materials) {
            if (!written)
                break;
            const QString materialId = CloudValue::textOr(material, "raw_material_id", QStringLiteral(""));
            const double quantity = CloudValue::lenientNumber(material, "quantity_used");
            // An entry without a material id or with a quantity of 0 or less is left out without a
            // log line, and the remaining materials are still written.
            if (materialId.isEmpty() || quantity <= 0)
                continue;
            // The row id is built from both keys, so the same pair gets the same id on every pull:
            // option e1 with material m2 gives exrm_e1_m2.
            written = store.writeExtraRecipeRow({ QStringLiteral("exrm_") + extraId + u'_' + materialId, extraId,
                materialId, quantity, CloudValue::textOr(material, "unit", QStringLiteral("pcs")) });
        }
    }
    // A failed clear or row write leaves before the commit. Since written is tested at the top of
    // each loop turn, the first error is the one reported here.
    if (!written)
        throw std::runtime_error(written.errorMessage().toStdString());
    if (const Result<void> committed = recipe.commit(); !committed)
        throw std::runtime_error(committed.errorMessage().toStdString());
}

// Turns a Result into an exception, so that a failure deep inside a group or option unwinds
// straight to the guard around its product without every level passing it on.
void throwIfFailed(const Result<void> &result)
{
    if (!result)
        throw std::runtime_error(result.errorMessage().toStdString());
}

// The log lines of products written in one transaction, held back until the
// transaction's content is final: products written a second time (after one
// failed part-way) must not log their lines twice.
class HeldPullLog
{
public:
    // Built only when debug lines are logged at all.
    template <typename Line> void debug(Line line)
    {
        // The line comes in as a callable, so its text is only put together when debug output is
        // on. It runs right here, which is why callers may capture their locals by reference.
        if (lcQiv().isDebugEnabled())
            m_lines.append({ QtDebugMsg, line() });
    }
    void warn(QString line) { m_lines.append({ QtWarningMsg, std::move(line) }); }
    // Prints the lines in the order they were added and empties the list, so a second call prints
    // nothing. A log destroyed without this call drops its lines, which is how the lines of a
    // rolled-back attempt disappear.
    void flush()
    {
        for (const auto &[type, line] : std::as_const(m_lines)) {
            if (type == QtDebugMsg)
                QIV_DEBUG("API") << line;
            else
                QIV_WARN("API") << line;
        }
        m_lines.clear();
    }

private:
    QList<std::pair<QtMsgType, QString>> m_lines;
};

// A product's recipe rows; a row that fails is logged and skipped.
int writeRecipeRows(
    CataloguePullStore &store, const OrderedJson &recipe, const QString &productId, const char *pull, HeldPullLog &log)
{
    // Counts only the rows the store accepted: three materials of which one is refused give 2. A
    // refused row does not throw, so the product itself is still written.
    int written = 0;
    for (const OrderedJson &material : recipe) {
        const QString materialId = CloudValue::textOr(material, "raw_material_id", QStringLiteral(""));
        // Product p1 with material m2 gets the id p1_m2, the same on each pull.
        const Result<void> row = store.writeRecipeRow({ productId + u'_' + materialId, productId, materialId,
            CloudValue::lenientNumber(material, "quantity_used"),
            CloudValue::textOr(material, "unit", QStringLiteral("")) });
        if (row)
            ++written;
        else
            log.warn(QString::fromLatin1(pull) + ": lewati resep " + materialId + " produk " + productId + " — "
                + row.errorMessage());
    }
    return written;
}

// An option group with its options and their recipes; answers the group id.
std::string writeOptionGroup(CataloguePullStore &store, const OrderedJson &group, const std::string &now)
{
    // The group row is written before its options because they carry its id. The link to a product
    // is left to the caller, which needs the returned id for it.
    std::string groupId = CloudValue::utf8Or(group, "id", "");
    throwIfFailed(store.writeExtraGroup({ groupId, CloudValue::utf8Or(group, "name", ""),
        CloudValue::utf8Or(group, "selection_mode", "single"), CloudValue::flag(group, "is_required"), now }));
    const OrderedJson *items = CloudValue::member(group, "items");
    if (!items || !items->is_array())
        return groupId;
    for (const OrderedJson &option : *items) {
        const CataloguePullStore::Extra extra { CloudValue::utf8Or(option, "id", ""), groupId,
            CloudValue::utf8Or(option, "name", ""), CloudValue::lenientNumber(option, "price"), now,
            CloudValue::utf8Or(option, "stock_mode", "none") };
        // Unlike a refused recipe row, a refused option throws and takes the whole product with
        // it.
        throwIfFailed(store.writeExtra(extra));
        // Other stock modes leave the recipe rows of the option untouched. With mode "recipe" but
        // no "raw_materials", a null pointer goes in and the stored recipe is cleared.
        if (extra.stockMode == "recipe")
            writeOptionRecipe(store, QString::fromStdString(extra.id), CloudValue::member(option, "raw_materials"));
    }
    return groupId;
}

// Billing units are replaced only when the answer names them (even as
// null), and in one transaction: a failure never leaves the table empty.
void replaceBillingUnits(CataloguePullStore &store, const OrderedJson &answer, const char *pull)
{
    if (!answer.contains("billing_units"))
        return;
    // For an answer with "billing_units": null, this pointer is null while the key exists. The
    // loop is then skipped and the cleared table is committed empty.
    const OrderedJson *units = CloudValue::member(answer, "billing_units");
    sql::Transaction replace(store.database());
    Result<void> cleared = store.clearBillingUnits();
    if (cleared && units && units->is_array()) {
        for (const OrderedJson &unit : *units) {
            const QString id = catalogueIdOf(unit);
            // A refused unit only costs itself: it is logged, and the replacement goes on with the
            // others and is still committed.
            const Result<void> row = store.writeBillingUnit(id, CloudValue::textOr(unit, "name", QStringLiteral("")));
            if (!row)
                QIV_WARN("API") << QString::fromLatin1(pull) + ": lewati billing_unit " + id + " — "
                        + row.errorMessage();
        }
    }
    // The same variable takes the outcome of the commit, so the one warning below covers a failed
    // clear and a failed commit alike. Neither is passed to the caller, and the pull's answer does
    // not change because of billing units.
    if (cleared)
        cleared = replace.commit();
    if (!cleared)
        QIV_WARN("API") << QString::fromLatin1(pull) + " error: " + cleared.errorMessage();
}

// Everything of one product below its row: recipe, package components,
// option groups, options and their recipes.
void writeProductParts(CataloguePullStore &store, const OrderedJson &record, const QString &productId,
    const std::string &now, HeldPullLog &log)
{
    // The stored recipe is cleared only when the cloud sent a list with entries. Clearing and
    // writing happen inside the transaction the caller opened, so a later throw in this product
    // takes both back.
    if (const OrderedJson *recipe = catalogueNonEmptyList(record, "recipe")) {
        throwIfFailed(store.clearRecipe(productId));
        const int written = writeRecipeRows(store, *recipe, productId, "incrementalPullProducts", log);
        log.debug([&] { return QStringLiteral("Recipe synced for product %1: %2 bahan").arg(productId).arg(written); });
    }
    if (const OrderedJson *components = catalogueNonEmptyList(record, "bundle_items")) {
        throwIfFailed(store.clearPackageItems(productId));
        // The position counts each component in the list, refused ones too. If the second of three
        // is refused, the others keep positions 0 and 2, so the order of the cloud's list
        // survives.
        int sortOrder = 0;
        for (const OrderedJson &component : *components) {
            const QString componentId = CloudValue::textOr(component, "product_id", QStringLiteral(""));
            // A component without a quantity counts as one piece. The separate lookup is needed to
            // tell a missing quantity from one that is present, which goes through the lenient
            // reading.
            const OrderedJson *quantity = CloudValue::member(component, "quantity");
            const Result<void> row
                = store.writePackageItem({ productId + QStringLiteral("_pkg_") + componentId, productId, componentId,
                    quantity ? CloudValue::lenientNumber(component, "quantity") : 1.0, sortOrder++ });
            if (!row)
                log.warn("incrementalPullProducts: lewati komponen paket " + componentId + " produk " + productId
                    + " — " + row.errorMessage());
        }
    }
    // The links are cleared before the list is looked at, so a product whose groups were all
    // removed in the cloud loses them here as well. The groups themselves are not removed, as
    // other products may link to them.
    throwIfFailed(store.clearExtraGroupLinks(productId));
    const OrderedJson *groups = catalogueNonEmptyList(record, "extra_groups");
    if (!groups)
        return;
    for (const OrderedJson &group : *groups) {
        // A group shared by several products is written again for each of them in the incremental
        // pull. The full download avoids this with its set of groups already seen.
        const std::string groupId = writeOptionGroup(store, group, now);
        throwIfFailed(store.writeExtraGroupLink(productId, groupId));
    }
    log.debug([&] {
        return QStringLiteral("Extra Groups synced for product %1: %2 groups").arg(productId).arg(groups->size());
    });
}

// A product made ready for writing: its photo is settled before any write,
// so the writes run without waiting in between.
struct PreparedProduct
{
    // Points into the parsed answer, which the pulling coroutine owns. The answer must not be
    // moved or changed until the writes are done.
    const OrderedJson *record = nullptr;
    QString id;
    // Ends up as an existing local file, a freshly cached file or the remote address, and stays
    // invalid when the product has no usable photo.
    QVariant photoPath;
    // Photo downloads waited for before its local row was read.
    int waitsBefore = 0;
};

// The products of one transaction of an incremental pull.
struct PulledChunk
{
    // The struct only borrows: its references point at locals of incrementalPullProducts, so it
    // must not outlive one turn of that loop.
    CataloguePullStore &store;
    const QList<PreparedProduct> &products;
    // The chunk covers the indexes from first up to, but not including, end.
    qsizetype first = 0;
    qsizetype end = 0;
    const PendingDeductions::Totals &held;
    const QString &now;
    const std::string &nowUtf8;
    // Photo downloads waited for before the writes.
    int waits = 0;
};

// Whether the product's local row now waits for its upload, after `waits`
// photo downloads: only while the pull waited for a photo can anything else
// write the row, so it is read again only then. Throws when it cannot be read.
bool pendingSincePrepared(CataloguePullStore &store, const PreparedProduct &product, int waits)
{
    // A product notes the count before its own download, so that download counts too. With 5 waits
    // in all, a product read after 2 is read again, while one read after all 5 is not, since
    // nothing could run in between.
    if (waits <= product.waitsBefore)
        return false;
    const auto local = store.localProduct(product.id);
    if (!local)
        throw std::runtime_error(local.errorMessage().toStdString());
    // A product that has no local row is not pending, so new products pass this check and get
    // written.
    return *local && (*local)->isPending();
}

// One product of an incremental pull with everything below it; throws when
// it cannot be written. Whether it was (not when it waits for its upload).
bool writePulledProduct(const PulledChunk &chunk, const PreparedProduct &product, HeldPullLog &log)
{
    // The row was already checked while the photos were being settled. This second check covers an
    // edit made on the till while a later download was running; writing now would replace that
    // edit.
    if (pendingSincePrepared(chunk.store, product, chunk.waits)) {
        log.debug([&] { return "Skip product pull for " + product.id + " — local product is pending push"; });
        return false;
    }
    CataloguePullStore::Product row = productRowOf(*product.record, product.id, chunk.now);
    row.photoPath = product.photoPath;
    // Deductions still pending on this till are taken off the cloud's figure: a stock of 20 with 3
    // held is stored as 17. Other tracking modes keep the cloud's number.
    if (row.trackingMode == QLatin1String("product"))
        row.stock -= chunk.held.value(product.id);
    throwIfFailed(chunk.store.writeProduct(row));
    writeProductParts(chunk.store, *product.record, product.id, chunk.nowUtf8, log);
    return true;
}

// Writes the chunk's products inside its open transaction. Unguarded, the
// products go in without a savepoint each, which costs a copy of every page
// they touch; the answer is false as soon as one fails part-way, and the
// caller rolls the chunk back and writes it again guarded. Guarded, each
// product has its savepoint, so a bad one is skipped alone.
bool writePulledChunk(const PulledChunk &chunk, bool guarded, HeldPullLog &log)
{
    sql::Database &db = chunk.store.database();
    for (qsizetype index = chunk.first; index < chunk.end; ++index) {
        const PreparedProduct &product = chunk.products.at(index);
        if (!guarded) {
            try {
                // The answer is ignored because a product skipped as pending is no failure, and
                // without a savepoint there is nothing to commit for it.
                writePulledProduct(chunk, product, log);
            } catch (const std::exception &) {
                // The error text is dropped on purpose here: the guarded pass meets the failure
                // again and logs it with the product's id.
                return false;
            }
            continue;
        }
        sql::Transaction one(db);
        try {
            // A savepoint that could not be opened is thrown into the catch below, so it costs
            // this product only and is logged like any other failure.
            if (!one.isActive())
                throw std::runtime_error(one.errorText().toStdString());
            // Only a product that was really written is committed. One skipped as pending has
            // changed nothing.
            if (writePulledProduct(chunk, product, log))
                throwIfFailed(one.commit());
        } catch (const std::exception &error) {
            // Takes back the product row together with the recipe, components and groups written
            // so far, so no half product remains. The loop then goes on, which is why a guarded
            // pass ends with true.
            one.rollback();
            log.warn("incrementalPullProducts: lewati produk " + product.id + " — " + QString::fromUtf8(error.what()));
        }
    }
    return true;
}

// Decides whether a stored photo can be kept without a download. An address left over from an
// earlier failed or unbudgeted download starts with "http" and is turned down, and so is a path
// whose file is gone; in both cases the photo is looked for again.
bool isLocalPhoto(const QVariant &stored)
{
    const QString path = stored.toString();
    return !path.isEmpty() && !path.startsWith(QLatin1String("http")) && QFileInfo::exists(path);
}

// The list under `key` of a 200 answer, an empty list for other statuses,
// or none (the error logged under `operation`) when the answer failed.
std::optional<OrderedJson> catalogueListOf(const ApiResponse &response, const char *key, const char *operation)
{
    const CatalogueAnswer answer = catalogueAnswerOf(response);
    // Without an object the list starts as an empty array, which is right for a quiet non-200. For
    // a failed answer it is only a placeholder, as the test below also looks at answer.error.
    Result<OrderedJson> list
        = answer.object ? CloudValue::list(*answer.object, key) : Result<OrderedJson>(OrderedJson::array());
    if (!answer.error.isEmpty() || !list) {
        // When the answer itself failed, list holds no error of its own, so the message is taken
        // from whichever of the two has one.
        QIV_WARN("API") << QString::fromLatin1(operation)
                + " error: " + (answer.error.isEmpty() ? list.errorMessage() : answer.error);
        return std::nullopt;
    }
    return std::move(list).value();
}

} // namespace

// Only references are kept, so the client and the database must outlive this object and every pull
// that is still suspended.
CloudCatalogueApi::CloudCatalogueApi(CloudClient &client, LocalDatabase &database)
    : m_client(client), m_database(database)
{ }

// Categories come in the "/products" answer, so this asks for the same path as the product pull
// and reads only the "categories" list. An answer of 0 stands for nothing new as well as for a
// failure, which is told apart only in the log.
QCoro::Task<int> CloudCatalogueApi::incrementalPullCategories(std::optional<QString> updatedAfter)
{
    const ApiResponse response = co_await m_client.get(catalogueQuery(QStringLiteral("/products"), updatedAfter));
    const std::optional<OrderedJson> categories = catalogueListOf(response, "categories", "incrementalPullCategories");
    if (!categories || categories->empty())
        co_return 0;
    // The categories go in as one unit: the first refused row returns its error and the pull
    // answers 0. Products, in contrast, are skipped one by one.
    const Result<void> written = m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        CataloguePullStore store(db);
        for (const OrderedJson &category : *categories) {
            const QString id = catalogueIdOf(category);
            const Result<void> row = store.writeCategory({ id, CloudValue::textOr(category, "name", QStringLiteral("")),
                CloudValue::text(category, "icon"), CloudValue::textOr(category, "created_at", catalogueNow()) });
            if (!row)
                return row;
        }
        return {};
    });
    if (!written) {
        QIV_WARN("API") << "incrementalPullCategories error: " + written.errorMessage();
        co_return 0;
    }
    co_return int(categories->size());
}

QCoro::Task<int> CloudCatalogueApi::incrementalPullProducts(
    std::optional<QString> updatedAfter, std::shared_ptr<PhotoBudget> photos)
{
    // A caller can hand in one budget to share the allowed downloads among several pulls; without
    // it this pull gets a budget of its own.
    if (!photos)
        photos = std::make_shared<PhotoBudget>();
    const ApiResponse response = co_await m_client.get(catalogueQuery(QStringLiteral("/products"), updatedAfter));
    const CatalogueAnswer answer = catalogueAnswerOf(response);
    // The error is tested before the object, so a failure is logged while a non-200 status ends
    // the pull quietly just below.
    if (!answer.error.isEmpty()) {
        QIV_WARN("API") << "incrementalPullProducts error: " + answer.error;
        co_return 0;
    }
    if (!answer.object)
        co_return 0;
    const OrderedJson *products = CloudValue::member(*answer.object, "products");
    if (!products || !products->is_array()) {
        QIV_WARN("API") << "incrementalPullProducts error: \"products\" is not a list";
        co_return 0;
    }

    // Photos first, each product in its own guard.
    QList<PreparedProduct> prepared;
    // Counts the downloads that suspended this coroutine. Comparing it with a product's own note
    // tells the write phase whether other code had a chance to change the row.
    int waits = 0;
    for (const OrderedJson &record : *products) {
        const QString id = catalogueIdOf(record);
        if (id.isEmpty()) {
            QIV_WARN("API") << "incrementalPullProducts: lewati produk  — without an id";
            continue;
        }
        // The handle is asked for again on each turn, because the turn before may have been
        // suspended in a download.
        sql::Database *db = m_database.database();
        if (!db) {
            QIV_WARN("API") << "incrementalPullProducts error: " + m_database.lastError();
            co_return 0;
        }
        const Result<std::optional<CataloguePullStore::LocalProduct>> local = CataloguePullStore(*db).localProduct(id);
        if (!local) {
            QIV_WARN("API") << "incrementalPullProducts: lewati produk " + id + " — " + local.errorMessage();
            continue;
        }
        // Checked before the photo so that no download is spent on a product that will not be
        // written.
        if (*local && (*local)->isPending()) {
            QIV_DEBUG("API") << "Skip product pull for " + id + " — local product is pending push";
            continue;
        }
        // The current count is stored before this product's own download, so that download counts
        // as a chance for the row to change.
        PreparedProduct product { &record, id, QVariant(), waits };
        const QString remote = CloudValue::textOr(record, "photo_path", QStringLiteral(""));
        if (*local && isLocalPhoto((*local)->photoPath)) {
            product.photoPath = (*local)->photoPath;
        } else if (!remote.isEmpty()) {
            // The remote address is the fallback when the budget is used up or the download fails.
            // Since isLocalPhoto turns addresses down, a later pull that carries this product
            // tries again.
            product.photoPath = remote;
            if (photos->take()) {
                const std::optional<QString> cached
                    = co_await m_client.downloadAndCacheImage(remote, QStringLiteral("prod"));
                // Counted whether or not the download succeeded, since other code could run in
                // either case.
                ++waits;
                if (cached)
                    product.photoPath = *cached;
            }
        }
        prepared.append(product);
    }

    // No co_await follows from here to the end, so this handle, the deductions and the store all
    // belong to one uninterrupted stretch of work.
    sql::Database *db = m_database.database();
    if (!db) {
        QIV_WARN("API") << "incrementalPullProducts error: " + m_database.lastError();
        co_return 0;
    }
    // Read after the last download, so a sale made while photos were loading is already part of
    // the totals taken off the stock.
    const PendingDeductions::Totals held = PendingDeductions::products(*db);
    const QString now = catalogueNow();
    const std::string nowUtf8 = now.toStdString();
    CataloguePullStore store(*db);
    // Chunks keep each transaction short. With a chunk size of 50, for example, 120 products go in
    // as 0 to 49, 50 to 99 and 100 to 119. Chunks already committed stay even when a later one
    // cannot be opened or committed and the pull answers 0.
    for (qsizetype first = 0; first < prepared.size(); first += kProductsPerTransaction) {
        const PulledChunk chunk { store, prepared, first, std::min(prepared.size(), first + kProductsPerTransaction),
            held, now, nowUtf8, waits };
        // Failures are rare: the chunk is first written without a savepoint
        // per product, and again with them only when a product failed.
        for (bool guarded : { false, true }) {
            // Each attempt opens its own transaction and its own log, so the second attempt starts
            // from the state before the chunk and with no lines left over.
            sql::Transaction transaction(*db);
            if (!transaction.isActive()) {
                QIV_WARN("API") << "incrementalPullProducts error: " + transaction.errorText();
                co_return 0;
            }
            HeldPullLog log;
            if (!writePulledChunk(chunk, guarded, log)) {
                // Only the unguarded attempt can get here, because a guarded one answers true. The
                // chunk is therefore tried at most twice.
                transaction.rollback();
                continue;
            }
            log.flush();
            if (const Result<void> committed = transaction.commit(); !committed) {
                QIV_WARN("API") << "incrementalPullProducts error: " + committed.errorMessage();
                co_return 0;
            }
            break;
        }
    }

    // Runs after the product chunks are closed and in a transaction of its own, so trouble with
    // billing units does not undo any product.
    replaceBillingUnits(store, *answer.object, "incrementalPullProducts");

    // Only an answer asked for without a time lists everything, so only then does a missing
    // product mean it was deleted. In an answer limited by time, missing just means unchanged.
    if (!updatedAfter) {
        // Built from every record of the answer, not from the prepared ones. Products that were
        // skipped as pending or could not be written are listed too and so are not taken for
        // deleted ones.
        QSet<QString> listed;
        for (const OrderedJson &record : *products)
            listed.insert(catalogueIdOf(record));
        const Result<QStringList> local = store.productIdsNotPending();
        if (!local) {
            QIV_WARN("API") << "incrementalPullProducts error: " + local.errorMessage();
            // The products are already committed at this point, so their count is still the
            // answer; only the clean-up of deleted ones is left out.
            co_return int(products->size());
        }
        sql::Transaction deletions(*db);
        for (const QString &id : *local) {
            if (listed.contains(id))
                continue;
            // A product that cannot be deleted is logged and the others go on. The result has
            // three cases: deleted, left alone, and failed, and the middle one needs no log line.
            const Result<bool> deleted = store.deleteProductUnlessPending(id);
            if (deleted && *deleted)
                QIV_INFO("API") << "Product " + id + " sudah dihapus di server — dihapus dari lokal juga";
            else if (!deleted)
                QIV_WARN("API") << "incrementalPullProducts error: " + deleted.errorMessage();
        }
        if (const Result<void> committed = deletions.commit(); !committed)
            QIV_WARN("API") << "incrementalPullProducts error: " + committed.errorMessage();
    }
    // The number of records the cloud sent, including those that were skipped or refused, so it
    // can be higher than the number of rows written.
    co_return int(products->size());
}

// Opens no transaction around the list: promos are written one after the other, and when one is
// refused the earlier ones are not taken back, although the pull answers 0.
QCoro::Task<int> CloudCatalogueApi::incrementalPullPromos(std::optional<QString> updatedAfter)
{
    const ApiResponse response = co_await m_client.get(catalogueQuery(QStringLiteral("/promos"), updatedAfter));
    const std::optional<OrderedJson> promos = catalogueListOf(response, "promos", "incrementalPullPromos");
    if (!promos || promos->empty())
        co_return 0;
    sql::Database *db = m_database.database();
    if (!db) {
        QIV_WARN("API") << "incrementalPullPromos error: " + m_database.lastError();
        co_return 0;
    }
    CataloguePullStore store(*db);
    for (const OrderedJson &promo : *promos) {
        CataloguePullStore::Promo row;
        row.id = CloudValue::textOr(promo, "id", QStringLiteral(""));
        row.name = CloudValue::textOr(promo, "name", QStringLiteral(""));
        row.description = CloudValue::text(promo, "description");
        row.type = CloudValue::textOr(promo, "type", QStringLiteral("percent"));
        row.value = CloudValue::lenientNumber(promo, "value");
        // Two spellings of the key are accepted. "minOrder" is used when it is present and not
        // null, and "min_order" is read otherwise.
        row.minOrder = CloudValue::member(promo, "minOrder") ? CloudValue::lenientNumber(promo, "minOrder")
                                                             : CloudValue::lenientNumber(promo, "min_order");
        row.isActive = CloudValue::flag(promo, "isActive");
        row.isAutomatic = CloudValue::flag(promo, "isAutomatic");
        row.scope = CloudValue::textOr(promo, "scope", QStringLiteral("per_transaksi"));
        // The whole list of product ids is kept as JSON text in the single productId field.
        if (const OrderedJson *productIds = CloudValue::member(promo, "productIds"))
            row.productId = CloudValue::jsonText(*productIds);
        row.startDate = CloudValue::text(promo, "startDate");
        row.endDate = CloudValue::text(promo, "endDate");
        row.createdAt = CloudValue::textOr(promo, "createdAt", catalogueNow());
        if (const Result<void> written = store.writePromo(row); !written) {
            QIV_WARN("API") << "incrementalPullPromos error: " + written.errorMessage();
            co_return 0;
        }
    }
    co_return int(promos->size());
}

// Takes no time, since the request always asks for the whole list. The answer is the number of
// rows that really changed, so an unchanged list gives 0, the same as a failure.
QCoro::Task<int> CloudCatalogueApi::incrementalPullRawMaterials()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/stock/raw-materials"));
    const std::optional<OrderedJson> materials
        = catalogueListOf(response, "raw_materials", "incrementalPullRawMaterials");
    if (!materials || materials->empty())
        co_return 0;
    const Result<int> written = m_database.inTransaction([&](sql::Database &db) -> Result<int> {
        // Read inside the transaction, so the deductions and the stock figures written with them
        // come from the same state of the database.
        const PendingDeductions::Totals held = PendingDeductions::rawMaterials(db);
        CataloguePullStore store(db);
        int count = 0;
        for (const OrderedJson &material : *materials) {
            const QString id = CloudValue::textOr(material, "id", QStringLiteral(""));
            if (id.isEmpty())
                continue;
            const Result<std::optional<CataloguePullStore::LocalRawMaterial>> local = store.localRawMaterial(id);
            if (!local)
                return local.error();
            // Only a row that is pending and has no sync id yet is left alone. A pending row that
            // already has one takes the cloud's values, with its held deductions taken off below.
            if (*local && (*local)->syncStatus == QLatin1String("pending") && (*local)->syncId.isEmpty()) {
                QIV_DEBUG("API") << "Skip incrementalPull RM " + id + " — still pending local";
                continue;
            }
            // The stock is reduced by what is still held here: 12.5 from the cloud with 2 held is
            // stored as 10.5. The first failed row ends the loop with its error, and the pull
            // answers 0.
            const Result<bool> changed
                = store.writeRawMaterial({ id, CloudValue::textOr(material, "name", QStringLiteral("")),
                    CloudValue::textOr(material, "unit", QStringLiteral("pcs")),
                    CloudValue::lenientNumber(material, "stock") - held.value(id),
                    CloudValue::lenientNumber(material, "cost_price"),
                    CloudValue::textOr(material, "created_at", catalogueNow()) });
            if (!changed)
                return changed.error();
            // The cloud answers its whole list every cycle: only a row it
            // changed is news.
            if (*changed)
                ++count;
        }
        return count;
    });
    if (!written) {
        QIV_WARN("API") << "incrementalPullRawMaterials error: " + written.errorMessage();
        co_return 0;
    }
    if (*written > 0)
        QIV_INFO("API") << QStringLiteral("incrementalPullRawMaterials: %1 bahan baku updated").arg(*written);
    co_return *written;
}

namespace {

// The answer object of the full product download; throws on a non-200
// answer, no answer, or a body that is not JSON.
OrderedJson fullProductAnswerOf(const ApiResponse &response)
{
    if (!response.hasResponse())
        throw std::runtime_error(response.error.toStdString());
    // The body is cut to 200 characters to keep a long error page out of the log. It is decoded
    // first, so the cut cannot fall inside a multi-byte UTF-8 sequence.
    if (response.statusCode != 200)
        throw std::runtime_error(QStringLiteral("HTTP %1 — %2")
                                     .arg(response.statusCode)
                                     .arg(QString::fromUtf8(response.body).left(200))
                                     .toStdString());
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed)
        throw std::runtime_error(parsed.errorMessage().toStdString());
    return std::move(parsed).value();
}

// The list under `key`, read in place (the product list is megabytes), or
// `none` when it is absent or null; throws when it is something else.
const OrderedJson &fullPullList(const OrderedJson &answer, const char *key, const OrderedJson &none)
{
    // The result refers either into answer or to none, so both must outlive it. That is why the
    // callers keep an empty array in a local variable instead of passing a temporary.
    const OrderedJson *list = CloudValue::member(answer, key);
    if (!list)
        return none;
    if (!list->is_array())
        throw std::runtime_error(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)).toStdString());
    return *list;
}

// 1 for true, the number 1 or the text "1".
int fullPullAvailability(const OrderedJson &record)
{
    // Text is handled here: "1" gives 1 and any other text, such as "true", gives 0. All other
    // values are left to CloudValue::flag.
    const OrderedJson *value = CloudValue::member(record, "is_available");
    if (value && value->is_string())
        return value->get<std::string>() == "1" ? 1 : 0;
    return CloudValue::flag(record, "is_available");
}

// A product of the full download that could not be written; the ones
// before it are kept.
class ListedProductFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What both write attempts of the full download share. It only refers to locals of
// fullPullProducts. In contrast to PulledChunk it spans the whole list, because the full download
// is written in a single transaction.
struct ListedCatalogue
{
    CataloguePullStore &store;
    const OrderedJson &categories;
    const QList<PreparedProduct> &products;
    const QString &now;
    const std::string &nowUtf8;
    // Photo downloads waited for before the writes.
    int waits = 0;
};

// One product of the full download with its option groups and recipe;
// throws when it cannot be written.
void writeListedProduct(const ListedCatalogue &listed, const PreparedProduct &product,
    const QHash<QString, QString> &categoryIds, const PendingDeductions::Totals &held,
    std::unordered_set<std::string> &groupsSeen, HeldPullLog &log)
{
    CataloguePullStore &store = listed.store;
    // Returning normally counts as success, so a product edited during the downloads does not end
    // the list.
    if (pendingSincePrepared(store, product, listed.waits)) {
        log.debug([&] { return "syncProducts: skip " + product.id + " — local product is pending push"; });
        return;
    }
    const OrderedJson &record = *product.record;
    CataloguePullStore::Product row = productRowOf(record, product.id, listed.now);
    // Products name their category by the cloud's id, while categories are stored under
    // catalogueIdOf. With a category of id 7 and sync_id c1, a product with category_id 7 is
    // stored under c1; an id that is not in the list is kept as it is.
    const QString category = CloudValue::textOr(record, "category_id", QStringLiteral(""));
    row.categoryId = categoryIds.value(category, category);
    row.isAvailable = fullPullAvailability(record);
    row.photoPath = product.photoPath;
    // The time of the download replaces whatever creation time productRowOf took from the record.
    row.createdAt = listed.now;
    if (row.trackingMode == QLatin1String("product"))
        row.stock -= held.value(product.id);
    throwIfFailed(store.writeListedProduct(row));
    if (const OrderedJson *groups = catalogueNonEmptyList(record, "extra_groups")) {
        for (const OrderedJson &group : *groups) {
            const std::string groupId = CloudValue::utf8Or(group, "id", "");
            // A group shared by products is written with the first one's options.
            if (!groupsSeen.contains(groupId))
                groupsSeen.insert(writeOptionGroup(store, group, listed.nowUtf8));
            // The link is written for every product, also when the group itself was written
            // earlier for another one.
            throwIfFailed(store.writeExtraGroupLink(product.id, groupId));
        }
    }
    if (const OrderedJson *recipe = catalogueNonEmptyList(record, "recipe"))
        writeRecipeRows(store, *recipe, product.id, "syncProducts", log);
}

// Categories, then products, inside the download's open transaction. A
// product that fails ends the list with a ListedProductFailure. Unguarded,
// the products go in without a savepoint each, which costs a copy of every
// page they touch, and the caller rolls everything back before writing it
// again guarded; guarded, the failing product's own writes are undone first,
// so the caller can keep what came before it.
void writeListedCatalogue(const ListedCatalogue &listed, bool guarded, HeldPullLog &log)
{
    CataloguePullStore &store = listed.store;
    sql::Database &db = store.database();
    // Filled by the category loop and read by the products, so the categories have to be written
    // first.
    QHash<QString, QString> categoryIds;
    for (const OrderedJson &category : listed.categories) {
        const QString id = catalogueIdOf(category);
        categoryIds.insert(CloudValue::textOr(category, "id", QStringLiteral("")), id);
        // A refused category throws a plain runtime error, not a ListedProductFailure. The caller
        // therefore neither tries again nor commits, as savepoints per product could not help.
        throwIfFailed(store.writeCategory({ id, CloudValue::textOr(category, "name", QStringLiteral("")),
            CloudValue::text(category, "icon"), listed.now }));
    }
    const PendingDeductions::Totals held = PendingDeductions::products(db);
    // Starts empty on every attempt. This matters because the first attempt's groups are rolled
    // back and must be written again in the second.
    std::unordered_set<std::string> groupsSeen;
    for (const PreparedProduct &product : listed.products) {
        // Stays empty in the unguarded pass, so the tests on it below skip the savepoint's commit
        // and rollback.
        std::optional<sql::Transaction> one;
        try {
            if (guarded) {
                one.emplace(db);
                if (!one->isActive())
                    throw std::runtime_error(one->errorText().toStdString());
            }
            writeListedProduct(listed, product, categoryIds, held, groupsSeen, log);
            if (one)
                throwIfFailed(one->commit());
        } catch (const std::exception &failure) {
            // Undone before the throw, because the caller commits the outer transaction after a
            // guarded failure and would otherwise keep part of this product.
            if (one)
                one->rollback();
            // The error is wrapped in its own type so the caller can tell a failed product, which
            // is worth a second attempt, from any other failure.
            throw ListedProductFailure(failure.what());
        }
    }
}

} // namespace

// Ends with true or with an exception, never with false. The products and categories of one
// attempt share a single transaction, so the list appears in the database all at once.
QCoro::Task<bool> CloudCatalogueApi::fullPullProducts()
{
    try {
        const OrderedJson answer = fullProductAnswerOf(co_await m_client.get(QStringLiteral("/products")));
        const OrderedJson none = OrderedJson::array();
        const OrderedJson &categories = fullPullList(answer, "categories", none);
        const OrderedJson &products = fullPullList(answer, "products", none);
        // An answer without products and categories ends here, before anything is written; even
        // its billing units are not looked at.
        if (categories.empty() && products.empty()) {
            QIV_DEBUG("API") << "syncProducts: no products/categories returned from server";
            co_return true;
        }
        // Checked for all categories before the first download or write. Otherwise catalogueIdOf
        // would go on to use such a value as an id. A null sync_id passes and falls back to id.
        for (const OrderedJson &category : categories) {
            const OrderedJson *syncId = CloudValue::member(category, "sync_id");
            if (syncId && !syncId->is_string())
                throw std::runtime_error("category sync_id is not text");
        }

        // Photos before any write, so the writes run in one go.
        QList<PreparedProduct> prepared;
        int waits = 0;
        for (const OrderedJson &record : products) {
            const QString id = catalogueIdOf(record);
            sql::Database *db = m_database.database();
            if (!db)
                throw std::runtime_error(m_database.lastError().toStdString());
            const Result<std::optional<CataloguePullStore::LocalProduct>> local
                = CataloguePullStore(*db).localProduct(id);
            // A failed read ends the whole download, where the incremental pull would skip just
            // this product. Nothing has been written yet at this point.
            if (!local)
                throw std::runtime_error(local.errorMessage().toStdString());
            if (*local && (*local)->isPending()) {
                QIV_DEBUG("API") << "syncProducts: skip " + id + " — local product is pending push";
                continue;
            }
            PreparedProduct product { &record, id, QVariant(), waits };
            const QString remote = CloudValue::textOr(record, "photo_path", QStringLiteral(""));
            if (*local && isLocalPhoto((*local)->photoPath)) {
                product.photoPath = (*local)->photoPath;
            } else if (remote.startsWith(QLatin1String("http://")) || remote.startsWith(QLatin1String("https://"))) {
                // Anything else from the server is no address and never a path of this till.
                const std::optional<QString> cached
                    = co_await m_client.downloadAndCacheImage(remote, QStringLiteral("prod"));
                // No budget limits the downloads here, so this can grow up to the number of
                // products, and each wait gives other code a chance to edit rows.
                ++waits;
                // After a failed download the address itself is stored. isLocalPhoto turns it down
                // next time, so the photo is tried again.
                product.photoPath = cached ? *cached : remote;
                QIV_DEBUG("API") << "Foto produk didownload: " + id + " → " + product.photoPath.toString();
            }
            prepared.append(product);
        }

        // From here on nothing is awaited, so the handle and the rows checked below cannot change
        // between the writes.
        sql::Database *db = m_database.database();
        if (!db)
            throw std::runtime_error(m_database.lastError().toStdString());
        CataloguePullStore store(*db);
        const QString now = catalogueNow();
        const std::string nowUtf8 = now.toStdString();
        const ListedCatalogue listed { store, categories, prepared, now, nowUtf8, waits };
        // Failures are rare: the list is first written without a savepoint
        // per product, and again with them only when a product failed.
        for (bool guarded : { false, true }) {
            sql::Transaction pull(*db);
            if (!pull.isActive())
                throw std::runtime_error(pull.errorText().toStdString());
            HeldPullLog log;
            try {
                writeListedCatalogue(listed, guarded, log);
            } catch (const ListedProductFailure &failure) {
                if (!guarded) {
                    // Undoes categories and products alike, so the guarded attempt writes the
                    // complete list again from the start.
                    pull.rollback();
                    continue;
                }
                // What came before the failing product stays.
                log.flush();
                (void)pull.commit();
                // The caller learns of the failure although the earlier products were kept.
                // Leaving here also skips the billing units.
                throw std::runtime_error(failure.what());
            }
            log.flush();
            throwIfFailed(pull.commit());
            break;
        }
        replaceBillingUnits(store, answer, "syncProducts");
        QIV_INFO("API")
            << QStringLiteral("syncProducts OK: %1 produk, %2 kategori").arg(products.size()).arg(categories.size());
        co_return true;
    } catch (const std::exception &failure) {
        QIV_WARN("API") << "syncProducts error: " + QString::fromUtf8(failure.what());
        // Passed on so the caller gets the reason; the full pulls of promos and raw materials
        // answer false instead.
        throw;
    }
}

QCoro::Task<bool> CloudCatalogueApi::fullPullPromos()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/promos"));
    // Filtered here with a short log line, so the call to fullProductAnswerOf below has only the
    // parsing left to fail on.
    if (!response.hasResponse() || response.statusCode != 200) {
        QIV_WARN("API") << "syncPromos failed: "
                + (response.hasResponse() ? QString::number(response.statusCode) : response.error);
        co_return false;
    }
    try {
        const OrderedJson answer = fullProductAnswerOf(response);
        const OrderedJson none = OrderedJson::array();
        const OrderedJson &promos = fullPullList(answer, "promos", none);
        // Gives the first key that has a value other than null, or null when none has. The order
        // in the list is the order of preference, so with both "startDate" and "start_date"
        // present the former is read.
        const auto firstOf = [](const OrderedJson &promo, std::initializer_list<const char *> keys) -> const char * {
            for (const char *key : keys) {
                if (CloudValue::member(promo, key))
                    return key;
            }
            return nullptr;
        };
        const Result<void> written = m_database.inTransaction([&](sql::Database &db) -> Result<void> {
            CataloguePullStore store(db);
            for (const OrderedJson &promo : promos) {
                CataloguePullStore::Promo row;
                row.id = CloudValue::textOr(promo, "id", QStringLiteral(""));
                row.name = CloudValue::textOr(promo, "name", QStringLiteral(""));
                row.description = CloudValue::text(promo, "description");
                row.type = CloudValue::textOr(promo, "type", QStringLiteral("percent"));
                row.value = CloudValue::lenientNumber(promo, "value");
                // With none of the three keys the field keeps the default of the row type.
                if (const char *key = firstOf(promo, { "minOrder", "min_transaction", "min_order" }))
                    row.minOrder = CloudValue::lenientNumber(promo, key);
                // Every promo in this list is stored as active; the "isActive" field is read only
                // by the incremental pull.
                row.isActive = 1;
                if (const char *key = firstOf(promo, { "startDate", "start_date" }))
                    row.startDate = CloudValue::text(promo, key);
                if (const char *key = firstOf(promo, { "endDate", "end_date" }))
                    row.endDate = CloudValue::text(promo, key);
                row.scope = CloudValue::textOr(promo, "scope", QStringLiteral("per_transaksi"));
                if (const OrderedJson *productIds = CloudValue::member(promo, "productIds"))
                    row.productId = CloudValue::jsonText(*productIds);
                const char *created = firstOf(promo, { "createdAt", "created_at" });
                row.createdAt = created ? CloudValue::textOr(promo, created, catalogueNow()) : catalogueNow();
                // The first refused promo ends the transaction with its error, so the list is
                // taken over as a whole or the pull answers false.
                if (const Result<void> one = store.writeListedPromo(row); !one)
                    return one;
            }
            return {};
        });
        // Turns the failed write into an exception, so it shares the catch below with an
        // unreadable body or a wrong list.
        throwIfFailed(written);
        QIV_INFO("API") << QStringLiteral("syncPromos OK: %1 promo").arg(promos.size());
        co_return true;
    } catch (const std::exception &failure) {
        QIV_WARN("API") << "syncPromos error: " + QString::fromUtf8(failure.what());
        co_return false;
    }
}

QCoro::Task<bool> CloudCatalogueApi::fullPullRawMaterials()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/stock/raw-materials"));
    if (!response.hasResponse() || response.statusCode != 200) {
        QIV_WARN("API") << "syncRawMaterials failed: "
                + (response.hasResponse() ? QString::number(response.statusCode) : response.error);
        co_return false;
    }
    try {
        const OrderedJson answer = fullProductAnswerOf(response);
        const OrderedJson none = OrderedJson::array();
        const OrderedJson &materials = fullPullList(answer, "raw_materials", none);
        const Result<void> written = m_database.inTransaction([&](sql::Database &db) -> Result<void> {
            const PendingDeductions::Totals held = PendingDeductions::rawMaterials(db);
            CataloguePullStore store(db);
            // One stamp serves all rows as their creation time; the record's own "created_at" is
            // not read here.
            const QString now = catalogueNow();
            for (const OrderedJson &material : materials) {
                const QString id = CloudValue::textOr(material, "id", QStringLiteral(""));
                // Only success or failure matters here. The value inside, which tells whether the
                // row changed, is what the incremental pull counts, and this pull has no use for
                // it.
                if (const Result<bool> one
                    = store.writeRawMaterial({ id, CloudValue::textOr(material, "name", QStringLiteral("")),
                        CloudValue::textOr(material, "unit", QStringLiteral("pcs")),
                        CloudValue::lenientNumber(material, "stock") - held.value(id),
                        CloudValue::lenientNumber(material, "cost_price"), now });
                    !one)
                    return one.error();
            }
            return {};
        });
        throwIfFailed(written);
        QIV_INFO("API") << QStringLiteral("syncRawMaterials OK: %1 bahan baku").arg(materials.size());
        co_return true;
    } catch (const std::exception &failure) {
        QIV_WARN("API") << "syncRawMaterials error: " + QString::fromUtf8(failure.what());
        co_return false;
    }
}

// Changes the product in the cloud only; no local row is written here, so the caller has to take
// care of that.
QCoro::Task<bool> CloudCatalogueApi::toggleProductAvailability(QString productId, bool isAvailable)
{
    const std::optional<QString> token = co_await m_client.getToken();
    // Without a token there is no session, and the answer is false without any request being sent.
    if (!token)
        co_return false;
    OrderedJson body = OrderedJson::object();
    body["product_id"] = productId.toStdString();
    body["is_available"] = isAvailable;
    const ApiResponse response
        = co_await m_client.post(QStringLiteral("/products/toggle-availability"), body, kAvailabilityTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "toggleProductAvailability error: " + response.error;
        co_return false;
    }
    QIV_DEBUG("API") << "toggleProductAvailability " + productId + " → " + QString::number(response.statusCode) + " : "
            + m_client.bodyForLog(response.body);
    // Only a 200 counts as done. Any other status answers false, and its number is found in the
    // debug line above.
    co_return response.statusCode == 200;
}
