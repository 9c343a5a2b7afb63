#pragma once

#include "models/order.h"
#include "models/restaurant_table.h"
#include "models/transaction.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one translation between an open order and the unpaid sale it is
// stored as, used when holding, splitting, re-pointing and reloading orders.
class OrderSaleMapping
{
public:
    enum class Form {
        // The holder signs every batch of the order.
        Held,
        // Every line keeps the cashier of its own batch (a held order
        // changed by a table operation, stored as its own cashier holds it).
        HeldAsOwn,
        // The part of an order left open after a split payment: line totals
        // with their options, no batches, no order discount and no promotion.
        SplitPart,
    };

    // `cashierName` signs the sale (and, for Held, every batch).
    static Transaction toSale(
        const Order &order, const QString &cashierName, const QString &deviceId, Form form = Form::Held);
    // The lines of the sale toSale makes.
    static QList<TransactionItem> linesOf(const Order &order, const QString &cashierName, Form form);
    // The lines of a sale being paid, stored like a split part's: totals
    // with their options, no batches.
    static QList<TransactionItem> paidLines(const Order &order);

    // A held order rebuilt from its sale. The line ids come from
    // `journalIds` (journalKey() → ids in journal order, taken as used) so a
    // later removal of a sent line finds its journal row; a line without one
    // gets a new id. A sale without table id finds its table by name in
    // `tables`. The tax and service-charge values are left to the caller.
    static Order toHeldOrder(
        const Transaction &sale, QHash<QString, QStringList> &journalIds, const QList<RestaurantTable> &tables);

    static QString journalKey(const QString &orderId, const QString &productId, int batchNumber);
    // The table a sale stored without table id finds by its name in
    // `tables`; none for a sale with a table id or without a name.
    static std::optional<QString> tableFoundByName(const Transaction &sale, const QList<RestaurantTable> &tables);

    // One stored line as a held order's line with the given id and unit
    // price (category left empty, batch 1 when the line names none).
    static OrderItem heldLine(const TransactionItem &line, const QString &id, double unitPrice);
    // The same with the line's options already made modifiers (heldModifiers
    // of its extras), for many lines that share one list of extras.
    static OrderItem heldLine(
        const TransactionItem &line, QString id, double unitPrice, QList<SelectedModifier> modifiers);
    // The same made in place at the end of `items`, from a line read only to
    // be made a held order's line: its texts move into it rather than being
    // shared.
    static OrderItem &appendHeldLine(QList<OrderItem> &items, TransactionItem &&line, QString id, double unitPrice,
        QList<SelectedModifier> modifiers);
    // A stored line's options ("id", "name", "price" each) as modifiers.
    static QList<SelectedModifier> heldModifiers(const QList<QVariantMap> &extras);
    // The order discount of a held order rebuilt from `sale` with its lines:
    // the stored discount less the package shares the lines add again.
    static double discountBesidePackages(const Transaction &sale, const Order &order);

    // The product the one line of a split payment's remainder order sells.
    static QString remainderProductId(const QString &paidOrderId);
    // An order holding the rest of a bill paid in part. Its amount was taxed
    // and charged service with the bill it came from, so every rebuild keeps
    // both off, and its payment earns no flat points and counts no visit.
    static bool carriesSplitRemainder(const Order &order);
    // The order whose part payment left `order` as its rest; none for any
    // other order.
    static std::optional<QString> splitRemainderOf(const Order &order);
};
