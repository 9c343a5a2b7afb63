#pragma once

#include "models/transaction_sequence.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class CloudClient;

// Asks the cloud for the outlet's next order number, so the tills of one
// outlet share one sequence. No usable answer means the caller numbers the
// order locally.
class TransactionSequenceService
{
public:
    struct Request
    {
        QString outletId;
        QString deviceId;
        int deviceNumber = 0;
        QString cashierId;
        int cashierNumber = 0;
    };

    // An order is waiting on this answer, so it is bounded like any other
    // write; past the bound the order gets a local number.
    static constexpr std::chrono::milliseconds kTimeout { 30000 };

    explicit TransactionSequenceService(CloudClient &cloud) : m_cloud(cloud) { }

    // nullopt on any status but 200, an answer without "order_number", or
    // any failure on the way; never throws.
    QCoro::Task<std::optional<TransactionSequence>> getNextSequence(Request request);

private:
    CloudClient &m_cloud;
};
