// The floor tables: loading, counts and name order.
#include "orders/floor_tables.h"

#include "models/order_constants.h"
#include "store/outlet/table_state_store.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <algorithm>

namespace {

const QString kReserved = QStringLiteral("reserved");

// Splits a name where digits and other characters meet: "Meja 12A" gives "Meja ", "12" and "A".
// Joined again, the runs are the name unchanged; an empty name gives no runs.
QStringList runsOf(const QString &name)
{
    QStringList runs;
    QString run;
    bool runIsDigits = false;
    for (const QChar c : name) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // The check for an empty run keeps a name that starts with a digit from adding an empty
        // run first, as runIsDigits starts out false.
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

// Names compare run by run: digit runs by value, others without case.
int compareNameRuns(const QStringList &left, const QStringList &right)
{
    // The first pair of runs that differs decides. "Meja 2" comes before "Meja 10" because 2 < 10,
    // while "A07" and "A7" count as equal.
    const qsizetype shared = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < shared; ++i) {
        bool leftNumber = false;
        bool rightNumber = false;
        // A digit run too long for 64 bits fails to convert, and the pair is then compared as
        // text.
        const qlonglong x = left[i].toLongLong(&leftNumber);
        const qlonglong y = right[i].toLongLong(&rightNumber);
        int result = 0;
        if (leftNumber && rightNumber)
            result = x < y ? -1 : (x > y ? 1 : 0);
        else
            result = left[i].toLower().compare(right[i].toLower());
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    // With all shared runs equal, the name with fewer runs comes first: "A" before "A1".
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

} // namespace

// Only references are kept, so the book and the store must outlive this object.
FloorTables::FloorTables(OrderBook &book, TableStateStore &tableStates) : m_book(book), m_tableStates(tableStates)
{ }

int FloorTables::compareTableNames(const QString &a, const QString &b)
{
    return compareNameRuns(runsOf(a), runsOf(b));
}

QString FloorTables::appendNote(const std::optional<QString> &text, const QString &note)
{
    if (!text || text->trimmed().isEmpty())
        return note;
    // The existing text is kept as it is; trimming serves only the blank test.
    return *text + QLatin1Char(' ') + note;
}

// Builds the new list apart from the book and swaps it in at the end. A failed read or an empty
// layout returns early, which leaves the book's earlier tables in place and notifies nobody.
QCoro::Task<void> FloorTables::load()
{
    // The number is taken before the reads, so that a load started later raises the counter and
    // makes the comparison before the swap fail for this one.
    const quint64 generation = ++m_loadGeneration;
    const Result<QList<RestaurantTable>> read = m_tableStates.activeTables();
    if (!read) {
        QIV_WARN("OrderProvider") << QStringLiteral("loadTablesFromDb error: ") + read.errorMessage();
        co_return;
    }
    QList<RestaurantTable> loaded = read.value();
    if (loaded.isEmpty()) {
        QIV_DEBUG("OrderProvider") << "Tidak ada data meja di SQLite. Sync dulu via Pengaturan.";
        co_return;
    }

    const Result<QHash<QString, TableStateStore::State>> states = m_tableStates.states();
    if (!states) {
        QIV_WARN("OrderProvider") << QStringLiteral("loadTablesFromDb error: ") + states.errorMessage();
        co_return;
    }
    for (RestaurantTable &table : loaded) {
        const auto state = states.value().constFind(table.id);
        // A table without a stored state keeps the values that came with the layout.
        if (state == states.value().cend())
            continue;
        // A state without a status counts as available. The order id and guest count are taken
        // over even when they are unset, so the stored state replaces the layout's values there.
        table.status = state->status.value_or(TableStatus::Available);
        table.activeOrderId = state->activeOrderId;
        table.guestCount = state->guestCount;
        if (state->occupiedSince && !state->occupiedSince->isEmpty()) {
            const QDateTime since = IsoTime::parse(*state->occupiedSince);
            // A missing or unreadable time leaves occupiedSince as the layout had it.
            if (since.isValid())
                table.occupiedSince = since;
        }
    }

    if (generation != m_loadGeneration)
        co_return; // a newer load started meanwhile; its result counts
    // Each name is split into its runs (in lower case, as they compare)
    // once, not once per comparison.
    QList<std::pair<QStringList, qsizetype>> keys;
    keys.reserve(loaded.size());
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        QStringList runs = runsOf(loaded[i].name);
        for (QString &run : runs)
            run = run.toLower();
        // The index leads back to the table after sorting, so only the small keys are moved about
        // during the sort.
        keys.append({ std::move(runs), i });
    }
    // A stable sort keeps tables whose names compare as equal, such as "Meja 7" and "meja 07", in
    // the order the store returned them.
    std::stable_sort(
        keys.begin(), keys.end(), [](const auto &a, const auto &b) { return compareNameRuns(a.first, b.first) < 0; });
    QList<RestaurantTable> sorted;
    sorted.reserve(loaded.size());
    for (const auto &key : std::as_const(keys))
        sorted.append(std::move(loaded[key.second]));
    // The list is replaced before the notification, so that whoever reacts to it reads the new
    // tables.
    m_book.tables = std::move(sorted);
    m_book.notifyChanged();
    QIV_DEBUG("OrderProvider") << QStringLiteral("Loaded ") + QString::number(m_book.tables.size())
            + " meja (merged with server states).";
}

int FloorTables::availableCount() const
{
    // Counted afresh from the book at each call, so the figure follows status changes made there
    // after loading. A table whose status is none of the three appears in no count.
    return static_cast<int>(std::count_if(m_book.tables.cbegin(), m_book.tables.cend(),
        [](const RestaurantTable &t) { return t.status == TableStatus::Available; }));
}

int FloorTables::occupiedCount() const
{
    return static_cast<int>(std::count_if(m_book.tables.cbegin(), m_book.tables.cend(),
        [](const RestaurantTable &t) { return t.status == TableStatus::Occupied; }));
}

int FloorTables::reservedCount() const
{
    return static_cast<int>(std::count_if(
        m_book.tables.cbegin(), m_book.tables.cend(), [](const RestaurantTable &t) { return t.status == kReserved; }));
}
