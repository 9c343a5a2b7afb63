#pragma once

#include "utils/json_util.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <chrono>
#include <optional>

class CloudClient;
class QObject;

// The reports the cloud computes for the outlet. Only the commission report
// lives there: the commissions of every till are recorded by the cloud.
class CloudReportsApi
{
public:
    // A bound on the whole exchange, not only on silence.
    static constexpr std::chrono::milliseconds kCommissionTimeout { 20000 };

    // An answer of 200 read as the report: each member as sent, absent or
    // null ones as empty lists and 0.
    struct Commission
    {
        OrderedJson summary = OrderedJson::array(); // objects, one per employee
        OrderedJson detail = OrderedJson::array(); // objects, one per commission entry
        double grandTotal = 0;
    };

    struct CommissionAnswer
    {
        // HTTP status; 0 when no answer came (no connection, the time-out,
        // an abort).
        int statusCode = 0;
        // Set only for a 200 whose body reads as the report.
        std::optional<Commission> report;
    };

    explicit CloudReportsApi(CloudClient &client);

    // GET "/reports/commission" for the days from..to with exactly the
    // client's JSON headers. Built on the request core rather than
    // CloudClient::get, because a 401 here is the report's own answer and
    // must not end the session. When `abortWith` is destroyed before the
    // answer, the exchange is aborted and counts as no answer.
    QCoro::Task<CommissionAnswer> commission(QDate from, QDate to, QObject *abortWith = nullptr);

    // The body of a 200, or nullopt when it is not an object with lists
    // under `summary` and `detail` and a number under `grand_total`.
    static std::optional<Commission> readCommission(const QByteArray &body);

private:
    CloudClient &m_client;
};
