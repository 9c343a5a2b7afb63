#pragma once

#include <QString>

#include <optional>

// One stored shift (`shifts`) as the history and the sales list read it:
// the columns they show, absent numbers read as 0.
struct ShiftRecord
{
    QString id;
    std::optional<QString> cashierName;
    QString startTime;
    std::optional<QString> endTime;
    std::optional<QString> status;
    double totalSales = 0;
    double startingCash = 0;
    double actualCash = 0;
    double difference = 0;
    int totalTransactions = 0;
};
