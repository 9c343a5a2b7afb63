#include "services/shifts/cash_entry_rules.h"

#include "utils/currency_formatter.h"
#include "utils/rupiah_input.h"

#include <cmath>

namespace CashEntryRules {

std::optional<double> parseAmount(const QString &text)
{
    const std::optional<double> amount = RupiahInput::parse(text);
    if (!amount || !(*amount > 0))
        return std::nullopt;
    return amount;
}

Check check(const QString &type, const QString &amountText, const QString &notes, double cashOutLimit)
{
    const std::optional<double> amount = parseAmount(amountText);
    if (!amount || notes.isEmpty())
        return {};
    if (type == kOut && cashOutLimit > 0 && *amount > cashOutLimit)
        return { Verdict::OverLimit, *amount };
    return { Verdict::Save, *amount };
}

QString overLimitMessage(double limit)
{
    return QStringLiteral("Pengeluaran melebihi batas maksimal %1.").arg(CurrencyFormatter::format(limit));
}

QString successMessage(const QString &type, double amount)
{
    return QStringLiteral("Kas %1 sebesar %2 berhasil dicatat.")
        .arg(type == kIn ? QStringLiteral("Masuk") : QStringLiteral("Keluar"), CurrencyFormatter::format(amount));
}

OrderedJson uploadBody(const CashEntryStore::NewEntry &entry)
{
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
