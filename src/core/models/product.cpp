/*
 * Copies a product with chosen fields replaced; equality compares every field, prices as exact
 * doubles.
 */
#include "models/product.h"

#include "utils/optional_util.h"

Product Product::copyWith(const Changes &changes) const
{
    Product copy = *this;
    replaceIfGiven(copy.price, changes.price);
    replaceIfGiven(copy.modifierGroups, changes.modifierGroups);
    return copy;
}

bool Product::operator==(const Product &other) const = default;
