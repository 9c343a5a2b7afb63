#include "store/sales/refund_entry_notes.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QRegularExpression>

namespace RefundEntryNotes {

std::optional<QString> refundNumber(const QString &type, const QString &notes)
{
    static const QRegularExpression refundNotes(QStringLiteral("^REFUND(?: PARSIAL)?: (R-.+?) \\| Alasan: "));
    static const QRegularExpression cashNotes(QStringLiteral("^Pengeluaran Kas – Refund (R-.+)$"));
    const QRegularExpression *pattern = nullptr;
    if (type == QLatin1String("refund"))
        pattern = &refundNotes;
    else if (type == QLatin1String("out"))
        pattern = &cashNotes;
    if (!pattern)
        return std::nullopt;
    const QRegularExpressionMatch match = pattern->match(notes);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

Result<std::optional<QString>> saleNamed(
    sql::Database &db, const QString &type, const QString &notes, const QString &madeAt)
{
    const std::optional<QString> number = refundNumber(type, notes);
    if (!number)
        return std::optional<QString>();
    // Two refunded sales can carry one number; a refund comes after the
    // sale it gives back.
    sql::Statement query = db.prepare(
        "SELECT id FROM (SELECT id, COALESCE(paidAt, createdAt) AS paid FROM transactions "
        "WHERE status IN ('refunded', 'partial_refund') AND orderNumber = ?1) "
        "ORDER BY paid <= ?2 DESC, CASE WHEN paid <= ?2 THEN paid END DESC, CASE WHEN paid <= ?2 THEN id END DESC, "
        "paid, id LIMIT 1");
    query.bindAll(*number, madeAt);
    return query.firstText();
}

} // namespace RefundEntryNotes
