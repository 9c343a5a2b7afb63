/*
 * Turns pad keys into new text, and that text into an amount. A tender key goes through tenderKey,
 * which settles a lone "0" itself and leaves the rest to numberPadKey and its check by fits. A
 * whole amount is judged in read, on which both answer and shown rest. No state is kept here: the
 * caller holds the text and passes it in with each call.
 */
#include "services/pos/keypad_rules.h"

#include "utils/currency_formatter.h"
#include "utils/rupiah_input.h"

#include <cmath>

namespace KeypadRules {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSeparatorChar(QChar c)
{
    return c == u'.' || c == u',';
}

int separatorCount(QStringView text)
{
    int count = 0;
    for (const QChar c : text)
        count += isSeparatorChar(c) ? 1 : 0;
    return count;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

bool isSeparator(QStringView key)
{
    return key.size() == 1 && isSeparatorChar(key.at(0));
}

std::optional<QString> typedKey(const QString &character)
{
    if (character.isEmpty())
        return std::nullopt;
    for (const QChar c : character) {
        if (isControl(c))
            return std::nullopt;
    }
    return character;
}

std::optional<QString> strayCharacter(const QString &text, Pad pad)
{
    for (const QChar c : text) {
        if (isDigit(c) || (pad == Pad::Amount && isSeparatorChar(c)))
            continue;
        const QString name = c.isSpace() ? QStringLiteral("Spasi") : QLatin1Char('"') + QString(c) + QLatin1Char('"');
        if (pad == Pad::Amount)
            return QStringLiteral("%1 bukan angka. Nominal hanya berisi angka 0-9, titik dan koma, misalnya 20.000.")
                .arg(name);
        return QStringLiteral("%1 bukan angka. Isi hanya dengan angka 0-9.").arg(name);
    }
    return std::nullopt;
}

bool fits(QStringView text, QStringView key, int maxDigits)
{
    const int separators = separatorCount(key);
    // Places count whatever is no separator: "1.500" with "000" gives 4 + 3 = 7, which a limit of
    // 6 refuses.
    const int places = int(text.size() - separatorCount(text) + key.size() - separators);
    if (places > maxDigits)
        return false;
    // For 9 digits the limit is (9 - 1) / 3 + 1 = 3: two grouping marks and a decimal mark. A key
    // without separators skips this test, so digits can still follow once the marks are used up.
    return separators == 0 || separatorCount(text) + separators <= (maxDigits - 1) / 3 + 1;
}

QString numberPadKey(const QString &text, const QString &key, int maxDigits)
{
    if (key == kBackspace)
        return text.isEmpty() ? text : text.chopped(1);
    if (key == kThousands && text.isEmpty())
        return text;
    return fits(text, key, maxDigits) ? text + key : text;
}

QString tenderKey(const QString &text, const QString &key, int maxDigits)
{
    // "0" then "5" gives "5", while "0" then "," falls through to numberPadKey and gives "0,".
    if (text == QLatin1String("0") && key != kBackspace && !isSeparator(key))
        return key == kThousands ? text : key;
    return numberPadKey(text, key, maxDigits);
}

Reading read(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Looked for before parsing, so that the refusal names the character at fault instead of
    // quoting the whole text.
    if (std::optional<QString> stray = strayCharacter(text, Pad::Amount))
        return { 0, std::move(stray) };
    const std::optional<double> amount = RupiahInput::parse(text);
    if (!amount)
        return { 0,
            QStringLiteral("Nominal \"%1\" tidak terbaca. Pakai titik untuk ribuan, misalnya 15.000.").arg(text) };
    if (std::floor(*amount) != *amount)
        return {
            0,
            QStringLiteral("Nominal \"%1\" berisi pecahan. Ketik angka utuh, tanpa angka di belakang koma.").arg(text)
        };
    return { *amount, std::nullopt };
}

QString answer(const QString &text)
{
    // Digits alone go back untouched, leading zeros included: "007" stays "007".
    if (separatorCount(text) == 0)
        return text;
    const Reading reading = read(text);
    // Refused text comes back as typed, so only read() tells the caller whether it was accepted.
    if (reading.refusal)
        return text;
    return QString::number(reading.amount, 'f', 0);
}

QString shown(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    if (const Reading reading = read(text); !reading.refusal)
        return CurrencyFormatter::formatNumber(static_cast<qint64>(reading.amount));
    return text;
}

} // namespace KeypadRules
