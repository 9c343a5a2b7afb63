#pragma once

#include "support/random_day.h"

#include <QString>

class SaleCompletionRig;

// The outlet's second till (RandomDay::kOtherDevice, cashier
// RandomDay::kOtherCashier) as this till meets it: through the cloud. Its
// day (the Day's other sales and cash entries, and, drawn from the seed, a
// sale partly given back and a bill paid in parts, its part in cash with
// change and the rest by QRIS) becomes the rows its uploads sent, which the
// stand-in cloud answers to the history pulls together with this till's own
// sales and cash entries as this till uploaded them, each with the cloud's
// own id beside the till's sync id. `arrive` pushes what this till has not
// sent yet and runs its sales and cash-entry pulls at `at`, the second
// till's rows as they stood then: a pull at midday may store a sale whole
// that a later one finds given back. Given a ledger (the day's last pull),
// it records there what the second till's day kept: its rows, its refunds
// (with the lines given back only where the cloud names them: without them
// a refund takes back money alone) and its manual cash entries (its
// refunds' cash shares are the account's to work out, as for this till's).
namespace RandomDaySecondTill {

// False when a pull failed, with a note in the ledger when given.
bool arrive(SaleCompletionRig &rig, const RandomDay::Day &day, const QDateTime &at, RandomDay::Ledger *ledger);

} // namespace RandomDaySecondTill
