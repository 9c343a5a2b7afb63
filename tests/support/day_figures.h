#pragma once

#include "services/reports/local_report_service.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class ShiftClosingRig;

// Every figure the owner reads of one day on the till of ShiftFixture
// ("DEV1", opened with Rp 500.000 by Budi), each read as its own surface
// reads it: the reports and the sales summary, the device report, the
// dashboard, the closing with its print, the drawer page, the shift history
// with its reprint and the history list. A test compares them by name
// against the figures a person works out by hand.
namespace DayFigures {

struct Day
{
    QDate day;
    // The shift's opening and the time the figures are read.
    QDateTime shiftStart;
    QDateTime readAt;
};

// How money is written: to the rupiah as shown, or as kept, fractions and all.
enum class Money { Shown, Kept };

QHash<QString, QString> read(ShiftClosingRig &rig, const Day &day, Money money);

// The pieces a test of figures reads with.
// QCoro::waitFor needs a default-constructible result; Result<T> is none.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}
// A local report's result; empty, with a warning, when it failed.
QVariantMap report(QCoro::Task<LocalReportService::Outcome> task);
QString money(double value, Money money = Money::Shown);
// "a b c | d e f" of the given keys of a result list.
QString rows(const QVariantMap &result, const QString &listKey, const QStringList &keys, Money money = Money::Shown);

} // namespace DayFigures
