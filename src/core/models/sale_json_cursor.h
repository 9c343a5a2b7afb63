#pragma once

#include <QString>
#include <QtEndian>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <forward_list>
#include <string>
#include <string_view>

// The general cursor of the quick reader of a sale's stored lines and
// payments (SaleJsonScanner): any JSON the general reader reads the same
// way, a token at a time. Only the scanner's source includes it.
namespace sale_json {

// Eight bytes at a time past the bytes that need no look of their own: a
// history read walks some ten megabytes of item texts, nearly all of it
// plain letters and digits. Each test below is true for a word exactly when
// one of its bytes matches; the byte loop after it then finds which.
constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

constexpr uint64_t anyZeroByte(uint64_t word)
{
    return (word - kEveryByte) & ~word & kHighBits;
}

constexpr uint64_t anyByteOf(uint64_t word, char c)
{
    return anyZeroByte(word ^ (uint64_t(static_cast<unsigned char>(c)) * kEveryByte));
}

// `from` moved past whole words in which `special` finds nothing.
template <typename Special> const char *skipPlainWords(const char *from, const char *to, Special &&special)
{
    while (to - from >= 8) {
        uint64_t word;
        std::memcpy(&word, from, sizeof word);
        if (special(word))
            break;
        from += 8;
    }
    return from;
}

// `from` moved to the first byte `special` flags, or to the last few bytes
// that make no whole word. Each test flags its lowest matching byte exactly
// (a borrow only spreads upwards), so the lowest flag of a word is a byte
// that matches, and a closing quote costs no walk over its word's bytes.
template <typename Special> const char *firstFlagged(const char *from, const char *to, Special &&special)
{
    while (to - from >= 8) {
        // In text order, so the lowest flag is the earliest byte.
        const uint64_t word = qFromLittleEndian<quint64>(from);
        if (const uint64_t flags = special(word))
            return from + std::countr_zero(flags) / 8;
        from += 8;
    }
    return from;
}

// One scalar value as read. A string's text is a view into the scanned
// text, or into the cursor's store when it carried escapes.
struct ScannedValue
{
    enum class Kind { Absent, Null, String, Integer, Float, Bool };
    Kind kind = Kind::Absent;
    std::string_view text;
    qint64 integer = 0;
    double number = 0;
    bool boolean = false;

    // Null counts as absent, as the general reader's key lookup has it.
    bool present() const { return kind != Kind::Absent && kind != Kind::Null; }
    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Float; }
    double asDouble() const { return kind == Kind::Integer ? double(integer) : number; }
    QString asString() const { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
};

class SaleJsonCursor
{
public:
    explicit SaleJsonCursor(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) { }

    void skipSpace()
    {
        // The till writes no spaces: one test passes every byte it writes.
        while (m_at < m_end && static_cast<unsigned char>(*m_at) <= ' '
            && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }
    bool atEnd() const { return m_at == m_end; }
    // The text from the cursor on, spaces skipped.
    std::string_view rest()
    {
        skipSpace();
        return std::string_view(m_at, size_t(m_end - m_at));
    }
    const char *position() const { return m_at; }
    // Moves past `count` bytes of rest().
    void skip(size_t count) { m_at += count; }
    bool take(char c)
    {
        skipSpace();
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    char peek()
    {
        skipSpace();
        return m_at < m_end ? *m_at : '\0';
    }

    // A string at the cursor; false for anything the general reader might
    // read differently or refuse.
    bool readString(ScannedValue &out)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        std::string *unescaped = nullptr;
        while (m_at < m_end) {
            // Runs of plain ASCII make up nearly every text; they need no more.
            const char *run = firstFlagged(m_at, m_end, [](uint64_t word) {
                // Control characters, bytes of UTF-8 sequences, quotes and escapes.
                return ((word - 0x20 * kEveryByte) & ~word & kHighBits) | (word & kHighBits) | anyByteOf(word, '"')
                    | anyByteOf(word, '\\');
            });
            while (run < m_end && isPlainAscii(static_cast<unsigned char>(*run)))
                ++run;
            if (unescaped)
                unescaped->append(m_at, size_t(run - m_at));
            m_at = run;
            if (m_at == m_end)
                break;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                out.text = unescaped ? std::string_view(*unescaped) : std::string_view(start, size_t(m_at - start));
                ++m_at;
                out.kind = ScannedValue::Kind::String;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!unescaped)
                    unescaped = &m_unescaped.emplace_front(start, size_t(m_at - start));
                if (++m_at == m_end)
                    return false;
                const char plain = unescapedChar(*m_at);
                if (!plain)
                    return false; // \u and anything unknown
                *unescaped += plain;
                ++m_at;
                continue;
            }
            const int length = c < 0x80 ? 1 : utf8SequenceLength(m_at);
            if (length == 0)
                return false;
            if (unescaped)
                unescaped->append(m_at, size_t(length));
            m_at += length;
        }
        return false;
    }

    // A scalar or a string; containers are left to the caller.
    bool readScalar(ScannedValue &out)
    {
        const char c = peek();
        if (c == '"')
            return readString(out);
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber(out);
        if (matchWord("null")) {
            out.kind = ScannedValue::Kind::Null;
            return true;
        }
        if (matchWord("true") || matchWord("false")) {
            out.kind = ScannedValue::Kind::Bool;
            out.boolean = m_at[-1] == 'e' && m_at[-2] == 'u'; // "true", not "false"
            return true;
        }
        return false;
    }

private:
    static bool isPlainAscii(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

    static char unescapedChar(char escape)
    {
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            return escape;
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return '\0';
        }
    }

    bool matchWord(const char *word)
    {
        const size_t length = std::strlen(word);
        if (size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    // The JSON number grammar exactly; integers that do not fit 64 bits and
    // numbers out of the double range are declined.
    bool readNumber(ScannedValue &out)
    {
        const char *start = m_at;
        const char *p = m_at;
        if (p < m_end && *p == '-')
            ++p;
        if (p == m_end)
            return false;
        if (*p == '0') {
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
        } else {
            return false;
        }
        bool isFloat = false;
        if (p < m_end && *p == '.') {
            isFloat = true;
            ++p;
            const char *digits = p;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
            if (p == digits)
                return false;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            isFloat = true;
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            const char *digits = p;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
            if (p == digits)
                return false;
        }
        if (isFloat && quickDecimal(start, p, out.number)) {
            out.kind = ScannedValue::Kind::Float;
        } else if (isFloat) {
            const auto [end, error] = std::from_chars(start, p, out.number);
            if (error != std::errc() || end != p)
                return false;
            out.kind = ScannedValue::Kind::Float;
        } else {
            const auto [end, error] = std::from_chars(start, p, out.integer);
            if (error != std::errc() || end != p)
                return false;
            out.kind = ScannedValue::Kind::Integer;
        }
        m_at = p;
        return true;
    }

    // "25000.0" and the like without an exponent and with at most 15 digits:
    // the digits as a whole number are exact in a double, and so is the
    // power of ten, so one division rounds exactly as a full parse does.
    static bool quickDecimal(const char *from, const char *to, double &out)
    {
        static constexpr double kPowersOfTen[]
            = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        const bool negative = *from == '-';
        int64_t digits = 0;
        int count = 0;
        int fraction = -1;
        for (const char *p = negative ? from + 1 : from; p < to; ++p) {
            if (*p == '.') {
                fraction = 0;
                continue;
            }
            if (*p < '0' || *p > '9' || ++count > 15)
                return false;
            digits = digits * 10 + (*p - '0');
            if (fraction >= 0)
                ++fraction;
        }
        if (fraction < 0)
            return false;
        const double value = double(digits) / kPowersOfTen[fraction];
        out = negative ? -value : value;
        return true;
    }

    // Bytes of one well-formed UTF-8 sequence (no overlong forms, no
    // surrogates, nothing above U+10FFFF); 0 when it is not one.
    int utf8SequenceLength(const char *at) const
    {
        const auto *p = reinterpret_cast<const unsigned char *>(at);
        const auto left = size_t(m_end - at);
        const auto in
            = [&](size_t i, unsigned char low, unsigned char high) { return i < left && p[i] >= low && p[i] <= high; };
        const unsigned char lead = p[0];
        if (lead >= 0xC2 && lead <= 0xDF)
            return in(1, 0x80, 0xBF) ? 2 : 0;
        if (lead == 0xE0)
            return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (lead == 0xED)
            return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (lead == 0xF0)
            return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (lead >= 0xF1 && lead <= 0xF3)
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (lead == 0xF4)
            return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    const char *m_at;
    const char *m_end;
    // Texts of strings that carried escapes; a list, so earlier views stay
    // valid as more are added.
    std::forward_list<std::string> m_unescaped;
};

} // namespace sale_json
