#pragma once

#include "utils/result.h"

#include <QString>

#include <optional>

namespace sql {
class Database;
}

// The refund number ("R-12") a refund's drawer entry names in its notes, as
// the refund writes them: "REFUND: R-12 | Alasan: …" (" PARSIAL" after
// "REFUND" when partial) on the "refund" entry and "Pengeluaran Kas –
// Refund R-12" on its cash "out". Entries an older release wrote, and those
// another till's refunds bring through the cloud, name their sale only so.
namespace RefundEntryNotes {

// None for any other type or notes.
std::optional<QString> refundNumber(const QString &type, const QString &notes);

// The refunded sale such an entry, made at `madeAt` (a stored time text),
// gives back: of the sales refunded under its number, the one paid last by
// then, else the first paid. None when the notes name no number or no
// refunded sale carries it.
Result<std::optional<QString>> saleNamed(
    sql::Database &db, const QString &type, const QString &notes, const QString &madeAt);

// An entry another till wrote, as the pull brings it.
struct PulledEntry
{
    QString id; // its key here
    std::optional<QString> cloudId; // an earlier pull's key for it, when known
    QString type;
    QString notes;
    QString madeAt;
    double amount = 0;
};

// The refunded sale such an entry gives back, where several refunded sales
// may carry its number and some of them are already given back by entries
// that name them. A "refund" entry goes to a sale paid by then that still
// has the amount to give back, one that no other refund entry names before
// one that some do (every refunded sale has its entry), then as saleNamed.
// An "out" entry gives back the sale of the refund entry written with it.
Result<std::optional<QString>> saleGivenBack(sql::Database &db, const PulledEntry &entry);

} // namespace RefundEntryNotes
