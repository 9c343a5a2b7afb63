#include "models/product.h"

Product Product::copyWith(const Changes &changes) const
{
    Product copy = *this;
    if (changes.price)
        copy.price = *changes.price;
    if (changes.modifierGroups)
        copy.modifierGroups = *changes.modifierGroups;
    return copy;
}

bool Product::operator==(const Product &other) const = default;
