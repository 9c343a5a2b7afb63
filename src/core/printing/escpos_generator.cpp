#include "printing/escpos_generator.h"

#include <QImage>
#include <QStringEncoder>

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

Result<QByteArray> EscPosGenerator::encode(const QString &text)
{
    QString mapped = text;
    mapped.replace(QChar(0x2019), QLatin1Char('\''));
    mapped.replace(QChar(0x00B4), QLatin1Char('\''));
    mapped.replace(QChar(0x00BB), QLatin1Char('"'));
    mapped.replace(QChar(0x2022), QLatin1Char('.'));

    QStringEncoder encoder(QStringConverter::Latin1);
    QByteArray out = encoder.encode(mapped);
    if (encoder.hasError()) {
        // Name the first offending character so the log says what to fix.
        for (int i = 0; i < mapped.size(); ++i) {
            const char32_t code = mapped.at(i).isHighSurrogate() && i + 1 < mapped.size()
                ? QChar::surrogateToUcs4(mapped.at(i), mapped.at(i + 1))
                : char32_t(mapped.at(i).unicode());
            if (code > 0xFF)
                return Result<QByteArray>::failure(
                    QStringLiteral("Cannot encode character U+%1 for the printer")
                        .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
        }
        return Result<QByteArray>::failure(QStringLiteral("Cannot encode text for the printer"));
    }
    return out;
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
    // Encode first: a failed line must not leave style commands behind in
    // the generator's memory.
    Result<QByteArray> encoded = encode(text);
    if (!encoded)
        return encoded;
    QByteArray out = bytes({ kEsc, '$', 0, 0 });
    out += styleCommands(style);
    out += bytes({ kFs, '.' });
    out += encoded.value();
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
