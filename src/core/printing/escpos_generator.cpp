#include "printing/escpos_generator.h"

#include <QImage>

#include <optional>

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kFs = 0x1C;
constexpr char kLf = 0x0A;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

EscPosGenerator::EscPosGenerator(Paper paper) : m_paper(paper)
{ }

EscPosGenerator EscPosGenerator::forPaperSize(const QString &paperSize)
{
    return EscPosGenerator(paperSize == QLatin1String("80mm") ? Paper::Mm80 : Paper::Mm58);
}

int EscPosGenerator::ruleWidth() const
{
    return m_paper == Paper::Mm80 ? 48 : 32;
}

QByteArray EscPosGenerator::initialize()
{
    m_align = PosAlign::Left;
    m_bold = false;
    m_doubleSize = false;
    return bytes({ kEsc, '@' });
}

QByteArray EscPosGenerator::feed(int lines)
{
    if (lines < 0 || lines > 255)
        return {};
    return bytes({ kEsc, 'd', lines });
}

QByteArray EscPosGenerator::cut()
{
    return QByteArray(5, kLf) + bytes({ kGs, 'V', '0' });
}

QByteArray EscPosGenerator::cashDrawerKick()
{
    return bytes({ kEsc, 'p', 0x30, 0x33, 0x30 });
}

namespace {

// Plain forms of the characters receipts carry most often beyond Latin-1,
// and of the few Latin-1 ones the receipts have always printed plainly.
const char *plainForm(char32_t code)
{
    switch (code) {
    case 0x00B4: // acute accent
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032: // prime
        return "'";
    case 0x00BB:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033: // double prime
        return "\"";
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2015: // horizontal bar
    case 0x2043: // hyphen bullet
    case 0x2212: // minus sign
        return "-";
    case 0x2022: // bullet
        return ".";
    case 0x2026:
        return "...";
    case 0x0131: // dotless i
        return "i";
    case 0x0141:
        return "L";
    case 0x0142:
        return "l";
    case 0x0110:
        return "D";
    case 0x0111:
        return "d";
    case 0x0152:
        return "OE";
    case 0x0153:
        return "oe";
    case 0x0009: // a tab in a note prints as the space it stands for
        return " ";
    default:
        return nullptr;
    }
}

// Marks that print nothing: joiners, variation selectors, a byte-order mark.
bool invisible(char32_t code)
{
    return (code >= 0x200B && code <= 0x200F) || code == 0x2060 || code == 0xFEFF || (code >= 0xFE00 && code <= 0xFE0F)
        || (code >= 0xE0100 && code <= 0xE01EF);
}

bool controlCharacter(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool isMark(char32_t code)
{
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// A letter with marks as its plain letter, a compatibility form (a ligature,
// a full-width letter, a special space) as what it stands for; nothing
// when that still needs characters beyond Latin-1.
std::optional<QByteArray> decomposed(char32_t code)
{
    const QString parts = QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KD);
    QByteArray out;
    for (const char32_t part : parts.toUcs4()) {
        if (isMark(part))
            continue;
        if (part > 0xFF || controlCharacter(part))
            return std::nullopt;
        out += char(part);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

QByteArray EscPosGenerator::encode(const QString &text)
{
    // Composed first, so a letter followed by a combining mark that Latin-1
    // has as one letter ("e" and an acute) keeps its mark.
    const QList<uint> codes = text.normalized(QString::NormalizationForm_C).toUcs4();
    QByteArray out;
    out.reserve(codes.size());
    for (const uint value : codes) {
        const char32_t code = value;
        if (const char *plain = plainForm(code)) {
            out += plain;
        } else if (controlCharacter(code)) {
            out += '?';
        } else if (code <= 0xFF) {
            out += char(code);
        } else if (invisible(code) || isMark(code)) {
            continue;
        } else if (const std::optional<QByteArray> letters = decomposed(code)) {
            out += *letters;
        } else {
            out += '?';
        }
    }
    return out;
}

QString EscPosGenerator::printedText(const QString &text)
{
    return QString::fromLatin1(encode(text));
}

QByteArray EscPosGenerator::styleCommands(const PosStyle &style)
{
    QByteArray out;
    if (style.align != m_align) {
        const char digit = style.align == PosAlign::Center ? '1' : style.align == PosAlign::Right ? '2' : '0';
        out += bytes({ kEsc, 'a', digit });
        m_align = style.align;
    }
    if (style.bold != m_bold) {
        out += bytes({ kEsc, 'E', style.bold ? 1 : 0 });
        m_bold = style.bold;
    }
    if (style.doubleSize != m_doubleSize) {
        out += bytes({ kGs, '!', style.doubleSize ? 0x11 : 0x00 });
        m_doubleSize = style.doubleSize;
    }
    return out;
}

Result<QByteArray> EscPosGenerator::text(const QString &text, const PosStyle &style)
{
    QByteArray out = bytes({ kEsc, '$', 0, 0 });
    out += styleCommands(style);
    out += bytes({ kFs, '.' });
    out += encode(text);
    out += kLf;
    return out;
}

QByteArray EscPosGenerator::rule()
{
    return text(QString(ruleWidth(), QLatin1Char('-')), PosStyle {}).value();
}

QByteArray EscPosGenerator::image(const QImage &image)
{
    QByteArray out = styleCommands(PosStyle { PosAlign::Center, false, false });
    out += bytes({ kFs, '.' });
    if (image.isNull())
        return out;

    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = gray.width();
    const int height = gray.height();
    const int rowBytes = (width + 7) / 8;
    out += bytes({ kGs, 'v', '0', 0, rowBytes & 0xFF, (rowBytes >> 8) & 0xFF, height & 0xFF, (height >> 8) & 0xFF });

    QByteArray data(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        const uchar *line = gray.constScanLine(y);
        char *target = data.data() + y * rowBytes;
        for (int x = 0; x < width; ++x) {
            if (255 - line[x] > 127)
                target[x / 8] = char(uchar(target[x / 8]) | (0x80 >> (x % 8)));
        }
    }
    out += data;
    return out;
}
