#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

// A strict reader of JSON bytes for the quick paths that read a stored list
// without building a tree. It refuses (returns false on) everything it is
// not sure to read as the full parser would: escapes, control and non-ASCII
// bytes in strings, numbers out of a double's range, and invalid text of
// any kind. A caller that is refused hands the whole text to the full
// parser, which alone decides what such a text means.
//
// The members are defined here, not in a source file: a closing reads a
// shift of lists byte by byte, and each reader's loop must inline them.
class JsonByteScanner
{
public:
    enum class Kind { Absent, Null, String, Number, Other };

    // One value as read: a string's text without its quotes (ASCII, no
    // escapes), a number's text as written; others only by kind.
    struct Field
    {
        Kind kind = Kind::Absent;
        std::string_view text;
    };

    // Containers nested deeper than this are refused; the stored lists nest
    // three levels at most, and the full parser has its own limit.
    static constexpr int kMaxDepth = 16;

    JsonByteScanner(const char *begin, const char *end) : m_p(begin), m_end(end) { }

    // Takes `c` after any white space.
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

    // An object's key and the colon after it.
    bool key(std::string_view &out) { return string(out) && eat(':'); }

    // Any value; `depth` is the nesting of the container it sits in.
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

    // A number's text as the full parser hands it out as a double: an
    // integer as a 64-bit integer first, a value out of range refused.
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

    // The full parser refuses the whole text over a number too large for a
    // double, even one nobody reads, so every number that could be one is
    // checked: only an exponent or more than 300 digits can reach that far.
    bool number(std::string_view &out)
    {
        const char *start = m_p;
        bool exponent = false;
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
            exponent = true;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        out = std::string_view(start, size_t(m_p - start));
        double checked = 0;
        return !(exponent || out.size() > 300) || toDouble(out, checked);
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
        if (depth > kMaxDepth || !eat('{'))
            return false;
        if (eat('}'))
            return true;
        do {
            std::string_view name;
            Field inner;
            if (!key(name) || !value(inner, depth))
                return false;
        } while (eat(','));
        return eat('}');
    }

    bool skipArray(int depth)
    {
        if (depth > kMaxDepth || !eat('['))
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

    const char *m_p;
    const char *m_end;
};
