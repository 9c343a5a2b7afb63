#pragma once

#include <QString>

#include <optional>

// The refund number ("R-12") a refund's drawer entry names in its notes, as
// the refund writes them: "REFUND: R-12 | Alasan: …" (" PARSIAL" after
// "REFUND" when partial) on the "refund" entry and "Pengeluaran Kas –
// Refund R-12" on its cash "out". Entries an older release wrote, and those
// another till's refunds bring through the cloud, name their sale only so.
namespace RefundEntryNotes {

// None for any other type or notes.
std::optional<QString> refundNumber(const QString &type, const QString &notes);

} // namespace RefundEntryNotes
