#pragma once

#include "models/user.h"
#include "services/shifts/closing_figures.h"

#include <QList>
#include <QString>

#include <optional>

// What the shift-closing screen shows and whose PIN it asks for, decided
// without widgets.
namespace ClosingScreenRules {

enum class Difference { Over, Short, Even };
Difference differenceKind(double difference);
// "Selisih (Lebih)", "Selisih (Kurang)" or "Selisih".
QString differenceLabel(double difference);
// "+Rp 5.000" above 0; below it the formatter's "Rp -5.000"; "Rp 0" when even.
QString differenceText(double difference);

// The typed blind count, read as every rupiah field reads it (RupiahInput);
// text that is no amount counts as 0.
double countedAmount(const QString &typed);
// The question that makes a blind count final, on the figure as the till
// read it: once stored it stands until the shift is closed, so the cashier
// sees it first and may go back to the keypad.
inline constexpr QLatin1StringView kCountConfirmTitle { "Konfirmasi Kas Fisik" };
inline constexpr QLatin1StringView kCountConfirmYes { "Ya, Simpan" };
inline constexpr QLatin1StringView kCountConfirmBack { "Ubah" };
// "Kas fisik yang akan dicatat: Rp 207.000. ..."
QString countConfirmation(double counted);

// The employee whose PIN closes the shift: the one who opened it, else the
// one signed in (also when the opener is no longer on the staff list).
// None when nobody is known: only the fallback PIN then closes it.
std::optional<User> shiftUser(
    const QList<User> &users, const std::optional<QString> &shiftUserId, const std::optional<User> &signedIn);

// The products the figures card lists, and how many more are summed up in
// its "+k produk lainnya" line.
inline constexpr int kProductLines = 10;
QList<ClosingFigures::Product> shownProducts(const QList<ClosingFigures::Product> &products);
int moreProducts(const QList<ClosingFigures::Product> &products);

// At least this wide, the figures and the confirmation sit side by side.
inline constexpr int kSideBySideWidth = 700;

} // namespace ClosingScreenRules
