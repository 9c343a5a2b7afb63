/*
 * Each call is logged in calls before the failure check, so a test sees failed attempts too. Sales
 * are only read, while notes change: insertNote and markNoteDeleted edit the same list that
 * notesOf searches, so a later read reflects them.
 */
#include "support/fake_customer_records.h"

namespace {

QString dayText(const std::optional<QDate> &day)
{
    return day ? day->toString(Qt::ISODate) : QStringLiteral("-");
}

} // namespace

Result<QList<CustomerSaleRecord>> FakeCustomerRecords::newestSales(
    const QString &serverForm, const QString &bareForm, int limit)
{
    // The two id forms are logged but do not filter, so the sales list must hold one customer's
    // sales only.
    calls.append(QStringLiteral("sales %1 %2 %3").arg(serverForm, bareForm).arg(limit));
    if (failure)
        return Result<QList<CustomerSaleRecord>>::failure(*failure);
    // The list is newest first, so its front holds the newest sales. A limit beyond the size
    // returns them all.
    return sales.mid(0, limit);
}

Result<QList<CustomerSaleRecord>> FakeCustomerRecords::salesBetween(
    const QString &, const QString &, const std::optional<QDate> &from, const std::optional<QDate> &to, int limit)
{
    calls.append(QStringLiteral("between %1 %2 %3").arg(dayText(from), dayText(to)).arg(limit));
    if (failure)
        return Result<QList<CustomerSaleRecord>>::failure(*failure);
    QList<CustomerSaleRecord> within;
    for (const CustomerSaleRecord &sale : std::as_const(sales)) {
        // The first ten characters must be the yyyy-MM-dd day; in that form text order is date
        // order. Both ends are inclusive: from and to of 2026-03-01 keep a sale at
        // 2026-03-01T23:50. A missing end leaves that side open.
        const QString day = sale.createdAt.left(10);
        if ((!from || day >= from->toString(Qt::ISODate)) && (!to || day <= to->toString(Qt::ISODate)))
            within.append(sale);
    }
    // The limit applies after the day filter, so sales outside the range do not use it up.
    return within.mid(0, limit);
}

Result<QList<CustomerNoteRecord>> FakeCustomerRecords::notesOf(const QString &serverForm, const QString &bareForm)
{
    calls.append(QStringLiteral("notes %1 %2").arg(serverForm, bareForm));
    if (failure)
        return Result<QList<CustomerNoteRecord>>::failure(*failure);
    QList<CustomerNoteRecord> found;
    for (const CustomerNoteRecord &note : std::as_const(notes)) {
        if (note.customerId == serverForm || note.customerId == bareForm)
            found.append(note);
    }
    return found;
}

Result<void> FakeCustomerRecords::insertNote(
    const QString &id, const QString &customerId, const QString &content, const QString &now)
{
    calls.append(QStringLiteral("insert ") + id);
    if (failure)
        return Result<void>::failure(*failure);
    // Put at the front so that the newest note is read first; `now` fills both of the last two
    // fields.
    notes.prepend({ id, customerId, content, now, now });
    return {};
}

Result<void> FakeCustomerRecords::markNoteDeleted(const QString &id)
{
    calls.append(QStringLiteral("delete ") + id);
    if (failure)
        return Result<void>::failure(*failure);
    // The note is dropped from memory instead of being flagged. An unknown id removes nothing and
    // still succeeds.
    notes.removeIf([&id](const CustomerNoteRecord &note) { return note.id == id; });
    return {};
}
