/*
 * Compares two chosen options field by field, the price exactly.
 */
#include "models/selected_modifier.h"

bool SelectedModifier::operator==(const SelectedModifier &other) const = default;
