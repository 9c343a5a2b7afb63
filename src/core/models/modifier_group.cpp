/*
 * Compares all members; the same modifiers in another order count as different.
 */
#include "models/modifier_group.h"

bool ModifierGroup::operator==(const ModifierGroup &other) const = default;
