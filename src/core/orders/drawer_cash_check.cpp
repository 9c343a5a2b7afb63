/*
 * Judges whether the drawer holds less cash than a minimum. check is the full path: it stops early
 * without a threshold, otherwise lets estimate read sales and cash entries from the database, and
 * hands the figure to warningFor. cashOfSale and decodePayments turn each sale's stored payments
 * text into the cash it brought in. Read errors travel up as errors and are not turned into "no
 * warning".
 */
#include "orders/drawer_cash_check.h"

#include "models/drawer_cash.h"
#include "store/sales/drawer_cash_store.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

QList<QVariantMap> DrawerCashCheck::decodePayments(const QString &text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<QVariantMap> payments;
    for (const QJsonValue &value : document.array()) {
        // One element that is not an object discards the whole list, including the payments
        // already collected, so such a sale adds no cash.
        if (!value.isObject())
            return {};
        payments.append(value.toObject().toVariantMap());
    }
    return payments;
}

double DrawerCashCheck::cashOfSale(double grandTotal, const QString &paymentsText)
{
    const QList<QVariantMap> payments = decodePayments(paymentsText.isEmpty() ? QStringLiteral("[]") : paymentsText);
    double remaining = grandTotal;
    double cash = 0;
    for (const QVariantMap &payment : payments) {
        // Payments use up the total in list order, whatever their method. For a total of 100 paid
        // by 70 of another method and then 50 in cash, only 30 counts as cash. The negated test
        // also ends the loop when the remainder is not a number.
        if (!(remaining > 0))
            break;
        const double amount = payment.value(QStringLiteral("amount")).toDouble();
        const double counted = std::min(amount, remaining);
        remaining -= counted;
        if (payment.value(QStringLiteral("method")).toString() == QLatin1String("cash"))
            cash += counted;
    }
    return cash;
}

std::optional<DrawerCashCheck::Warning> DrawerCashCheck::warningFor(double threshold, double estimate)
{
    // Written as negations so that a threshold or estimate that is not a number gives no warning.
    if (!(threshold > 0) || !(estimate < threshold))
        return std::nullopt;
    Warning warning;
    warning.shortfall = threshold - estimate;
    // An estimate below zero counts as empty too, and the shortfall then exceeds the threshold:
    // 100,000 against -5,000 gives 105,000. Only the text rounds the shortfall; the field keeps
    // its fraction.
    warning.empty = !(estimate > 0);
    warning.text = warning.empty ? QStringLiteral("Kas habis! Segera isi kas.")
                                 : QStringLiteral("Saldo kas mendekati minimum. Kurang Rp ")
            + CurrencyFormatter::formatNumber(qint64(std::llround(warning.shortfall)));
    return warning;
}

Result<double> DrawerCashCheck::estimate(LocalDatabase &database, const Input &input)
{
    const QDateTime from = input.shiftStart ? *input.shiftStart : input.now.addSecs(-24 * 3600);
    // Both reads share these two bounds, so sales and entries cover the same span.
    const QString fromText = IsoTime::toLocalIso(from);
    const QString toText = IsoTime::toLocalIso(input.now);
    DrawerCashStore store(database);
    const Result<QList<DrawerCashStore::Sale>> sales = store.completedSalesOf(input.cashierName, fromText, toText);
    if (!sales)
        return sales.error();
    const Result<QList<DrawerCashStore::Entry>> entries = store.cashEntries(fromText, toText);
    if (!entries)
        return entries.error();
    double cashIn = 0;
    double cashOut = 0;
    // Any type other than "in" is counted as cash out.
    for (const DrawerCashStore::Entry &entry : entries.value())
        (entry.type == QLatin1String("in") ? cashIn : cashOut) += entry.amount;
    double cashSales = 0;
    for (const DrawerCashStore::Sale &sale : sales.value())
        cashSales += cashOfSale(sale.grandTotal, sale.payments);
    return DrawerCash::expected(input.initialCash, cashSales, cashIn, cashOut);
}

Result<std::optional<DrawerCashCheck::Warning>> DrawerCashCheck::check(LocalDatabase &database, const Input &input)
{
    // Returning before the reads means that an outlet without a minimum never sees a database
    // error from here.
    if (!(input.threshold > 0))
        return std::optional<Warning>();
    const Result<double> estimated = estimate(database, input);
    if (!estimated)
        return estimated.error();
    return warningFor(input.threshold, estimated.value());
}

DrawerCashCheck::Check DrawerCashCheck::over(LocalDatabase *database)
{
    // The pointer is dereferenced at each call, so it must not be null and the database must
    // outlive the returned function.
    return [database](const Input &input) { return check(*database, input); };
}
