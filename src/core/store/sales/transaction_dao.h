#pragma once

#include "models/sale_json_scanner.h"
#include "models/stored_sale.h"
#include "models/transaction.h"
#include "store/database/store_connection.h"
#include "utils/iso_time.h"
#include "utils/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class LocalDatabase;

namespace sql {
class Database;
}

// The one place that turns a Transaction into a row of `transactions` and
// back. Every write marks the row for upload again (sync columns back to
// pending). Database errors reach the caller; only the JSON columns are read
// forgivingly.
class TransactionDao
{
public:
    struct Filter
    {
        std::optional<QString> status;
        // Whole local days, both bounds inclusive.
        std::optional<QDateTime> dateFrom;
        std::optional<QDateTime> dateTo;
    };

    // The rows one repeated read returned last time (the held orders read
    // again after every sync event), with the values they were read from.
    // A row whose stored values are all unchanged comes back as the sale
    // read then instead of being decoded again. Holds only the last read.
    class ReadCache
    {
    public:
        // The last read returned the same rows, in the same order and with
        // the same stored values, as the read before it: whoever shows them
        // has nothing to redraw.
        bool lastReadUnchanged() const { return m_unchanged; }

    private:
        friend class TransactionDao;
        struct Row
        {
            std::string values; // but the bytes of the lines, kept apart in `lines`
            Transaction sale;
            std::optional<QByteArray> lines; // as stored
        };
        QHash<QString, Row> m_rows;
        QStringList m_order;
        bool m_unchanged = false;
    };

    // A sale whose lines were left as stored, for a caller that reads them
    // into lines of its own: `sale` has none, `lines` is their stored text
    // (none when NULL). readStoredLines() reads them as getAll() would.
    struct SaleWithStoredLines
    {
        Transaction sale;
        std::optional<QByteArray> lines;
    };

    explicit TransactionDao(LocalDatabase &database);
    // Over a connection the caller opened (a read-only one on a worker), so
    // long reads can leave the UI thread.
    explicit TransactionDao(sql::Database &connection);

    // Fails when a sale with the same id is already stored.
    Result<void> insert(const Transaction &transaction);
    // A missing row is not an error. createdAt, parent_order_id,
    // is_collaborative and sync_id keep their stored values.
    Result<void> update(const Transaction &transaction);
    // Insert, or update as above when the id is stored; one statement, so a
    // concurrent writer can never slip in between the check and the write.
    Result<void> upsert(const Transaction &transaction);

    Result<std::optional<Transaction>> getById(const QString &id);
    // The sale as its upload sends it (see StoredSale); nullopt when it is
    // not stored. Items or payments that are not JSON lists are named in
    // `unreadable`, not failed: the caller decides what a damaged sale costs.
    Result<std::optional<StoredSale>> read(const QString &id);
    // Newest first, at most `limit` rows.
    Result<QList<Transaction>> getAll(int limit, const Filter &filter = {});
    Result<QList<Transaction>> getAll(int limit, const Filter &filter, ReadCache &cache);
    // As getAll(), each sale's lines left as stored. A cache serves reads
    // of one kind only.
    Result<QList<SaleWithStoredLines>> getAllWithStoredLines(int limit, const Filter &filter, ReadCache &cache);
    // The lines of `stored` (a sale's stored lines) into `lines`, replacing
    // what it held, as getAll() reads them; `memo` and `times` as the quick
    // reader takes them.
    static void readStoredLines(const std::optional<QByteArray> &stored, const QString &saleId,
        QList<TransactionItem> &lines, SaleJsonScanner::TextMemo *memo = nullptr, IsoTime::ManyReader *times = nullptr);
    // Voids the sale only while it is still unpaid; a sale already paid,
    // voided or not stored is refused with the cashier's text.
    Result<void> voidTransaction(const QString &id, const QString &reason, const QString &approvedBy);

    // Completed sales since local midnight.
    Result<int> getTodayCount();
    Result<double> getTodayTotal();

private:
    template <typename Row> Result<QList<Row>> readAll(int limit, const Filter &filter, ReadCache *cache);

    StoreConnection m_connection;
};
