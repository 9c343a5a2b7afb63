#pragma once

#include "utils/json_util.h"
#include "utils/result.h"

#include <QString>

// The cloud's answer to a request for the outlet's next order number.
struct TransactionSequence
{
    QString orderNumber;
    qint64 sequence = 0;
    QString date;
    QString outletId;
    QString deviceId;
    qint64 deviceNumber = 0;
    QString cashierId;
    qint64 cashierNumber = 0;

    // Text fields take the text of any value; integer fields take any JSON
    // number (cut toward zero) and fail on anything else, numeric text too.
    static Result<TransactionSequence> fromJson(const OrderedJson &json);
    OrderedJson toJson() const;
};
