#pragma once

#include "store/sales/cash_entry_store.h"
#include "utils/json_util.h"

#include <QString>

#include <optional>

// The checks and texts of a manual cash entry ("Kas Masuk" / "Kas Keluar").
namespace CashEntryRules {

inline constexpr QLatin1StringView kIn { "in" };
inline constexpr QLatin1StringView kOut { "out" };

// The amount as typed, read as RupiahInput reads it ("50.000" is fifty
// thousand). Only an amount above 0 is an amount.
std::optional<double> parseAmount(const QString &text);

enum class Verdict {
    // Not stored as typed (no amount, an amount that is no number or not
    // above 0, no notes): `message` tells the cashier what to mend.
    Refused,
    // A cash out above the outlet's limit.
    OverLimit,
    Save,
};
struct Check
{
    Verdict verdict = Verdict::Refused;
    double amount = 0;
    QString message;
};
// Notes of spaces pass; the limit applies to "out" only and when above 0
// (an amount equal to it passes).
Check check(const QString &type, const QString &amountText, const QString &notes, double cashOutLimit);

// "Pengeluaran melebihi batas maksimal Rp 500.000."
QString overLimitMessage(double limit);
// "Kas Masuk sebesar Rp 50.000 berhasil dicatat."
QString successMessage(const QString &type, double amount);

// The body of the direct upload, keys in the order the cloud reads them.
OrderedJson uploadBody(const CashEntryStore::NewEntry &entry);

} // namespace CashEntryRules
