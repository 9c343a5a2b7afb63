/*
 * Decides which order lines a printer gets and which layout its job uses. The steps are separate:
 * layoutBytes prints the order exactly as it receives it, so a caller must first narrow the lines
 * with linesForPrinter and, for labels, split them with expandForLabels. No state is kept beyond
 * the fixed role list.
 */
#include "printing/station_router.h"

#include "models/order.h"
#include "printing/escpos_generator.h"

#include <cmath>

const QStringList &StationRouter::stationRoles()
{
    static const QStringList roles { QStringLiteral("dapur"), QStringLiteral("bar"), QStringLiteral("checker"),
        QStringLiteral("label") };
    return roles;
}

QList<OrderItem> StationRouter::linesForPrinter(const PrinterConfig &printer, const QList<OrderItem> &lines)
{
    // "Semua" is compared with its exact case here, unlike the category names below.
    if (printer.kategoriProduk.isEmpty() || printer.kategoriProduk.contains(QStringLiteral("Semua")))
        return lines;
    QStringList wanted;
    for (const QString &category : printer.kategoriProduk)
        wanted.append(category.toLower());
    QList<OrderItem> chosen;
    for (const OrderItem &line : lines) {
        // A line without a category compares as an empty text, so it is chosen only if the list
        // has an empty entry. Lines keep their order, and a category listed twice does not double
        // them.
        if (wanted.contains(line.product.categoryName.value_or(QString()).toLower()))
            chosen.append(line);
    }
    return chosen;
}

QList<OrderItem> StationRouter::expandForLabels(const QList<OrderItem> &lines)
{
    QList<OrderItem> expanded;
    for (const OrderItem &line : lines) {
        const double up = std::ceil(line.quantity);
        // A quantity of 2.5 gives 3 labels and 0 gives 1. NaN is handled apart because clamp
        // passes it through and converting it to int is undefined.
        const int units = std::isnan(up) ? 1 : int(std::clamp(up, 1.0, 999.0));
        for (int unit = 0; unit < units; ++unit)
            expanded.append(line.copyWith({ .quantity = 1.0 }));
    }
    return expanded;
}

Result<QByteArray> StationRouter::layoutBytes(const PrintFormatter &formatter, const PrinterConfig &printer,
    const Order &order, const QString &jobType, const KasirPayment &payment, bool allowCancel)
{
    EscPosGenerator generator = EscPosGenerator::forPaperSize(printer.paperSize);
    const QString &role = printer.role;
    const bool kasir = role == QLatin1String("kasir");
    if (jobType == QLatin1String("payment") && kasir) {
        Result<QByteArray> receipt = formatter.formatKasirReceipt(
            generator, order, printer.fontSize, printer.hasCutter, printer.paperSize, payment);
        // The drawer opens only for cash, and only when the receipt was built; a failed result is
        // returned as it is, with nothing appended.
        if (receipt && payment.paymentMethod == QStringLiteral("cash"))
            receipt.value().append(EscPosGenerator::cashDrawerKick());
        return receipt;
    }
    if (jobType == QLatin1String("bill") && kasir)
        return formatter.formatBillReceipt(generator, order, printer.fontSize, printer.hasCutter, printer.paperSize);

    // With allowCancel false, "order_cancel" is left with no layout and ends in the empty result
    // below.
    const bool cancel = allowCancel && jobType == QLatin1String("order_cancel");
    // Payment and bill jobs on a station printer stop here too. Empty bytes are a success with
    // nothing to print, not an error.
    if (jobType != QLatin1String("order_add") && !cancel)
        return QByteArray();
    if (role == QLatin1String("dapur"))
        return formatter.formatKitchenReceipt(
            generator, order, printer.customHeader, printer.fontSize, printer.hasCutter, cancel);
    if (role == QLatin1String("bar"))
        return formatter.formatBarReceipt(
            generator, order, printer.customHeader, printer.fontSize, printer.hasCutter, cancel);
    if (role == QLatin1String("checker"))
        return formatter.formatCheckerReceipt(generator, order, printer.fontSize, printer.hasCutter, cancel);
    if (role == QLatin1String("label"))
        return formatter.formatLabelReceipt(generator, order, printer.fontSize, printer.hasCutter, cancel);
    // An "order_add" job on a "kasir" printer ends here, as that role has no station ticket.
    return QByteArray();
}
