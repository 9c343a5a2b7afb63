/*
 * Judges a typed cash entry, words the answer for the cashier and builds the upload body. check
 * stops at the first test that fails, so the cashier sees one problem at a time, and the limit is
 * tested only once amount and notes are in order.
 */
#include "services/shifts/cash_entry_rules.h"

#include "utils/currency_formatter.h"
#include "utils/rupiah_input.h"

#include <cmath>

namespace CashEntryRules {

std::optional<double> parseAmount(const QString &text)
{
    const std::optional<double> amount = RupiahInput::parse(text);
    // The negated comparison also turns away NaN, which `*amount <= 0` would let through.
    if (!amount || !(*amount > 0))
        return std::nullopt;
    return amount;
}

Check check(const QString &type, const QString &amountText, const QString &notes, double cashOutLimit)
{
    if (amountText.trimmed().isEmpty())
        return { Verdict::Refused, 0, QStringLiteral("Nominal wajib diisi.") };
    // Parsed separately because parseAmount gives nullopt both for text that is no number and for
    // 0, and each needs its own message.
    const std::optional<double> typed = RupiahInput::parse(amountText);
    if (!typed)
        return { Verdict::Refused, 0,
            QStringLiteral("Nominal \"%1\" bukan angka. Tulis angkanya saja, misalnya 50.000.")
                .arg(amountText.trimmed().left(20)) };
    const std::optional<double> amount = parseAmount(amountText);
    if (!amount)
        return { Verdict::Refused, 0, QStringLiteral("Nominal harus lebih dari Rp 0.") };
    if (notes.isEmpty())
        return { Verdict::Refused, *amount, QStringLiteral("Catatan keterangan wajib diisi.") };
    // With a limit of 500000, 500000 is saved and 500001 is over the limit; a limit of 0 or less
    // turns the test off.
    if (type == kOut && cashOutLimit > 0 && *amount > cashOutLimit)
        return { Verdict::OverLimit, *amount, overLimitMessage(cashOutLimit) };
    return { Verdict::Save, *amount, {} };
}

QString overLimitMessage(double limit)
{
    return QStringLiteral("Pengeluaran melebihi batas maksimal %1.").arg(CurrencyFormatter::format(limit));
}

QString successMessage(const QString &type, double amount)
{
    // Any type other than "in" is worded as "Keluar".
    return QStringLiteral("Kas %1 sebesar %2 berhasil dicatat.")
        .arg(type == kIn ? QStringLiteral("Masuk") : QStringLiteral("Keluar"), CurrencyFormatter::format(amount));
}

OrderedJson uploadBody(const CashEntryStore::NewEntry &entry)
{
    // OrderedJson keeps insertion order, so the order of these assignments is the key order sent.
    OrderedJson body = OrderedJson::object();
    body["sync_id"] = entry.id.toStdString();
    body["type"] = entry.type.toStdString();
    body["amount"] = entry.amount;
    body["notes"] = entry.notes.toStdString();
    body["cashier_name"] = entry.cashierName.toStdString();
    body["created_at"] = entry.createdAt.toStdString();
    return body;
}

} // namespace CashEntryRules
