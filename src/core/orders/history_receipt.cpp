/*
 * Turns a stored sale into receipt text and wraps that text in a mail or chat link. Both links
 * encode the result of text(), so the two channels carry the same receipt. optionsText and
 * changeGiven stand apart: text() calls neither, so a sent receipt shows no options and no change.
 * Nothing here keeps state or alters the sale.
 */
#include "orders/history_receipt.h"

#include "models/transaction.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QLocale>

QString HistoryReceipt::quantityText(double quantity)
{
    // QString::number ignores the system locale, so the decimal mark is a point on any till.
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

QString HistoryReceipt::optionsText(const TransactionItem &item)
{
    // Parallel lists: counts[i] belongs to names[i]. "Extra shot", "Sedikit gula", "Extra shot"
    // gives counts 2 and 1, and the text "Extra shot (2x), Sedikit gula".
    QStringList names;
    QList<int> counts;
    for (const QVariantMap &option : item.extras.value_or(QList<QVariantMap>())) {
        // Trimmed before the comparison, so names that differ only in outer spaces count as one
        // option.
        const QString name = option.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        const qsizetype seen = names.indexOf(name);
        if (seen >= 0) {
            ++counts[seen];
            continue;
        }
        names.append(name);
        counts.append(1);
    }
    // The suffix waits until counting is done, because indexOf above compares the bare names.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (counts.at(i) > 1)
            names[i] += QStringLiteral(" (") + QString::number(counts.at(i)) + QStringLiteral("x)");
    }
    return names.join(QStringLiteral(", "));
}

double HistoryReceipt::changeGiven(const Transaction &sale)
{
    double kept = 0;
    double tendered = 0;
    // Tells a recorded change of 0 from no record at all: a recorded 0 is the answer, and the
    // tendered sum is not consulted.
    bool anyKept = false;
    for (const Payment &payment : sale.payments) {
        tendered += payment.amount;
        if (payment.changeAmount) {
            anyKept = true;
            kept += *payment.changeAmount;
        }
    }
    if (anyKept)
        return qMax(0.0, kept);
    // Payments of 50000 and 60000 on a total of 100000 give 10000; a sale paid short gives 0, not
    // a negative change.
    return qMax(0.0, tendered - sale.grandTotal);
}

QString HistoryReceipt::text(const Transaction &sale, const QString &taxName)
{
    const QString rule(22, QLatin1Char('-'));
    QString text = QStringLiteral("=== STRUK TRANSAKSI ===\n");
    text += QStringLiteral("No: ") + sale.orderNumber + QLatin1Char('\n');
    text += QStringLiteral("Tanggal: ") + DateFormatter::formatDateTime(DateFormatter::inOutletZone(sale.createdAt))
        + QLatin1Char('\n');
    text += QStringLiteral("Kasir: ") + sale.cashierName + QLatin1Char('\n');
    if (sale.customerName)
        text += QStringLiteral("Pelanggan: ") + *sale.customerName + QLatin1Char('\n');
    if (sale.tableName)
        text += QStringLiteral("Meja: ") + *sale.tableName + QLatin1Char('\n');
    text += rule + QLatin1Char('\n');
    for (const TransactionItem &item : sale.items) {
        // Lines with nothing sold are left out. The totals below come from the stored sale, not
        // from adding up the printed lines.
        if (item.quantity <= 0)
            continue;
        text += quantityText(item.quantity) + QStringLiteral("x ") + item.productName + QStringLiteral("  ")
            + CurrencyFormatter::format(item.total) + QLatin1Char('\n');
    }
    text += rule + QLatin1Char('\n');
    if (sale.discount > 0)
        text += QStringLiteral("Diskon: -") + CurrencyFormatter::format(sale.discount) + QLatin1Char('\n');
    if (sale.tax > 0)
        text += taxName + QStringLiteral(": ") + CurrencyFormatter::format(sale.tax) + QLatin1Char('\n');
    if (sale.serviceCharge > 0)
        text += QStringLiteral("Service: ") + CurrencyFormatter::format(sale.serviceCharge) + QLatin1Char('\n');
    text += QStringLiteral("TOTAL: ") + CurrencyFormatter::format(sale.grandTotal) + QLatin1Char('\n');
    text += QString(22, QLatin1Char('=')) + QLatin1Char('\n');
    return text;
}

QUrl HistoryReceipt::mailLink(const Transaction &sale, const QString &taxName)
{
    // Subject and body are encoded separately, so a line break or "&" in the receipt cannot end
    // the body early.
    const QString link = QStringLiteral("mailto:?subject=")
        + DigitalReceipt::unreservedMarksComponent(QStringLiteral("Struk Transaksi ") + sale.orderNumber)
        + QStringLiteral("&body=") + DigitalReceipt::unreservedMarksComponent(text(sale, taxName));
    // The link is already percent-encoded, so it is parsed as encoded text rather than as user
    // input to be corrected.
    return QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
}

QUrl HistoryReceipt::chatLink(const DigitalReceipt::Settings &settings, const Transaction &sale, const QString &taxName)
{
    const QString link = QStringLiteral("https://") + settings.chatShortHost + QStringLiteral("/?text=")
        + DigitalReceipt::unreservedMarksComponent(text(sale, taxName));
    return QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
}
