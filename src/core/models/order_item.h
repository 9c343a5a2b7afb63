#pragma once

#include "models/product.h"
#include "models/selected_modifier.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One line of an open order. Lines are replaced through copyWith like any
// value, except that the order engine edits `quantity` and `notes` of an
// existing line in place.
class OrderItem
{
public:
    // Arguments of copyWith, one member per argument. Designated initializers
    // must follow declaration order, so keep the members in this order:
    //   line.copyWith({.quantity = 2.0, .commissionUserId = std::optional<qint64>{}})
    // An empty outer optional means "not given" and keeps the field. The ten
    // commission and package members can also clear their field: pass an
    // empty inner value (std::optional<T>{}). Beware that `= std::nullopt`
    // empties the outer optional and therefore keeps the field.
    // `modifiers`, `batchCashierName`, `batchCreatedAt`, `priceIsFinal` and
    // `freeClaim` always stay as they are.
    struct Changes
    {
        std::optional<QString> id;
        std::optional<Product> product;
        std::optional<double> quantity;
        std::optional<QString> notes;
        std::optional<int> batchNumber;
        std::optional<std::optional<qint64>> commissionGroupId;
        std::optional<std::optional<QString>> commissionGroupName;
        std::optional<std::optional<qint64>> commissionUserId;
        std::optional<std::optional<QString>> commissionUserName;
        std::optional<std::optional<QString>> commissionValueType;
        std::optional<std::optional<double>> commissionValue;
        std::optional<std::optional<double>> commissionAmount;
        std::optional<std::optional<QString>> packageLabel;
        std::optional<std::optional<QString>> packageInstanceId;
        std::optional<std::optional<double>> packageDiscountShare;
    };

    OrderItem(QString id, Product product, double quantity, std::optional<QString> notes = std::nullopt,
        QList<SelectedModifier> modifiers = {});

    QString id; // a UUID v4 text when the line was made on this device
    Product product; // with the unit price used for this line
    double quantity = 0; // fractional quantities are allowed
    std::optional<QString> notes; // free text for the kitchen
    QList<SelectedModifier> modifiers;
    int batchNumber = 1;
    std::optional<QString> batchCashierName;
    std::optional<QDateTime> batchCreatedAt; // set when added to a recalled order
    // The stored text batchCreatedAt was read from, kept only when it carries
    // microseconds, so the line writes the same time back.
    std::optional<QString> batchCreatedAtText;
    std::optional<qint64> commissionGroupId;
    std::optional<QString> commissionGroupName;
    std::optional<qint64> commissionUserId;
    std::optional<QString> commissionUserName;
    std::optional<QString> commissionValueType; // "percentage", anything else is a fixed amount
    std::optional<double> commissionValue;
    std::optional<double> commissionAmount;
    std::optional<QString> packageLabel;
    // Shared by every line of one package as sold once; each of those lines
    // carries the same packageDiscountShare, which the order counts once.
    std::optional<QString> packageInstanceId;
    std::optional<double> packageDiscountShare;
    // The unit price was set on purpose (negotiated, a package component's
    // share, a free product, the price a held order was stored with): no
    // delivery service's price replaces it.
    bool priceIsFinal = false;

    // Free units given for loyalty points. The lines of one claim together
    // never hold more units than the claim's rule allows.
    struct FreeClaim
    {
        QString id;
        double maxUnits = 0;
        bool operator==(const FreeClaim &) const = default;
    };
    std::optional<FreeClaim> freeClaim;
    // The notes a free product's line is given.
    static constexpr const char *kFreeNotes = "Gratis Poin";

    [[nodiscard]] OrderItem copyWith(const Changes &changes) const;
    // This line with the commission and package fields of `source`: a line
    // that takes another's place or carries more of its units keeps them.
    [[nodiscard]] OrderItem withCommissionAndPackageOf(const OrderItem &source) const;

    // Option prices are per unit, so they scale with the line's quantity.
    double modifierTotal() const;
    // The ids of the line's options, one per choice, empty ids left out:
    // what the options' stock is deducted and given back by.
    QStringList modifierIds() const;
    // Given for points: claimed here, or stored at 0 with the free notes.
    bool isFreeLine() const;

    bool operator==(const OrderItem &other) const;
};
