#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// Steps over a JSON text in the plain form the till writes: ASCII strings
// without escapes, numbers without an exponent of at most 15 digits, the
// three literals, and lists and objects of the same. The byte readers of a
// sale's lines and payments take it where a report reads a month of sales,
// some 150,000 lines, so each token counts:
//  - every step takes the position it starts from and gives the one after
//    what it read, or null when the text leaves the plain form, so the
//    position stays in a register;
//  - the steps live here, forced inline, since a build that batches many
//    sources into one unit otherwise runs out of room to inline them and
//    leaves a dozen calls per line;
//  - the till writes no spaces, so a step looks at the byte itself before
//    it skips any; strings are walked a word at a time, and the keys a
//    caller expects are told by two whole words.
// What it reads it reads as the general reader does; the caller gives a text
// it declines to the general reader.
class PlainJsonReader
{
public:
    static constexpr int kMostDigits = 15;

    // A key a caller expects, as two words of its first bytes and closing
    // quote, each with the mask of the bytes it holds; `tag` is the caller's
    // name for it. A longer key's bytes past the two words are compared
    // once the words match.
    struct Key
    {
        static constexpr size_t kWordBytes = 16;

        int tag = 0;
        std::string_view name;
        uint64_t first = 0;
        uint64_t firstMask = 0;
        uint64_t second = 0;
        uint64_t secondMask = 0;

        constexpr Key(int keyTag, std::string_view text) : tag(keyTag), name(text)
        {
            for (size_t i = 0; i <= text.size() && i < kWordBytes; ++i) {
                const uint64_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : '"';
                (i < 8 ? first : second) |= byte << (8 * (i % 8));
                (i < 8 ? firstMask : secondMask) |= uint64_t(0xFF) << (8 * (i % 8));
            }
        }
    };
    // The tag of a key none of the expected ones names.
    static constexpr int kOtherKey = -1;

    enum class Kind { String, Number, Null, Bool };
    struct Scalar
    {
        Kind kind = Kind::Null;
        std::string_view text;
        double number = 0;
        bool fraction = false; // a number written with a point
    };

    explicit PlainJsonReader(std::string_view text) : m_begin(text.data()), m_end(text.data() + text.size()) { }

    const char *begin() const { return m_begin; }
    // Whether only spaces are left from `p` on.
    bool atEnd(const char *p) const { return space(p) == m_end; }

    [[gnu::always_inline]] const char *space(const char *p) const
    {
        // Every space byte lies at or below ' ': one test passes the rest.
        while (
            p < m_end && static_cast<unsigned char>(*p) <= ' ' && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        return p;
    }
    // Past `c` and the spaces before it; null when another byte comes.
    [[gnu::always_inline]] const char *after(const char *p, char c) const
    {
        if (p < m_end && *p == c)
            return p + 1;
        p = space(p);
        return p < m_end && *p == c ? p + 1 : nullptr;
    }
    // At `c`, spaces skipped; null when another byte comes.
    [[gnu::always_inline]] const char *at(const char *p, char c) const
    {
        p = space(p);
        return p < m_end && *p == c ? p : nullptr;
    }
    // A string of printable ASCII without escapes.
    [[gnu::always_inline]] const char *string(const char *p, std::string_view &out) const
    {
        if (!(p = after(p, '"')))
            return nullptr;
        const char *const start = p;
        for (uint64_t word; m_end - p >= 8; p += 8) {
            std::memcpy(&word, p, sizeof word);
            if (const uint64_t ends = stringEnds(word))
                return closeString(start, p + std::countr_zero(ends) / 8, out);
        }
        while (p < m_end && isPlain(static_cast<unsigned char>(*p)))
            ++p;
        return closeString(start, p, out);
    }
    // A key and its colon: one of `keys`, its tag in `tag`, or kOtherKey.
    // The caller's keys come in one order, so the one after the last key met
    // (`next`) is tried first.
    [[gnu::always_inline]] const char *key(const char *p, std::span<const Key> keys, size_t &next, int &tag) const
    {
        if (m_end - p >= 17 && *p == '"') {
            uint64_t first;
            uint64_t second;
            std::memcpy(&first, p + 1, sizeof first);
            std::memcpy(&second, p + 9, sizeof second);
            for (size_t tried = 0, at = next; tried < keys.size(); ++tried, at = at + 1 < keys.size() ? at + 1 : 0) {
                const Key &known = keys[at];
                if ((first & known.firstMask) == known.first && (second & known.secondMask) == known.second
                    && (known.name.size() < Key::kWordBytes || longKeyEnds(p, known))) {
                    next = at + 1 < keys.size() ? at + 1 : 0;
                    tag = known.tag;
                    return after(p + 2 + known.name.size(), ':');
                }
            }
        }
        std::string_view text;
        if (!(p = string(p, text)))
            return nullptr;
        tag = kOtherKey;
        for (const Key &known : keys) {
            if (known.name == text) {
                tag = known.tag;
                break;
            }
        }
        return after(p, ':');
    }
    // A number read as the general reader reads it: at most 15 digits are
    // exact in a double, and so is the power of ten of a fraction, so one
    // division rounds as a full parse does; "-0" is the general reader's
    // integer 0.
    [[gnu::always_inline]] const char *number(const char *p, double &out) const
    {
        bool fraction = false;
        return number(p, out, fraction);
    }
    // The same, telling whether the number was written with a point.
    [[gnu::always_inline]] const char *number(const char *p, double &out, bool &fraction) const
    {
        fraction = false;
        p = space(p);
        const bool negative = p < m_end && *p == '-';
        if (negative)
            ++p;
        int count = 0;
        uint64_t whole = 0;
        if (p < m_end && *p == '0') {
            ++p;
            ++count;
        } else if (p = digits(p, count, whole); !p) {
            return nullptr;
        }
        if (p < m_end && (*p == 'e' || *p == 'E'))
            return nullptr;
        if (p >= m_end || *p != '.') {
            out = negative && whole != 0 ? -double(whole) : double(whole);
            return p;
        }
        fraction = true;
        const char *const point = p;
        uint64_t all = whole;
        p = digits(p + 1, count, all);
        if (!p || (p < m_end && (*p == 'e' || *p == 'E')))
            return nullptr;
        // Amounts are mostly written with zero decimals ("25000.0"): their
        // value is the whole part, exactly what the division would give,
        // without waiting on one.
        const std::ptrdiff_t decimals = p - point - 1;
        const bool wholeOnly = all == whole * kWholePowersOfTen[decimals];
        const double value = wholeOnly ? double(whole) : double(all) / kPowersOfTen[decimals];
        out = negative ? -value : value;
        return p;
    }
    [[gnu::always_inline]] const char *literal(const char *p, std::string_view word) const
    {
        p = space(p);
        if (size_t(m_end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
            return nullptr;
        return p + word.size();
    }
    // A number, or null for `fallback`.
    [[gnu::always_inline]] const char *numberOr(const char *p, double &out, double fallback) const
    {
        if (const char *null = at(p, 'n')) {
            out = fallback;
            return literal(null, "null");
        }
        return number(p, out);
    }
    // A string, number or literal; null for a list or object.
    [[gnu::always_inline]] const char *scalar(const char *p, Scalar &out) const
    {
        p = space(p);
        if (p >= m_end)
            return nullptr;
        switch (*p) {
        case '"':
            out.kind = Kind::String;
            return string(p, out.text);
        case 'n':
            out.kind = Kind::Null;
            return literal(p, "null");
        case 't':
            out.kind = Kind::Bool;
            return literal(p, "true");
        case 'f':
            out.kind = Kind::Bool;
            return literal(p, "false");
        default:
            out.kind = Kind::Number;
            return number(p, out.number, out.fraction);
        }
    }
    // Any value, nested no deeper than `mostDepth`.
    const char *skipValue(const char *p, int depth, int mostDepth) const
    {
        p = space(p);
        if (p >= m_end)
            return nullptr;
        if (*p != '{' && *p != '[') {
            Scalar ignored;
            return scalar(p, ignored);
        }
        const bool object = *p == '{';
        const char close = object ? '}' : ']';
        if (depth >= mostDepth)
            return nullptr;
        if (const char *closed = after(p + 1, close))
            return closed;
        ++p;
        for (;;) {
            std::string_view ignored;
            if (object && (!(p = string(p, ignored)) || !(p = after(p, ':'))))
                return nullptr;
            if (!(p = skipValue(p, depth + 1, mostDepth)))
                return nullptr;
            const char *comma = after(p, ',');
            if (!comma)
                return after(p, close);
            p = comma;
        }
    }

private:
    static constexpr double kPowersOfTen[kMostDigits + 1]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    static constexpr uint64_t kWholePowersOfTen[kMostDigits + 1] = { 1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL,
        1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
        10000000000000ULL, 100000000000000ULL, 1000000000000000ULL };
    static constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
    static constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

    static constexpr bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
    static constexpr uint64_t bytesOf(uint64_t word, char c)
    {
        const uint64_t x = word ^ (uint64_t(static_cast<unsigned char>(c)) * kEveryByte);
        return (x - kEveryByte) & ~x & kHighBits;
    }
    // The high bit of each byte that ends a plain string (a control byte, a
    // byte of a UTF-8 sequence, a quote or an escape). A borrow only runs
    // upwards, so the lowest mark is exact and says where the first such
    // byte stands.
    static constexpr uint64_t stringEnds(uint64_t word)
    {
        return ((word - 0x20 * kEveryByte) & ~word & kHighBits) | (word & kHighBits) | bytesOf(word, '"')
            | bytesOf(word, '\\');
    }
    // Whether the bytes of a key longer than the two words, and its closing
    // quote, follow the opening quote at `p`, whose first words matched.
    [[gnu::always_inline]] bool longKeyEnds(const char *p, const Key &known) const
    {
        const size_t size = known.name.size();
        return size_t(m_end - p) > size + 1
            && std::memcmp(p + 1 + Key::kWordBytes, known.name.data() + Key::kWordBytes, size - Key::kWordBytes) == 0
            && p[1 + size] == '"';
    }
    // At the byte that ended a string: past its closing quote, or null for
    // a byte outside the plain form.
    [[gnu::always_inline]] const char *closeString(const char *start, const char *p, std::string_view &out) const
    {
        if (p >= m_end || *p != '"')
            return nullptr;
        out = std::string_view(start, size_t(p - start));
        return p + 1;
    }
    [[gnu::always_inline]] const char *digits(const char *p, int &count, uint64_t &value) const
    {
        const char *const start = p;
        for (unsigned digit; p < m_end && (digit = unsigned(static_cast<unsigned char>(*p)) - '0') < 10; ++p)
            value = value * 10 + digit;
        count += int(p - start);
        return p > start && count <= kMostDigits ? p : nullptr;
    }

    const char *m_begin;
    const char *m_end;
};
