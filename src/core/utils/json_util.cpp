/*
 * Turns JSON bytes into a value tree and back, and reads single fields out of that tree leniently.
 * Parsing runs in two stages: a flat scan of the brackets, then the real parser, with both kinds
 * of refusal returned as error values. The keyed readers first make sure they were given an
 * object, then look the key up; the numeric ones hand the value on to the converters, which also
 * work on values without a key. No state is kept between calls.
 */
#include "utils/json_util.h"

#include <algorithm>
#include <cmath>
#include <limits>

Result<OrderedJson> JsonUtil::parse(const QByteArray &bytes)
{
    // This must come before the parse, so that a deeply nested tree is never built.
    if (nestsTooDeep(bytes))
        return Result<OrderedJson>::failure(
            QStringLiteral("JSON bersarang lebih dari %1 tingkat (%2 byte), tidak dibaca")
                .arg(kMaxNesting)
                .arg(bytes.size()));
    // With exceptions switched off, malformed input comes back as a discarded value, which has to
    // be tested before use.
    OrderedJson value = OrderedJson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded())
        return Result<OrderedJson>::failure(QStringLiteral("JSON tidak valid"));
    return value;
}

bool JsonUtil::nestsTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and an escaped backslash does not escape the quote behind it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With a limit of 64, the 64th open bracket still passes and the 65th ends the scan at
            // once.
            if (++depth > kMaxNesting)
                return true;
            break;
        case ']':
        case '}':
            // Unbalanced closers make the text invalid; the parser says so.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

QString JsonUtil::textForLog(const QString &text)
{
    return text.size() <= kLoggedTextLength ? text : text.left(kLoggedTextLength) + QStringLiteral("...");
}

QString JsonUtil::textList(const QStringList &texts)
{
    // Ids are plain ASCII: written straight out, with no JSON tree and no
    // string per text. Anything else is written by the JSON writer.
    const auto plain = [](const QString &text) {
        // An empty text counts as plain, and so does an empty list, which comes out as "[]".
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('"') && c != QLatin1Char('\\');
        });
    };
    if (std::all_of(texts.cbegin(), texts.cend(), plain)) {
        // Two brackets, then two quotes and a comma per text: "a" and "b" reserve 10 characters
        // for the 9 of ["a","b"].
        qsizetype size = 2;
        for (const QString &text : texts)
            size += text.size() + 3;
        QString list;
        list.reserve(size);
        list.append(QLatin1Char('['));
        for (qsizetype at = 0; at < texts.size(); ++at) {
            if (at > 0)
                list.append(QLatin1Char(','));
            list.append(QLatin1Char('"')).append(texts.at(at)).append(QLatin1Char('"'));
        }
        list.append(QLatin1Char(']'));
        return list;
    }
    OrderedJson list = OrderedJson::array();
    for (const QString &text : texts)
        list.push_back(toStd(text));
    return dumpString(list);
}

QByteArray JsonUtil::dump(const OrderedJson &value)
{
    const std::string text = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<QString> JsonUtil::string(const OrderedJson &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return fromStd(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    // 17 significant digits let the text read back as the same double; 2.0 becomes "2".
    if (it->is_number())
        return QString::number(it->get<double>(), 'g', 17);
    if (it->is_boolean())
        return it->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

std::optional<double> JsonUtil::toNumber(const OrderedJson &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<qint64> JsonUtil::toInteger(const OrderedJson &value)
{
    // Must precede the integer test, which is true for unsigned values too: a larger one would
    // wrap to a negative number.
    if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    // 9.0e15 lies just under 2^53, up to which a double holds every integer. "12.7" gives 12 and
    // -12.7 gives -12; digits sent as text take this path too, so "9000000000000000" is
    // unreadable.
    if (const auto number = toNumber(value); number && std::fabs(*number) < 9.0e15)
        return qint64(std::trunc(*number));
    return std::nullopt;
}

std::optional<double> JsonUtil::number(const OrderedJson &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : toNumber(*it);
}

std::optional<qint64> JsonUtil::integer(const OrderedJson &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : toInteger(*it);
}

std::optional<bool> JsonUtil::boolean(const OrderedJson &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_boolean())
        return it->get<bool>();
    // Numbers and texts differ here: the number 2 is true, while the text "2" gives nullopt.
    if (it->is_number())
        return it->get<double>() != 0.0;
    if (it->is_string()) {
        const QString text = fromStd(it->get<std::string>()).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}
