#pragma once

#include <QLatin1StringView>

// The text values orders carry. They are compared exactly (case-sensitive),
// and they are stored and sent as they stand, so never reword them.

namespace OrderTypes {
inline constexpr QLatin1StringView Lainnya { "lainnya" }; // walk-in; a new order on the selling screen
inline constexpr QLatin1StringView Member { "member" }; // a customer is chosen
inline constexpr QLatin1StringView FreeTable { "free_table" }; // named order without a table
inline constexpr QLatin1StringView DineIn { "dine_in" };
inline constexpr QLatin1StringView Takeaway { "takeaway" };
inline constexpr QLatin1StringView Online { "online" }; // delivery service
inline constexpr QLatin1StringView Reservation { "reservation" };
inline constexpr QLatin1StringView Billing { "billing" }; // time-billed unit

// Older spellings still found in stored sales; receipt labels accept them.
inline constexpr QLatin1StringView DineInHyphen { "dine-in" };
inline constexpr QLatin1StringView TakeAwayUnderscore { "take_away" };
inline constexpr QLatin1StringView FreeTableHyphen { "free-table" };
} // namespace OrderTypes

namespace OrderStatuses {
inline constexpr QLatin1StringView Pending { "pending" };
inline constexpr QLatin1StringView Hold { "hold" }; // in the held list
inline constexpr QLatin1StringView Completed { "completed" };
} // namespace OrderStatuses

namespace TaxModes {
inline constexpr QLatin1StringView BeforeDiscount { "before_discount" }; // the default
inline constexpr QLatin1StringView AfterDiscount { "after_discount" };
inline constexpr QLatin1StringView Inclusive { "inclusive" }; // prices already contain the tax
} // namespace TaxModes

#include <QString>

// Stored in table_states.status and sent with table claims.
namespace TableStatus {
inline const QString Available = QStringLiteral("available");
inline const QString Occupied = QStringLiteral("occupied");
} // namespace TableStatus
