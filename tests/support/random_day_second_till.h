#pragma once

#include "support/cloud_history.h"
#include "support/random_day.h"

#include <QDateTime>

class SaleCompletionRig;

// The outlet's second till (RandomDay::kOtherDevice, cashier
// RandomDay::kOtherCashier) as this till meets it: through the cloud. Its
// day (the Day's other sales and cash entries, and, drawn from the seed, a
// sale partly given back, a bill paid in parts, a sale under the number of
// one this till gives back too, a card sale) becomes the rows its uploads
// sent, in every shape a till's upload may take: payments labelled or by
// their method key alone ("cash", "qris_3", "edc_5"), a non-cash payment
// without an amount, a cash part as its tender with or without the amount
// it applied, refunds' entries naming their sale and lines or only the
// number in their notes. The stand-in's cloud (CloudHistory, the demo's
// own) keeps them beside this till's uploads and answers the history pulls,
// linking a refund's entry to its sale as the till sent it or by the
// cloud's own id, drawn per day. `arrive` pushes what this till has not
// sent yet and runs its sales and cash-entry pulls at `at`, the second
// till's rows as they stood then: a pull at midday may store a sale whole
// that a later one finds given back. Given a ledger (the day's last pull),
// it records there what the second till's day kept: its rows, its refunds
// (with the lines given back only where its entry names them: without them
// a refund takes back money alone) and its manual cash entries (its
// refunds' cash shares are the account's to work out, as for this till's).
class RandomDaySecondTill
{
public:
    // The outlet's own names of the methods the second till's keys carry.
    static constexpr const char *kQrisMethodId = "3";
    static constexpr const char *kQrisMethodName = "QRIS BCA";
    static constexpr const char *kEdcMethodId = "5";
    static constexpr const char *kEdcMethodName = "EDC BRI";

    // Answers the history pulls of the rig's stand-in while it lives.
    RandomDaySecondTill(SaleCompletionRig &rig, const RandomDay::Day &day);
    ~RandomDaySecondTill();
    RandomDaySecondTill(const RandomDaySecondTill &) = delete;
    RandomDaySecondTill &operator=(const RandomDaySecondTill &) = delete;

    // False when a pull failed, with a note in the ledger when given.
    bool arrive(const QDateTime &at, RandomDay::Ledger *ledger);

private:
    SaleCompletionRig &m_rig;
    const RandomDay::Day &m_day;
    CloudHistory m_cloud;
    // This till's upload requests already kept by the cloud.
    qsizetype m_salesSeen = 0;
    qsizetype m_entriesSeen = 0;
};
