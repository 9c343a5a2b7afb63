/*
 * Builds order lines and derives values from them without changing the line itself. An edit copies
 * the whole line and overwrites just the given fields, so fields outside the change set carry
 * over. Taking another line's commission and package data uses the same path.
 */
#include "models/order_item.h"
#include "utils/optional_util.h"

#include <utility>

OrderItem::OrderItem(
    QString id, Product product, double quantity, std::optional<QString> notes, QList<SelectedModifier> modifiers)
    : id(std::move(id)),
      product(std::move(product)),
      quantity(quantity),
      notes(std::move(notes)),
      modifiers(std::move(modifiers))
{ }

OrderItem OrderItem::copyWith(const Changes &changes) const
{
    OrderItem copy = *this;
    replaceIfGiven(copy.id, changes.id);
    replaceIfGiven(copy.product, changes.product);
    replaceIfGiven(copy.quantity, changes.quantity);
    // A single optional, so empty means keep: notes can become an empty text here but can't be
    // reset to nullopt.
    if (changes.notes)
        copy.notes = *changes.notes;
    replaceIfGiven(copy.batchNumber, changes.batchNumber);
    replaceIfGiven(copy.commissionGroupId, changes.commissionGroupId);
    replaceIfGiven(copy.commissionGroupName, changes.commissionGroupName);
    replaceIfGiven(copy.commissionUserId, changes.commissionUserId);
    replaceIfGiven(copy.commissionUserName, changes.commissionUserName);
    replaceIfGiven(copy.commissionValueType, changes.commissionValueType);
    replaceIfGiven(copy.commissionValue, changes.commissionValue);
    replaceIfGiven(copy.commissionAmount, changes.commissionAmount);
    replaceIfGiven(copy.packageLabel, changes.packageLabel);
    replaceIfGiven(copy.packageInstanceId, changes.packageInstanceId);
    replaceIfGiven(copy.packageDiscountShare, changes.packageDiscountShare);
    return copy;
}

double OrderItem::modifierTotal() const
{
    double total = 0;
    // Options at 2000 and 3000 on a quantity of 1.5 add 3000 + 4500 = 7500.
    for (const SelectedModifier &modifier : modifiers)
        total += modifier.price * quantity;
    return total;
}

QStringList OrderItem::modifierIds() const
{
    QStringList ids;
    for (const SelectedModifier &modifier : modifiers) {
        if (!modifier.id.isEmpty())
            ids.append(modifier.id);
    }
    return ids;
}

bool OrderItem::isFreeLine() const
{
    // A line without notes never matches the free text, so a final price of 0 alone doesn't make
    // it free.
    return freeClaim.has_value() || (priceIsFinal && product.price == 0 && notes == QString::fromLatin1(kFreeNotes));
}

bool OrderItem::operator==(const OrderItem &other) const = default;

OrderItem OrderItem::withCommissionAndPackageOf(const OrderItem &source) const
{
    // Each source field fills the outer optional even when it is empty itself, so a source without
    // a commission clears this line's commission.
    return copyWith({ .commissionGroupId = source.commissionGroupId,
        .commissionGroupName = source.commissionGroupName,
        .commissionUserId = source.commissionUserId,
        .commissionUserName = source.commissionUserName,
        .commissionValueType = source.commissionValueType,
        .commissionValue = source.commissionValue,
        .commissionAmount = source.commissionAmount,
        .packageLabel = source.packageLabel,
        .packageInstanceId = source.packageInstanceId,
        .packageDiscountShare = source.packageDiscountShare });
}
