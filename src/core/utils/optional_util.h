#pragma once

#include <optional>

// copyWith() helpers: a field changes only where the caller gave a value.
template <typename T> void replaceIfGiven(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}
