#pragma once

#include "printing/print_formatter.h"
#include "printing/printer_config.h"
#include "utils/result.h"

#include <QByteArray>
#include <QList>

class Order;
class OrderItem;

// What goes where: which lines of an order a station printer wants, and
// which layout a job type prints on a printer of a given role.
class StationRouter
{
public:
    StationRouter() = delete;

    // Station roles in the order their printers receive a held order.
    static const QStringList &stationRoles();

    // Every line when the printer's category list is empty or holds
    // "Semua"; otherwise the lines whose category name matches one of the
    // list, ignoring case.
    static QList<OrderItem> linesForPrinter(const PrinterConfig &printer, const QList<OrderItem> &lines);
    // One line of quantity 1 per unit, the quantity rounded up and held
    // between 1 and 999, so each unit gets its own label.
    static QList<OrderItem> expandForLabels(const QList<OrderItem> &lines);

    // The bytes of one job on one printer; empty when the job type has no
    // layout on the printer's role. `allowCancel` is false for direct prints,
    // which never print cancellation tickets.
    static Result<QByteArray> layoutBytes(const PrintFormatter &formatter, const PrinterConfig &printer,
        const Order &order, const QString &jobType, const KasirPayment &payment, bool allowCancel);
};
