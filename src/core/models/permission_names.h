/*
 * Defines the permission names as compile-time constants and gathers them in one ordered array to
 * loop over. A new permission needs its constant, an entry in the array and a larger array size; a
 * constant without an entry still compiles.
 */
#pragma once

#include <QLatin1StringView>

#include <array>

namespace Permissions {
inline constexpr QLatin1StringView PosCanVoid { "posCanVoid" };
inline constexpr QLatin1StringView PosCanRefund { "posCanRefund" };
inline constexpr QLatin1StringView PosCanDiscount { "posCanDiscount" };
inline constexpr QLatin1StringView PosCanOpenDrawer { "posCanOpenDrawer" };
inline constexpr QLatin1StringView PosCanCloseShift { "posCanCloseShift" };
inline constexpr QLatin1StringView PosCanViewReports { "posCanViewReports" };
inline constexpr QLatin1StringView CanManageStock { "canManageStock" };
// Always handled in this order; the names are also the role_permissions columns.
inline constexpr std::array<QLatin1StringView, 7> All { PosCanVoid, PosCanRefund, PosCanDiscount, PosCanOpenDrawer,
    PosCanCloseShift, PosCanViewReports, CanManageStock };
} // namespace Permissions
