#include "services/reports/device_sale_lines.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Lines, their options and the options' own fields; anything deeper is left
// to the general reader.
constexpr int kDeviceLinesMaxDepth = 8;
// Beyond this many digits a double no longer holds every whole number.
constexpr int kDeviceLinesMaxDigits = 15;

struct DeviceLinesCursor
{
    const char *at;
    const char *end;

    void skipSpace()
    {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
            ++at;
    }
    bool take(char c)
    {
        skipSpace();
        if (at >= end || *at != c)
            return false;
        ++at;
        return true;
    }
    // Printable ASCII without escapes.
    bool string(std::string_view &out)
    {
        if (!take('"'))
            return false;
        const char *start = at;
        for (; at < end; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"') {
                out = std::string_view(start, size_t(at - start));
                ++at;
                return true;
            }
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
        }
        return false;
    }
    bool digits(int &count, int64_t &value)
    {
        const char *start = at;
        for (; at < end && *at >= '0' && *at <= '9'; ++at)
            value = value * 10 + (*at - '0');
        count += int(at - start);
        return at > start && count <= kDeviceLinesMaxDigits;
    }
    // A JSON number without an exponent and of few digits, read as the
    // general reader reads it (both round correctly).
    bool number(double &out)
    {
        skipSpace();
        const char *start = at;
        const bool negative = at < end && *at == '-';
        if (negative)
            ++at;
        int count = 0;
        int64_t whole = 0;
        if (at < end && *at == '0') {
            ++at;
            ++count;
        } else if (!digits(count, whole)) {
            return false;
        }
        if (at < end && (*at == 'e' || *at == 'E'))
            return false;
        if (at >= end || *at != '.') {
            // A whole number of at most 15 digits is exact in a double;
            // "-0" is the general reader's integer 0.
            out = negative && whole != 0 ? -double(whole) : double(whole);
            return true;
        }
        ++at;
        int64_t fraction = 0;
        if (!digits(count, fraction) || (at < end && (*at == 'e' || *at == 'E')))
            return false;
        const std::from_chars_result read = std::from_chars(start, at, out);
        return read.ec == std::errc() && read.ptr == at;
    }
    bool literal(std::string_view word)
    {
        skipSpace();
        if (size_t(end - at) < word.size() || std::memcmp(at, word.data(), word.size()) != 0)
            return false;
        at += word.size();
        return true;
    }
    bool isNext(char c)
    {
        skipSpace();
        return at < end && *at == c;
    }
    // Any value of the plain form, nested no deeper than the limit.
    bool skipValue(int depth)
    {
        skipSpace();
        if (at >= end)
            return false;
        switch (*at) {
        case '"': {
            std::string_view ignored;
            return string(ignored);
        }
        case '{':
        case '[': {
            const bool object = *at == '{';
            if (depth >= kDeviceLinesMaxDepth)
                return false;
            ++at;
            if (take(object ? '}' : ']'))
                return true;
            do {
                std::string_view key;
                if (object && (!string(key) || !take(':')))
                    return false;
                if (!skipValue(depth + 1))
                    return false;
            } while (take(','));
            return take(object ? '}' : ']');
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default: {
            double ignored = 0;
            return number(ignored);
        }
        }
    }
    // A quantity or price: a number, or null for its default.
    bool amount(double &out, double fallback)
    {
        if (isNext('n')) {
            out = fallback;
            return literal("null");
        }
        return number(out);
    }
    // An id field: none for null, else its text or, for a value of another
    // type, an empty text.
    bool idField(std::optional<std::string_view> &out)
    {
        if (isNext('n')) {
            out.reset();
            return literal("null");
        }
        out.emplace();
        return isNext('"') ? string(*out) : skipValue(2);
    }
    // One line; a key given twice counts with its last value, as the
    // general reader keeps it.
    bool line(DeviceSaleLines::Line &out)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        std::optional<std::string_view> id;
        std::optional<std::string_view> idAlias;
        do {
            std::string_view key;
            if (!string(key) || !take(':'))
                return false;
            bool read = false;
            if (key == "productId") {
                read = idField(id);
            } else if (key == "product_id") {
                read = idField(idAlias);
            } else if (key == "productName") {
                out.productName = {};
                out.named = !isNext('n');
                read = out.named ? string(out.productName) : literal("null");
            } else if (key == "quantity") {
                read = amount(out.quantity, 1);
            } else if (key == "price") {
                read = amount(out.price, 0);
            } else {
                read = skipValue(2);
            }
            if (!read)
                return false;
        } while (take(','));
        out.productId = id.value_or(std::string_view());
        out.keptId = id ? *id : idAlias.value_or(std::string_view());
        return take('}');
    }
};

} // namespace

bool DeviceSaleLines::read(std::string_view items, std::vector<Line> &lines)
{
    lines.clear();
    DeviceLinesCursor cursor { items.data(), items.data() + items.size() };
    if (!cursor.take('['))
        return false;
    if (!cursor.take(']')) {
        do {
            if (!cursor.line(lines.emplace_back()))
                return false;
        } while (cursor.take(','));
        if (!cursor.take(']'))
            return false;
    }
    cursor.skipSpace();
    return cursor.at == cursor.end;
}
