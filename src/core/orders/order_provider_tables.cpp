// The floor tables: loading, status, counts and the guard.
#include "models/order_constants.h"
#include "orders/order_provider.h"

#include "services/sync/api_sync_service.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace {

// The other two counted statuses come from TableStatus; this text is declared here and
// reservedTableCount() compares with it.
const QString kReserved = QStringLiteral("reserved");

// Cuts a name wherever digits and other characters meet, so "Meja 12B" gives "Meja ", "12", "B".
// Spaces stay in their run, only the ASCII digits 0 to 9 count as digits, and an empty name gives
// no runs.
QStringList runsOf(const QString &name)
{
    QStringList runs;
    QString run;
    bool runIsDigits = false;
    for (const QChar c : name) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!run.isEmpty() && digit != runIsDigits) {
            runs.append(run);
            run.clear();
        }
        runIsDigits = digit;
        run.append(c);
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

// A column the query did not return reads the same as a NULL one: both give nullopt. Looking
// columns up by name lets the SELECT * queries below work whatever the column order is.
std::optional<QString> textColumn(const sql::Statement &row, QStringView column)
{
    const int index = row.columnIndex(column);
    if (index < 0 || row.isNull(index))
        return std::nullopt;
    return row.text(index);
}

std::optional<int> intColumn(const sql::Statement &row, QStringView column)
{
    const int index = row.columnIndex(column);
    if (index < 0 || row.isNull(index))
        return std::nullopt;
    return row.integer(index);
}

// Empty text, broken JSON and JSON that is not an object (an array, say) all give nullopt. An
// empty object is a valid layout and gives an empty map.
std::optional<QVariantMap> layoutOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

// One table_states row, held until it is merged into the table with the same id. The fields stay
// optional so that the merge, not the read, decides what a NULL means.
struct StoredState
{
    std::optional<QString> status;
    std::optional<QString> activeOrderId;
    std::optional<QString> occupiedSince;
    std::optional<int> guestCount;
};

} // namespace

// Compares run by run, numbers by value and text without regard to case: "Meja 2" comes before
// "Meja 10" because 2 < 10, where plain text order would put "10" first. Returns -1, 0 or 1.
int OrderProvider::compareTableNames(const QString &a, const QString &b)
{
    const QStringList left = runsOf(a);
    const QStringList right = runsOf(b);
    const qsizetype shared = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < shared; ++i) {
        bool leftNumber = false;
        bool rightNumber = false;
        const qlonglong x = left[i].toLongLong(&leftNumber);
        const qlonglong y = right[i].toLongLong(&rightNumber);
        int result = 0;
        // A digit run too long for a 64-bit number fails to convert, so it is compared as text, as
        // is a number facing a word.
        if (leftNumber && rightNumber)
            result = x < y ? -1 : (x > y ? 1 : 0);
        else
            result = left[i].toLower().compare(right[i].toLower());
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    // All shared runs are equal here, so the shorter name goes first: "Meja" before "Meja 1".
    // Names such as "Meja 7" and "Meja 07" compare as equal.
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

// Blank text is replaced by the note; other text is kept untrimmed, with one space before the
// note.
QString OrderProvider::appendNote(const std::optional<QString> &text, const QString &note)
{
    if (!text || text->trimmed().isEmpty())
        return note;
    return *text + QLatin1Char(' ') + note;
}

// Builds the whole list aside, merges the stored states into it, and replaces m_tables only at the
// end. Each early return therefore leaves the previous tables in place and sends no changed().
QCoro::Task<void> OrderProvider::loadTablesFromDb()
{
    const quint64 generation = ++m_tableLoadGeneration;
    sql::Database *db = database().database();
    if (!db) {
        QIV_WARN("OrderProvider") << QStringLiteral("loadTablesFromDb error: ") + database().lastError();
        co_return;
    }
    sql::Statement rows = db->prepare("SELECT * FROM restaurant_tables WHERE isActive = 1 ORDER BY name");
    QList<RestaurantTable> loaded;
    QList<std::optional<QString>> layouts;
    // A failed step ends the whole load, since the rows read so far would be only part of the
    // floor.
    for (sql::Step step = rows.step(); step != sql::Step::Done; step = rows.step()) {
        if (step == sql::Step::Error) {
            QIV_WARN("OrderProvider") << QStringLiteral("loadTablesFromDb error: ") + rows.errorText();
            co_return;
        }
        RestaurantTable table;
        table.id = textColumn(rows, u"id").value_or(QString());
        table.name = textColumn(rows, u"name").value_or(QString());
        // The zone falls back to the area column and then to "Indoor"; only NULL or absent columns
        // fall through, so an empty zone text is kept.
        table.zone = textColumn(rows, u"zone").value_or(textColumn(rows, u"area").value_or(QStringLiteral("Indoor")));
        table.capacity = intColumn(rows, u"capacity").value_or(4);
        table.zoneId = textColumn(rows, u"zone_id");
        table.shape = textColumn(rows, u"shape");
        table.posX = intColumn(rows, u"pos_x");
        table.posY = intColumn(rows, u"pos_y");
        table.width = intColumn(rows, u"width");
        table.height = intColumn(rows, u"height");
        table.layoutData = layoutOf(textColumn(rows, u"layout_data"));
        loaded.append(table);
    }
    // With no active table the load stops before the state query, and m_tables keeps what it held.
    if (loaded.isEmpty()) {
        QIV_DEBUG("OrderProvider") << "Tidak ada data meja di SQLite. Sync dulu via Pengaturan.";
        co_return;
    }

    QHash<QString, StoredState> states;
    sql::Statement stateRows = db->prepare("SELECT * FROM table_states");
    for (sql::Step step = stateRows.step(); step != sql::Step::Done; step = stateRows.step()) {
        if (step == sql::Step::Error) {
            QIV_WARN("OrderProvider") << QStringLiteral("loadTablesFromDb error: ") + stateRows.errorText();
            co_return;
        }
        // Keyed by table id for the merge below; if two rows name the same table, the later one
        // replaces the earlier.
        states.insert(textColumn(stateRows, u"table_id").value_or(QString()),
            StoredState { textColumn(stateRows, u"status"), textColumn(stateRows, u"active_order_id"),
                textColumn(stateRows, u"occupied_since"), intColumn(stateRows, u"guest_count") });
    }
    for (RestaurantTable &table : loaded) {
        // A table without a state row keeps the values a new RestaurantTable starts with.
        const auto state = states.constFind(table.id);
        if (state == states.cend())
            continue;
        table.status = state->status.value_or(TableStatus::Available);
        table.activeOrderId = state->activeOrderId;
        table.guestCount = state->guestCount;
        // Text that does not parse as a time is dropped, leaving the table without a start time
        // rather than with an invalid one.
        if (state->occupiedSince && !state->occupiedSince->isEmpty()) {
            const QDateTime since = IsoTime::parse(*state->occupiedSince);
            if (since.isValid())
                table.occupiedSince = since;
        }
    }

    if (generation != m_tableLoadGeneration)
        co_return; // a newer load started meanwhile; its result counts
    // The query's ORDER BY name is plain text order, so the list is sorted again by number. The
    // stable sort leaves names that compare equal in the order the query gave them.
    std::stable_sort(loaded.begin(), loaded.end(),
        [](const RestaurantTable &a, const RestaurantTable &b) { return compareTableNames(a.name, b.name) < 0; });
    m_tables = loaded;
    Q_EMIT changed();
    QIV_DEBUG("OrderProvider") << QStringLiteral("Loaded ") + QString::number(m_tables.size())
            + " meja (merged with server states).";
}

// Changes the table in m_tables only: it writes nothing to the database and emits no changed(),
// which is left to the caller. An unknown id changes nothing.
void OrderProvider::updateTableStatus(const QString &tableId, const QString &status,
    const std::optional<QString> &activeOrderId, std::optional<int> guestCount,
    const std::optional<QDateTime> &occupiedSince)
{
    for (RestaurantTable &table : m_tables) {
        if (table.id != tableId)
            continue;
        std::optional<QDateTime> since;
        // The start time already on the table wins, so one occupied since 18:05 keeps 18:05 even
        // when the call brings 18:40. The given time comes next, then the clock. For any other
        // status it stays empty.
        if (status == TableStatus::Occupied)
            since = table.occupiedSince ? table.occupiedSince : (occupiedSince ? occupiedSince : Clock::now());
        table = table.copyWith(status,
            { .activeOrderId = std::optional<QString>(activeOrderId),
                .guestCount = std::optional<int>(guestCount),
                .occupiedSince = std::optional<QDateTime>(since) });
        return;
    }
}

// Unlike updateTableStatus(), this emits changed() itself, even if no table has the id.
void OrderProvider::updateTableStatusDirectly(const QString &tableId)
{
    updateTableStatus(tableId, TableStatus::Available);
    Q_EMIT changed();
}

// Counted afresh from m_tables on each call, so it follows the last load and later status updates.
// A table with a status outside the three counted ones is in none of the counts.
int OrderProvider::availableTableCount() const
{
    return static_cast<int>(std::count_if(m_tables.cbegin(), m_tables.cend(),
        [](const RestaurantTable &t) { return t.status == TableStatus::Available; }));
}

int OrderProvider::occupiedTableCount() const
{
    return static_cast<int>(std::count_if(m_tables.cbegin(), m_tables.cend(),
        [](const RestaurantTable &t) { return t.status == TableStatus::Occupied; }));
}

int OrderProvider::reservedTableCount() const
{
    return static_cast<int>(std::count_if(
        m_tables.cbegin(), m_tables.cend(), [](const RestaurantTable &t) { return t.status == kReserved; }));
}

QCoro::Task<void> OrderProvider::fetchTablesFromServer()
{
    // The provider may be destroyed while the coroutine is suspended, so the pointer is tested
    // after each co_await before any member is used again.
    QPointer<OrderProvider> self(this);
    const bool downloaded = co_await ApiSyncService::syncOutletSettings();
    if (!self)
        co_return;
    // Without a download the local tables and held orders are left as they are, and the failure is
    // only logged.
    if (!downloaded) {
        QIV_DEBUG("OrderProvider") << "Background fetch tables error (offline?): outlet settings not downloaded";
        co_return;
    }
    // The download's result is not used directly: the tables are read again from the local
    // database, then the held orders.
    co_await loadTablesFromDb();
    if (!self)
        co_return;
    co_await loadHoldOrdersFromDb();
    if (!self)
        co_return;
    QIV_DEBUG("OrderProvider") << "Meja & settings berhasil di-refresh dari server";
}
