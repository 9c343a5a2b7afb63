#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The till's number pads (the number keypad, the cash tender keypad and the
// opening-cash sheet) as text: what a pad key does, what a key typed on a
// keyboard does, and what the typed text is worth. A figure typed on a pad
// never changes unseen: a keyboard's slip ("O" for "0") goes into the text
// as typed, where the pad shows it and says why it is no digit, and the
// pad refuses to hand the text out until it is mended ("2O7.000" is never
// 27.000). An amount pad reads its text as every rupiah field does
// (RupiahInput: "207.000" is two hundred and seven thousand).
namespace KeypadRules {

enum class Pad {
    // Telephone and chat numbers: digits alone.
    Digits,
    // Rupiah amounts: digits, with "." and "," as a rupiah field reads them.
    Amount,
};

inline constexpr QStringView kBackspace = u"⌫";
inline constexpr QStringView kThousands = u"000";

bool isSeparator(QStringView key);

// The key a character typed on a keyboard presses: the character itself,
// whatever it is, so that a slip shows in the text rather than vanish. None
// for a control character (Enter, Backspace, Escape, Tab), which the pad's
// owner handles by the key itself, or a key that types none (Shift).
std::optional<QString> typedKey(const QString &character);
// Why `text` holds what no key of `pad` types, naming the first such
// character in the words the pad shows under its display; none when every
// character is a digit (on an amount pad also "." or ",").
//   "2O7"   on an amount pad: "\"O\" bukan angka. Nominal hanya berisi ..."
//   "0812." on a digits pad: "\".\" bukan angka. Isi hanya dengan angka 0-9."
std::optional<QString> strayCharacter(const QString &text, Pad pad);

// Whether `key` may follow `text` on a pad of at most `maxDigits` digits:
// its characters other than separators fit in the digits' places, and a
// separator only as long as the text holds no more of them than the
// largest amount needs (one per group of three and a decimal mark). A key
// that does not fit is refused whole.
bool fits(QStringView text, QStringView key, int maxDigits);

// A key of the number keypad: backspace takes the last character; "000"
// adds nothing before a first digit; any other key goes after the text
// when it fits.
QString numberPadKey(const QString &text, const QString &key, int maxDigits);
// A key of the cash tender keypad: as the number keypad, but a lone "0" is
// a placeholder: the first other key replaces it ("." and "," follow it)
// and "000" adds nothing to it.
QString tenderKey(const QString &text, const QString &key, int maxDigits);

// What an amount pad's text is worth once the cashier confirms it. Nothing
// typed is 0. Refused, with the words the pad shows: a stray character
// (strayCharacter), text RupiahInput does not read ("15,000", "1.50.000"),
// and an amount with a fraction of a rupiah ("12,5"): the pads show and
// keep whole rupiah, so a fraction would be kept unseen.
struct Reading
{
    double amount = 0;
    std::optional<QString> refusal;
};
Reading read(const QString &text);
// The text an amount pad hands out once read() accepts it: the text itself
// when it is digits alone (or empty), else the amount in plain digits
// ("207.000" gives "207000"), so that what the till keeps is the digits of
// what the cashier confirmed.
QString answer(const QString &text);
// An amount pad's display while typing: the whole amount grouped
// ("1.500.000") when the text reads as one, else the text as typed, so a
// separator just typed, or a slip, shows as it is. "0" for nothing.
QString shown(const QString &text);

} // namespace KeypadRules
