#include "services/transactions/history_list.h"

#include "services/shifts/payment_split.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"

#include <QHash>

#include <algorithm>

namespace HistoryList {

Summary summarize(const QList<Transaction> &sales)
{
    Summary summary;
    summary.count = int(sales.size());
    for (const Transaction &sale : sales) {
        if (sale.status != QLatin1String("completed"))
            continue;
        const std::optional<QString> first
            = sale.payments.isEmpty() ? std::nullopt : std::optional(sale.payments.first().method);
        const QString cls = PaymentSplit::historyListClass(sale.paymentMethodType, first);
        if (cls == QLatin1String("Tunai")) {
            summary.cash += sale.grandTotal;
            continue;
        }
        auto found = std::find_if(
            summary.classes.begin(), summary.classes.end(), [&cls](const auto &entry) { return entry.first == cls; });
        if (found == summary.classes.end())
            summary.classes.append({ cls, sale.grandTotal });
        else
            found->second += sale.grandTotal;
    }
    return summary;
}

QList<ShiftGroup> group(const QList<Transaction> &sales)
{
    QList<ShiftGroup> groups;
    QHash<QString, int> groupAt;
    QList<QHash<QString, int>> orderAt;
    for (int i = 0; i < sales.size(); ++i) {
        const Transaction &sale = sales.at(i);
        const QString key = sale.shiftId ? *sale.shiftId : QString(kUnknownShift);
        auto g = groupAt.constFind(key);
        if (g == groupAt.cend()) {
            g = groupAt.insert(key, int(groups.size()));
            groups.append({ key, shiftTitle(key, sale.cashierName), {} });
            orderAt.append(QHash<QString, int>());
        }
        ShiftGroup &shift = groups[*g];
        QHash<QString, int> &orders = orderAt[*g];
        auto o = orders.constFind(sale.orderId);
        if (o == orders.cend()) {
            orders.insert(sale.orderId, int(shift.orders.size()));
            shift.orders.append({ sale.orderId, { i } });
        } else {
            shift.orders[*o].parts.append(i);
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const ShiftGroup &a, const ShiftGroup &b) {
        const bool aUnknown = a.key == kUnknownShift;
        const bool bUnknown = b.key == kUnknownShift;
        if (aUnknown != bUnknown)
            return bUnknown;
        return a.key > b.key;
    });
    return groups;
}

View build(const QList<Transaction> &sales)
{
    return { summarize(sales), group(sales) };
}

QString shiftTitle(const QString &key, const QString &newestCashier)
{
    if (key == kUnknownShift)
        return QStringLiteral("Shift Tidak Diketahui");
    const QDateTime start = IsoTime::parse(key);
    const QString time = start.isValid() ? DateFormatter::formatOutletTime(start) : key;
    return QStringLiteral("Shift | ") + time + QStringLiteral(" | Kasir: ") + newestCashier;
}

QString paymentLabel(const Transaction &sale)
{
    if (sale.payments.isEmpty() || sale.payments.first().method.isEmpty())
        return QStringLiteral("-");
    const QString &key = sale.payments.first().method;
    if (key == QLatin1String("cash"))
        return QStringLiteral("Tunai");
    if (key == QLatin1String("debit"))
        return QStringLiteral("Debit");
    if (key == QLatin1String("qris"))
        return QStringLiteral("QRIS");
    if (key == QLatin1String("transfer"))
        return QStringLiteral("Transfer");
    if (key == QLatin1String("ewallet"))
        return QStringLiteral("E-Wallet");
    return key;
}

QString itemInfo(const Transaction &sale)
{
    QString text = QString::number(sale.items.size()) + QStringLiteral(" item");
    if (sale.tableName)
        text += QStringLiteral(" · Meja ") + *sale.tableName;
    return text;
}

QString cashierText(const QString &cashierName)
{
    return cashierName.isEmpty() ? QStringLiteral("Kasir") : cashierName;
}

QString splitOrderNumber(const QString &orderNumber)
{
    const qsizetype cut = orderNumber.indexOf(QLatin1String("-S"));
    return cut < 0 ? orderNumber : orderNumber.left(cut);
}

QString splitCountText(int parts)
{
    return QStringLiteral("Split Payment (") + QString::number(parts) + QStringLiteral("x)");
}

double splitTotal(const QList<Transaction> &sales, const OrderRow &row)
{
    double sum = 0;
    for (int index : row.parts)
        sum += sales.at(index).grandTotal;
    return sum;
}

} // namespace HistoryList
