#include "store/sales/refund_entry_notes.h"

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

} // namespace RefundEntryNotes
