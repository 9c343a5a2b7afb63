/*
 * Finds the refunded sale that a drawer entry belongs to, starting from the number in its notes.
 * refundNumber extracts that number, and the two lookups rank the refunded sales that carry it.
 * Their conditions on time and amount are sort keys, not filters, so a poor match is still
 * returned when there is no better one.
 */
#include "store/sales/refund_entry_notes.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QRegularExpression>

namespace RefundEntryNotes {

std::optional<QString> refundNumber(const QString &type, const QString &notes)
{
    // The lazy group ends at the first " | Alasan: ", so a reason that repeats this marker does
    // not lengthen the number.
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

// Among sales paid by madeAt the latest wins; the CASE keys are NULL for the others, which leaves
// the earliest first. With sales paid at 09:00 and 11:00, an entry at 12:00 gets the second, while
// entries at 10:00 or 08:00 get the first. Times are compared as text, so they must share one
// format.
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

Result<std::optional<QString>> saleGivenBack(sql::Database &db, const PulledEntry &entry)
{
    const std::optional<QString> number = refundNumber(entry.type, entry.notes);
    if (!number)
        return std::optional<QString>();
    // The search text includes what stands on both sides of the number, so R-1 does not match
    // R-12, and it fits full and partial refunds alike.
    if (entry.type == QLatin1String("out")) {
        // A refund writes its two entries at one time under one number.
        sql::Statement sibling
            = db.prepare("SELECT sale_id FROM cash_register_entries WHERE type = 'refund' AND createdAt = ?2 "
                         "AND sale_id IS NOT NULL AND instr(notes, ': ' || ?1 || ' | Alasan: ') > 0 LIMIT 1");
        sibling.bindAll(*number, entry.madeAt);
        Result<std::optional<QString>> found = sibling.firstText();
        // An error or a hit ends here; only when no sibling names a sale does the ranking by time
        // decide.
        if (!found || *found)
            return found;
        return saleNamed(db, entry.type, entry.notes, entry.madeAt);
    }
    // Half a rupiah of room: amounts are kept as floating point.
    sql::Statement query = db.prepare(
        "SELECT id FROM (SELECT t.id, COALESCE(t.paidAt, t.createdAt) AS paid, coalesce(t.grandTotal, 0) AS total, "
        "(SELECT count(*) FROM cash_register_entries e WHERE e.sale_id = t.id AND e.type = 'refund' "
        "AND e.id <> ?3 AND e.id IS NOT ?4) AS named, "
        "(SELECT total(e.amount) FROM cash_register_entries e WHERE e.sale_id = t.id AND e.type = 'refund' "
        "AND e.id <> ?3 AND e.id IS NOT ?4) AS given "
        "FROM transactions t WHERE t.status IN ('refunded', 'partial_refund') AND t.orderNumber = ?1) "
        "ORDER BY paid <= ?2 DESC, given + ?5 <= total + 0.5 DESC, named = 0 DESC, "
        "CASE WHEN paid <= ?2 THEN paid END DESC, CASE WHEN paid <= ?2 THEN id END DESC, paid, id LIMIT 1");
    // ?3 and ?4 keep the entry's own row out of the counts; IS NOT stays true for a NULL cloudId,
    // where <> would exclude every row. With a total of 50000 and 30000 already given, an amount
    // of 20000 fits and 25000 does not.
    query.bindAll(*number, entry.madeAt, entry.id, entry.cloudId, entry.amount);
    return query.firstText();
}

} // namespace RefundEntryNotes
