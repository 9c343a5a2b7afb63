#pragma once

#include "models/line_bounds.h"
#include "models/order.h"
#include "models/order_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the selling screen's cart shows and how its line controls behave,
// decided from the order alone, so the cart widgets and their tests agree.
class CartRules
{
public:
    // A line saved with a recalled order in an earlier batch: it already
    // reached the stations, so lowering it needs an authorised void.
    static bool isSentLine(const std::optional<Order> &openOrder, const OrderItem &item);
    // Unit price and option prices, both times the quantity.
    static double lineAmount(const OrderItem &item);
    // "Keju (x2), Telur x2 (x2)": options counted per id in first-seen order.
    static QString optionSummary(const OrderItem &item);
    // Options, "📝 " notes and "👤 " commission employee joined by " · ".
    static QString detailText(const OrderItem &item);

    // Never at position 0, never for batch 1, only where the batch changes.
    static bool showsBatchSeparator(const QList<OrderItem> &items, int index);
    // "Pesanan #2  |  Budi  |  09:05".
    static QString batchSeparatorText(
        int batchNumber, const std::optional<QString> &cashierName, const std::optional<QDateTime> &createdAt);
    static bool showsPackageHeader(const QList<OrderItem> &items, int index);
    static QString packageHeaderLabel(const OrderItem &item);
    // The package's lines at their prices, less its discount share counted once.
    static double packageGroupTotal(const Order &order, const QString &packageInstanceId);

    // Quantity the minus step asks for on a new line: one less, or 0 (removal)
    // at 1 and below. Sent lines never come here; they go to the void dialogs.
    static double loweredQuantity(double quantity);

    // The merge key: product, rounded unit price, sorted option ids, notes,
    // commission employee, package instance and batch. The package instance
    // keeps each package's discount share; the batch keeps new units of a
    // recalled order apart from the ones the stations already have.
    static QString mergeKey(const OrderItem &item);
    // The copy of the order handed to payment, identical lines merged into the
    // first of them; the very same order when nothing merges.
    static Order mergeIdenticalItems(const Order &order);

    // "Jenis Order" for no order or "lainnya", else the label of the type,
    // "Lainnya" for types the menu does not list.
    static QString orderTypeLabel(const std::optional<Order> &order);
    // Held orders created today (local date of `now`).
    static int heldTodayCount(const QList<Order> &held, const QDateTime &now);

    // --- the line edit dialog's quantity: a sent line can only go down (lowering
    // it is a void; more of the product is a new line from the catalogue).
    static constexpr double kEditMaxQuantity = LineBounds::kMaxQuantity;

    struct EditBounds
    {
        double lower = 1;
        double upper = kEditMaxQuantity;
    };

    // 1 to 999; a sent line 1 to its quantity, and a sent line below 1 is
    // held at its quantity (never an upper bound under the lower one).
    static EditBounds editQuantityBounds(double lineQuantity, bool sentLine);
    // The stepper: one more or one less, kept within 1 and 999 (and the bounds).
    static double editStepped(double working, int step, const EditBounds &bounds);
    // A typed quantity as QuantityInput reads it ("1,5" is one and a half)
    // within the bounds; none when unreadable or not above 0.
    static std::optional<double> editTypedQuantity(const QString &text, const EditBounds &bounds);
    // Why the typed quantity cannot be saved, in the words the dialog shows
    // under the field: nothing typed, text that is no number ("1O" read as
    // 1 would keep a figure nobody typed), or a number not above 0. None
    // for a quantity editTypedQuantity() takes.
    static std::optional<QString> editQuantityRefusal(const QString &text);
    // The product's price plus each chosen option's price.
    static double editUnitAmount(const OrderItem &line);
    // A sent line lowered below its current quantity goes through the item void first.
    static bool editNeedsVoid(bool sentLine, bool orderOpen, double working, double current);
};
