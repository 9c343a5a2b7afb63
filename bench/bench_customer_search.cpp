// The customer list's search over 50,000 customers in 40 groups: one
// keystroke of the local search (name or phone, with and without a group)
// beside the bare SELECT of the same rows, and twenty keystrokes typed into
// the customer list one after the other, each followed by its rows on
// screen, ending on the result of the last text.
#include "features/pos/customers/customer_list_tab.h"
#include "services/customers/stored_customer_records.h"
#include "store/customers/customer_note_store.h"
#include "store/customers/customer_sales_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_cloud.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCustomers = 50000;
constexpr int kGroups = 40;

struct SearchBenchTill : BenchCloudTill
{
    SearchBenchTill()
    {
        const QStringList first { "Budi", "Sari", "Andi", "Dewi", "Rudi", "Wati", "Agus", "Rina", "Joko", "Tuti" };
        // The first name follows c % 10 and the last name (c / 10) % 8, so the pairs repeat every
        // 80 customers; the number added at the end keeps each name distinct. Customer 49990
        // becomes "Budi Halim 49990".
        const QStringList last { "Santoso", "Wijaya", "Hartono", "Lestari", "Saputra", "Putri", "Kusuma", "Halim" };
        sql::Transaction tx(db());
        for (int g = 0; g < kGroups; ++g)
            (void)db()
                .prepare("INSERT INTO customer_groups (id, name, color) VALUES (?, ?, '#6366F1')")
                .bindAll(QStringLiteral("srv_%1").arg(g), QStringLiteral("Grup %1").arg(g))
                .exec();
        for (int c = 0; c < kCustomers; ++c) {
            // c and c % 40 are both odd or both even, so a group's customers all use one form:
            // group 7 is stored as srv_7 and group 8 as 8.
            const int g = c % kGroups;
            // Customers pulled earlier carry the bare server id of their group.
            const QString group = c % 2 ? QStringLiteral("srv_%1").arg(g) : QString::number(g);
            (void)db()
                .prepare("INSERT INTO customers (id, name, phone, points, group_id, sync_status) "
                         "VALUES (?, ?, ?, ?, ?, 'synced')")
                .bindAll(QStringLiteral("srv_%1").arg(c),
                    first.at(c % first.size()) + QLatin1Char(' ') + last.at((c / 10) % last.size())
                        + QStringLiteral(" %1").arg(c),
                    QStringLiteral("08%1").arg(100000000 + c * 7), c % 500, group)
                .exec();
        }
        (void)tx.commit();
    }
};

SearchBenchTill &till()
{
    static SearchBenchTill shared;
    return shared;
}

// One search to measure. A null group means a search across all customers, not one for customers
// without a group.
struct Case
{
    const char *label;
    const char *query;
    const char *group;
};

// The benchmarks pick an entry by its position, and DenseRange(0, 4) below covers exactly these
// five, so a new case needs a wider range there. "halim 4999" matches only customers 49990 to
// 49999, while "0810000" matches the phones of the first 1,429, many more than the 100 rows the
// SELECT returns.
const Case kCases[] = {
    { "empty", "", nullptr },
    { "name", "budi", nullptr },
    { "rare", "halim 4999", nullptr },
    { "phone", "0810000", nullptr },
    { "name_in_group", "sari", "srv_7" },
};

void BM_SearchCustomersLocalByGroup(benchmark::State &state)
{
    const Case &c = kCases[state.range(0)];
    state.SetLabel(c.label);
    std::optional<QString> group;
    if (c.group)
        group = QString::fromLatin1(c.group);
    for (auto _ : state) {
        const Result<QList<CustomerRecord>> rows
            = till().api.searchCustomersLocalByGroup(QString::fromLatin1(c.query), group);
        if (!rows)
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(rows->size());
    }
}

// The same statements the search runs, stepped through with sqlite3 alone.
void BM_BareSelectSameRows(benchmark::State &state)
{
    const Case &c = kCases[state.range(0)];
    state.SetLabel(c.label);
    sql::Database &db = till().db();
    // Lower case, because it is compared with lower(name). The empty query becomes "%%", which
    // matches every name, so that case sorts the whole table before the limit applies.
    const QByteArray pattern = "%" + QByteArray(c.query).toLower() + "%";
    // The group is compared with both stored forms of its id, so this text has two more parameters
    // than the one without a group.
    const char *text = c.group
        ? "SELECT id, name, phone, email, birth_date, address, notes, group_id, points, total_spent, visit_count "
          "FROM customers WHERE (group_id = ? OR group_id = ?) AND (lower(name) LIKE ? OR phone LIKE ?) "
          "ORDER BY name ASC LIMIT 100"
        : "SELECT id, name, phone, email, birth_date, address, notes, group_id, points, total_spent, visit_count "
          "FROM customers WHERE lower(name) LIKE ? OR phone LIKE ? ORDER BY name ASC LIMIT 100";
    for (auto _ : state) {
        // Prepared and finalized in every pass, so compiling the statement is part of the
        // baseline.
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db.handle(), text, -1, &stmt, nullptr);
        // The next parameter to bind. With a group the pattern goes to 3 and 4, without one to 1
        // and 2.
        int at = 1;
        // Declared outside the if because SQLITE_STATIC makes SQLite keep the pointer without
        // copying: the bytes must stay in place until the statement has been stepped through.
        QByteArray bare;
        QByteArray prefixed;
        if (c.group) {
            // Drops the four characters of "srv_", so srv_7 also finds rows stored with 7.
            bare = QByteArray(c.group).mid(4);
            prefixed = c.group;
            sqlite3_bind_text(stmt, at++, prefixed.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, at++, bare.constData(), -1, SQLITE_STATIC);
        }
        sqlite3_bind_text(stmt, at++, pattern.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, at++, pattern.constData(), -1, SQLITE_STATIC);
        readEveryRow(stmt);
        sqlite3_finalize(stmt);
    }
}

// Twenty keystrokes into the customer list, each searched at once and its
// first rows built; the list must end on the last text's customers.
void BM_TwentyKeystrokesIntoTheList(benchmark::State &state)
{
    // Twenty characters. Customer numbers end at 49999, so no name contains the full text and the
    // list has to end up empty, with no rows left from the shorter texts.
    const QString typed = QStringLiteral("budi santoso 1234567");
    CrmServices services;
    services.api = &till().api;
    CustomerSalesStore sales(till().local);
    CustomerNoteStore notes(till().local);
    // The records are built from the two stores and the tab is given a pointer to the records, so
    // all three are declared before the loop and outlive every tab.
    StoredCustomerRecords records(sales, notes);
    services.records = &records;
    for (auto _ : state) {
        CustomerListTab tab(services, std::nullopt, {});
        tab.resize(520, 600);
        for (qsizetype i = 1; i <= typed.size(); ++i)
            tab.searchField()->setText(typed.left(i));
        const Result<QList<CustomerRecord>> expected = till().api.searchCustomersLocalByGroup(typed, std::nullopt);
        if (!expected || tab.customerRows() != *expected)
            state.SkipWithError("the list does not show the last text's result");
    }
    state.counters["keystrokes"] = double(typed.size());
}

} // namespace

BENCHMARK(BM_SearchCustomersLocalByGroup)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectSameRows)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyKeystrokesIntoTheList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to come before the runner, since Qt chooses its platform when the QApplication is
    // constructed.
    paintOffscreen();
    return runNetworkBenchmarks<QApplication>(argc, argv);
}
