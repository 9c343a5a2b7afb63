#pragma once

#include "models/order.h"
#include "utils/json_util.h"

#include <QString>

// The record of an open order that the cloud's live-order mirror keeps.
class LiveOrderMap
{
public:
    // The held form: unit prices and notes carry the options, so a till
    // without the catalogue can still show what was ordered.
    static OrderedJson of(const Order &order, const QString &cashierName, const QString &deviceId);
    // An order split off another: unit prices and notes without options,
    // no discount, revision 1 and no creation time.
    static OrderedJson ofSplit(const Order &order, const QString &cashierName, const QString &deviceId);
    // The lines of another till's live order (its `items` text) in the form
    // this till stores a held sale in: unit price and total without the
    // options, notes without the option names. The rebuilt order adds the
    // options again, so the held form would charge them twice. Lines of
    // either form are recognised by their total; text that is not a list
    // of lines comes back as it is.
    static QString asSaleLines(const QString &itemsText);
};
