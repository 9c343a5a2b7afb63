/*
 * Applies the opening-cash limit and its "0" default on top of KeypadRules, leaving the text
 * itself with the caller.
 */
#include "services/shifts/opening_cash.h"

const QList<qint64> &OpeningCash::quickAmounts()
{
    // Built once on first use, so the returned reference stays valid between calls.
    static const QList<qint64> amounts = { 0, 100000, 200000, 500000, 1000000 };
    return amounts;
}

QString OpeningCash::applyKey(const QString &cashText, const QString &key)
{
    // The tender's keys, with "0" rather than nothing once all is erased.
    const QString next = KeypadRules::tenderKey(cashText, key, kMaxDigits);
    return next.isEmpty() ? QStringLiteral("0") : next;
}

KeypadRules::Reading OpeningCash::amountOf(const QString &cashText)
{
    return KeypadRules::read(cashText);
}

QString OpeningCash::display(const QString &cashText)
{
    return KeypadRules::shown(cashText);
}
