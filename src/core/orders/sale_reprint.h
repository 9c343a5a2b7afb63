#pragma once

#include "models/transaction.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class MultiPrinterManager;

// A copy of a stored sale on every cashier printer, straight to each printer
// (no queue: a copy that fails is not printed later) and one printer after
// the other. Nothing is written. The history list, the sale's detail and the
// dashboard run the same steps and differ only in what they tell the
// operator, so each caller hands in its own notices and log prefix.
class SaleReprint
{
public:
    enum class Outcome {
        NoPrinter,
        Printed, // on at least one cashier printer
        Failed,
    };

    // Each may be empty. A caller that can be closed while printing guards
    // its own callbacks (the run goes on without them).
    struct Notices
    {
        std::function<void()> noPrinter;
        std::function<void()> printing; // after the printers were found
        std::function<void(bool printed)> finished;
        // Starts the log line of a printer that raised an error, e.g.
        // "[TransactionScreen] _reprintTransaction".
        QString logPrefix = QStringLiteral("[TransactionScreen] _reprintTransaction");
    };

    // The customer's balance before the sale, from the balance now: sales
    // the customer made later are not taken out. 0 without a customer or
    // points, on a read failure, and never below 0. `balance` is only asked
    // when the sale has a customer and points.
    using Balance = std::function<Result<int>(const QString &customerId)>;
    static int pointsBefore(const Transaction &sale, const Balance &balance);

    // `balance` reads a customer's points now (the customer store's).
    static QCoro::Task<Outcome> run(MultiPrinterManager &printers, Balance balance, Transaction sale, Notices notices);
};
