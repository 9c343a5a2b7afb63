/*
 * Compares id, name and price; the price must match exactly, without tolerance.
 */
#include "models/modifier.h"

bool Modifier::operator==(const Modifier &other) const = default;
