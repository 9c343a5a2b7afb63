#pragma once

#include "utils/result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class LocalDatabase;

// Estimates the cash in the drawer after a sale and tells whether it has
// fallen below the outlet's minimum: opening cash, cash entries in and out
// of every user, and the cash the signed-in cashier took for completed sales
// since the shift began (the last 24 hours without an open shift).
class DrawerCashCheck
{
public:
    DrawerCashCheck() = delete;

    struct Warning
    {
        bool empty = false; // nothing left at all, else only low
        double shortfall = 0;
        QString text;
    };

    struct Input
    {
        double threshold = 0; // 0 or less: no check
        QString cashierName; // "" when nobody is signed in
        std::optional<QDateTime> shiftStart;
        double initialCash = 0;
        QDateTime now;
    };

    // The payment maps of a stored payments text; empty for anything that is
    // not a JSON list of objects.
    static QList<QVariantMap> decodePayments(const QString &text);
    // A cash payment counts at most up to what is left of the sale's total:
    // a tender of 15,000 for 12,400 brings 12,400 into the drawer.
    static double cashOfSale(double grandTotal, const QString &paymentsText);
    // None while the estimate reaches the threshold.
    static std::optional<Warning> warningFor(double threshold, double estimate);
    // The estimate, or a read error. Not called with no threshold.
    static Result<double> estimate(LocalDatabase &database, const Input &input);
    // Reads and judges; none when there is nothing to warn about.
    static Result<std::optional<Warning>> check(LocalDatabase &database, const Input &input);

    // check over this till's database, for a page that holds none.
    using Check = std::function<Result<std::optional<Warning>>(const Input &input)>;
    static Check over(LocalDatabase *database);
};
