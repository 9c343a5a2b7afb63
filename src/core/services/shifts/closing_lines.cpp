#include "services/shifts/closing_lines.h"

#include "services/shifts/closing_figures.h"
#include "store/sales/sale_takings.h"
#include "utils/json_util.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Item lists nest three levels (list, line, options); anything much deeper
// is left to the full parser and its own limit.
constexpr int kQuickDepth = 16;

enum class Kind { Absent, Null, String, Number, Other };

struct Field
{
    Kind kind = Kind::Absent;
    std::string_view text;
};

// A strict JSON reader over the bytes that refuses (returns false on)
// everything it is not sure to read as the full parser would: escapes,
// control and non-ASCII bytes in strings, and invalid text of any kind.
class Scanner
{
public:
    Scanner(const char *begin, const char *end) : m_p(begin), m_end(end) { }

    bool eat(char c)
    {
        skipSpace();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    bool at(char c)
    {
        skipSpace();
        return m_p < m_end && *m_p == c;
    }

    bool atEnd()
    {
        skipSpace();
        return m_p == m_end;
    }

    bool string(std::string_view &out)
    {
        if (!eat('"'))
            return false;
        const char *start = m_p;
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out = std::string_view(start, size_t(m_p - start));
                ++m_p;
                return true;
            }
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
            ++m_p;
        }
        return false;
    }

    bool value(Field &field, int depth)
    {
        skipSpace();
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '"':
            field.kind = Kind::String;
            return string(field.text);
        case '{':
            field.kind = Kind::Other;
            return skipObject(depth + 1);
        case '[':
            field.kind = Kind::Other;
            return skipArray(depth + 1);
        case 't':
            field.kind = Kind::Other;
            return literal("true");
        case 'f':
            field.kind = Kind::Other;
            return literal("false");
        case 'n':
            field.kind = Kind::Null;
            return literal("null");
        default:
            field.kind = Kind::Number;
            return number(field.text);
        }
    }

    // One line object; `lines` gains it unless it is a bill's remainder.
    bool line(QList<ClosingLines::Line> &lines)
    {
        if (!eat('{'))
            return false;
        Field productName;
        Field productNameSnake;
        Field productId;
        Field productIdSnake;
        Field quantity;
        Field price;
        m_extras.clear();
        if (!eat('}')) {
            do {
                std::string_view key;
                if (!string(key) || !eat(':'))
                    return false;
                if (key == "extras") {
                    m_extras.clear();
                    if (at('[')) {
                        if (!extras())
                            return false;
                        continue;
                    }
                    Field other;
                    if (!value(other, 2))
                        return false;
                    // Options kept as text are parsed again: the full parser's job.
                    if (other.kind == Kind::String)
                        return false;
                    continue;
                }
                Field read;
                if (!value(read, 2))
                    return false;
                if (key == "productName")
                    productName = read;
                else if (key == "product_name")
                    productNameSnake = read;
                else if (key == "productId")
                    productId = read;
                else if (key == "product_id")
                    productIdSnake = read;
                else if (key == "quantity")
                    quantity = read;
                else if (key == "price")
                    price = read;
            } while (eat(','));
            if (!eat('}'))
                return false;
        }

        for (const Field *id : { &productId, &productIdSnake }) {
            if (id->kind != Kind::String)
                continue;
            if (id->text.starts_with(std::string_view(
                    SaleTakings::kRemainderPrefix.data(), size_t(SaleTakings::kRemainderPrefix.size()))))
                return true;
            break;
        }
        ClosingLines::Line out;
        out.name = QStringLiteral("Unknown");
        for (const Field *name : { &productName, &productNameSnake }) {
            if (name->kind == Kind::Absent || name->kind == Kind::Null)
                continue;
            // A name of another type is printed as JSON: the full parser's job.
            if (name->kind != Kind::String)
                return false;
            out.name = QString::fromLatin1(name->text.data(), qsizetype(name->text.size()));
            break;
        }
        if (quantity.kind == Kind::Number && !toDouble(quantity.text, out.quantity))
            return false;
        if (price.kind == Kind::Number && !toDouble(price.text, out.price))
            return false;
        out.extras.reserve(qsizetype(m_extras.size()));
        for (const std::string_view extra : m_extras)
            out.extras.append(QString::fromLatin1(extra.data(), qsizetype(extra.size())));
        lines.append(std::move(out));
        return true;
    }

private:
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool digits()
    {
        const char *start = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > start;
    }

    bool number(std::string_view &out)
    {
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p >= m_end)
            return false;
        if (*m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        out = std::string_view(start, size_t(m_p - start));
        return true;
    }

    bool literal(std::string_view word)
    {
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool skipObject(int depth)
    {
        if (depth > kQuickDepth || !eat('{'))
            return false;
        if (eat('}'))
            return true;
        do {
            std::string_view key;
            Field inner;
            if (!string(key) || !eat(':') || !value(inner, depth))
                return false;
        } while (eat(','));
        return eat('}');
    }

    bool skipArray(int depth)
    {
        if (depth > kQuickDepth || !eat('['))
            return false;
        if (eat(']'))
            return true;
        do {
            Field inner;
            if (!value(inner, depth))
                return false;
        } while (eat(','));
        return eat(']');
    }

    // A line's option list: the non-empty text names of its objects.
    bool extras()
    {
        if (!eat('['))
            return false;
        if (eat(']'))
            return true;
        do {
            if (!at('{')) {
                Field other;
                if (!value(other, 3))
                    return false;
                continue;
            }
            (void)eat('{');
            Field name;
            if (!eat('}')) {
                do {
                    std::string_view key;
                    Field read;
                    if (!string(key) || !eat(':') || !value(read, 4))
                        return false;
                    if (key == "name")
                        name = read;
                } while (eat(','));
                if (!eat('}'))
                    return false;
            }
            if (name.kind == Kind::String && !name.text.empty())
                m_extras.push_back(name.text);
        } while (eat(','));
        return eat(']');
    }

    // As the full parser reads a number and hands it out as a double: an
    // integer as a 64-bit integer first; a value out of range is refused.
    static bool toDouble(std::string_view text, double &out)
    {
        const char *first = text.data();
        const char *last = first + text.size();
        if (text.find_first_of(".eE") == std::string_view::npos) {
            if (text.front() == '-') {
                int64_t v = 0;
                const auto [end, ec] = std::from_chars(first, last, v);
                if (ec == std::errc() && end == last) {
                    out = double(v);
                    return true;
                }
            } else {
                uint64_t v = 0;
                const auto [end, ec] = std::from_chars(first, last, v);
                if (ec == std::errc() && end == last) {
                    out = double(v);
                    return true;
                }
            }
        }
        double v = 0;
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last)
            return false;
        out = v;
        return true;
    }

    const char *m_p;
    const char *m_end;
    std::vector<std::string_view> m_extras;
};

// A number field of a stored line; absent, null or of another type gives
// the fallback, so one odd line never drops the rest of the shift.
double lineNumber(const OrderedJson &line, const char *key, double fallback)
{
    const auto found = line.find(key);
    return found != line.end() && found->is_number() ? found->get<double>() : fallback;
}

QString lineName(const OrderedJson &line)
{
    for (const char *key : { "productName", "product_name" }) {
        const auto found = line.find(key);
        if (found == line.end() || found->is_null())
            continue;
        return found->is_string() ? QString::fromStdString(found->get<std::string>())
                                  : QString::fromStdString(found->dump());
    }
    return QStringLiteral("Unknown");
}

} // namespace

namespace ClosingLines {

std::optional<QList<Line>> read(const QByteArray &itemsJson)
{
    if (std::optional<QList<Line>> quick = quickRead(itemsJson))
        return quick;
    return fullRead(itemsJson);
}

std::optional<QList<Line>> quickRead(const QByteArray &itemsJson)
{
    Scanner scan(itemsJson.constData(), itemsJson.constData() + itemsJson.size());
    if (!scan.eat('['))
        return std::nullopt;
    QList<Line> lines;
    if (!scan.eat(']')) {
        do {
            if (scan.at('{')) {
                if (!scan.line(lines))
                    return std::nullopt;
                continue;
            }
            Field other;
            if (!scan.value(other, 1))
                return std::nullopt;
        } while (scan.eat(','));
        if (!scan.eat(']'))
            return std::nullopt;
    }
    if (!scan.atEnd())
        return std::nullopt;
    return lines;
}

std::optional<QList<Line>> fullRead(const QByteArray &itemsJson)
{
    const Result<OrderedJson> items = JsonUtil::parse(itemsJson);
    if (!items || !items->is_array())
        return std::nullopt;
    QList<Line> lines;
    for (const OrderedJson &line : *items) {
        if (!line.is_object() || ClosingFiguresRules::isBillRemainder(line))
            continue;
        Line out;
        out.name = lineName(line);
        out.quantity = lineNumber(line, "quantity", 1);
        out.price = lineNumber(line, "price", 0);
        for (const OrderedJson &extra : ClosingFiguresRules::lineExtras(line)) {
            if (!extra.is_object())
                continue;
            const auto name = extra.find("name");
            if (name == extra.end() || !name->is_string() || name->get<std::string>().empty())
                continue;
            out.extras.append(QString::fromStdString(name->get<std::string>()));
        }
        lines.append(std::move(out));
    }
    return lines;
}

} // namespace ClosingLines
