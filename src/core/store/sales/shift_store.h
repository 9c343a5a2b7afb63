#pragma once

#include "models/shift_record.h"
#include "utils/result.h"

#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// Closed shifts (`shifts`): the closing summary of each shift, uploaded
// later by the push cycle while its sync_status is "pending".
class ShiftStore
{
public:
    struct ClosedShift
    {
        QString id;
        QString cashierName;
        QString startTime;
        QString endTime;
        double startingCash = 0;
        double expectedCash = 0;
        double actualCash = 0;
        double difference = 0;
        double totalSales = 0;
        double totalCash = 0;
        double totalNonCash = 0;
        double totalDiscount = 0;
        int totalTransactions = 0;
    };

    // A closing row whose close was cut off before it ended.
    struct Interrupted
    {
        QString id;
        QString startTime;
    };

    static constexpr int kHistoryLimit = 100;

    explicit ShiftStore(LocalDatabase &database);

    // The newest shifts by start, at most kHistoryLimit: only those recorded
    // under `cashierName` when one is given (compared exactly), only those
    // whose start begins with `day` ("YYYY-MM-DD") when one is given.
    Result<QList<ShiftRecord>> history(const std::optional<QString> &cashierName, const std::optional<QString> &day);

    // One statement, replacing a row of the same id: a close retried after a
    // crash writes the same id again, not a second shift. Written "closed",
    // with the expected cash as its ending cash, and marked as still closing
    // (sync_status "closing"): the push leaves it alone until
    // releaseClosed() says the shift has ended on this till.
    Result<void> insertClosed(const ClosedShift &shift);
    // The shift has ended: its row becomes pending upload.
    Result<void> releaseClosed(const QString &id);
    // Rows still marked as closing, which only a cut-off close leaves.
    Result<QList<Interrupted>> interruptedClosings();
    // Takes back the row of a close that never ended its shift.
    Result<void> dropInterrupted(const QString &id);

    // The newest row whose status is "open" (the cloud's shift pull brings
    // them, also those of other tills); none when there is no such row.
    Result<std::optional<ShiftRecord>> newestOpen();

private:
    LocalDatabase &m_database;
};
