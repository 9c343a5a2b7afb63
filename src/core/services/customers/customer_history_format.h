#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The texts of a customer's history: which ids find the customer's records,
// the summary of a sale's items and the dates as the cashier reads them.
class CustomerHistoryFormat
{
public:
    // Customers pulled from the cloud are listed as "srv_" + server id, but
    // sales and notes may carry either form.
    static QString serverForm(const QString &id);
    static QString bareForm(const QString &id);

    // "2× Nasi, 1.5× Teh +3 lagi": the first two lines with their quantity
    // (whole ones without decimals), then how many more. Empty for anything unreadable.
    static QString itemSummary(const QVariant &items);
    // dd/MM/yyyy.
    static QString fmtDate(const QDate &date);
    // The date and the time as written in `text` (no zone conversion), with
    // `gap` between them; an unreadable text comes back unchanged.
    static QString dateTimeText(const QString &text, const QString &gap);
};
