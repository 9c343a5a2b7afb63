#include "services/reports/report_pdf.h"

#include "utils/clock.h"
#include "utils/date_formatter.h"
#include "utils/log.h"

#include <QBuffer>
#include <QColor>
#include <QCoroFuture>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString kPdfFamily = QStringLiteral("Liberation Sans");
// Where Debian's fonts-liberation2 puts the faces.
const QString kPdfFontFolder = QStringLiteral("/usr/share/fonts/truetype/liberation2/");

// The PDF's own colours: the brand violet of the heading, the grey of the
// print line and of the rules.
const QColor kPdfHeadingFill(0x6D, 0x28, 0xD9);
const QColor kPdfPrintLine(0x61, 0x61, 0x61);
const QColor kPdfRule(0xE0, 0xE0, 0xE0);

constexpr qreal kPdfMargin = 24;
constexpr qreal kPdfPadX = 6;
constexpr qreal kPdfPadY = 4;
constexpr qreal kTitleSize = 16;
constexpr qreal kPrintLineSize = 8;
constexpr qreal kHeadingSize = 9;
constexpr qreal kCellSize = 8;
// A line of text is as tall as Helvetica's ascender plus descender (0.718
// and 0.207 of the size): with these 32 rows, the heading, title and print
// line fill the landscape page between its margins (543 of 547 points).
constexpr qreal kAscent = 0.718;
constexpr qreal kLineBox = 0.925;

QFont pdfFont(const QString &family, qreal size, bool bold)
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// The texts of one font, each distinct text shaped once, and the glyphs of a
// page gathered to be drawn together. A report repeats most of its cells
// (statuses, names, dates, the heading on every page), and shaping is most of
// what measuring and drawing a text costs. QPdfEngine wraps every text it is
// given in its own text object, fill colour and font selection: a page given
// a cell at a time spent much of its drawing on that wrapping.
class PdfTexts
{
public:
    struct Shaped
    {
        qsizetype first = 0;
        qsizetype count = 0;
        qreal width = 0;
    };

    PdfTexts(const QFont &font, const QPaintDevice *device) : m_font(font), m_device(device) { }

    // Room for about this many glyphs of distinct texts.
    void reserve(qsizetype glyphs) { m_glyphs.reserve(size_t(glyphs)); }

    Shaped shape(const QString &text)
    {
        const auto known = m_shaped.constFind(text);
        if (known != m_shaped.constEnd())
            return *known;
        QTextLayout layout(text, m_font, m_device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(std::numeric_limits<int>::max());
        layout.endLayout();
        Shaped shaped;
        shaped.first = qsizetype(m_glyphs.size());
        shaped.width = line.horizontalAdvance();
        // The runs are placed from the line's top; kept from the baseline.
        const qreal ascent = line.ascent();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const int font = fontSlot(run.rawFont());
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                m_glyphs.push_back(
                    { indexes[i], quint32(font), float(positions[i].x()), float(positions[i].y() - ascent) });
        }
        shaped.count = qsizetype(m_glyphs.size()) - shaped.first;
        m_shaped.insert(text, shaped);
        return shaped;
    }

    void add(const Shaped &shaped, const QPointF &baseline)
    {
        for (qsizetype i = shaped.first; i < shaped.first + shaped.count; ++i) {
            const Glyph &glyph = m_glyphs[size_t(i)];
            Pending &pending = m_pending[glyph.font];
            pending.indexes.append(glyph.index);
            pending.positions.append(baseline + QPointF(glyph.x, glyph.y));
        }
    }

    // One run per font (a fallback font for a character Liberation Sans lacks
    // makes a second) of everything added since the last draw.
    void draw(QPainter &painter)
    {
        for (qsizetype font = 0; font < m_pending.size(); ++font) {
            Pending &pending = m_pending[font];
            if (pending.indexes.isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(m_fonts[font]);
            run.setRawData(pending.indexes.constData(), pending.positions.constData(), int(pending.indexes.size()));
            painter.drawGlyphRun(QPointF(0, 0), run);
            pending.indexes.clear();
            pending.positions.clear();
        }
    }

private:
    // Compact: the store of a long report's distinct texts is new memory,
    // and first touching it was a good part of what shaping them cost.
    struct Glyph
    {
        quint32 index = 0;
        quint32 font = 0;
        float x = 0;
        float y = 0;
    };
    struct Pending
    {
        QList<quint32> indexes;
        QList<QPointF> positions;
    };

    int fontSlot(const QRawFont &font)
    {
        const qsizetype slot = m_fonts.indexOf(font);
        if (slot >= 0)
            return int(slot);
        m_fonts.append(font);
        m_pending.append(Pending {});
        return int(m_fonts.size() - 1);
    }

    const QFont m_font;
    const QPaintDevice *m_device;
    QHash<QString, Shaped> m_shaped;
    std::vector<Glyph> m_glyphs;
    QList<QRawFont> m_fonts;
    QList<Pending> m_pending;
};

} // namespace

QString ReportPdf::fontFamily()
{
    if (!QFontDatabase::hasFamily(kPdfFamily)) {
        for (const char *face : { "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf" }) {
            const QString path = kPdfFontFolder + QLatin1String(face);
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) < 0)
                QIV_WARN("Report") << "Font not loaded:" << path;
        }
    }
    if (QFontDatabase::hasFamily(kPdfFamily))
        return kPdfFamily;
    QIV_WARN("Report") << "Liberation Sans missing; the PDF uses the default sans-serif font";
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QByteArray ReportPdf::build(const QString &title, const QList<ReportColumn> &columns, const QVariantList &rows,
    const QDateTime &printedAt, const QString &fontFamily)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
            QMarginsF(kPdfMargin, kPdfMargin, kPdfMargin, kPdfMargin), QPageLayout::Point));
        writer.setTitle(QString());
        writer.setCreator(QString());
        QPainter painter;
        if (!painter.begin(&writer))
            return {};

        const QFont cellFont = pdfFont(fontFamily, kCellSize, false);
        const QFontMetricsF headingMetrics(pdfFont(fontFamily, kHeadingSize, true), &writer);
        const QFontMetricsF cellMetrics(cellFont, &writer);
        PdfTexts titleTexts(pdfFont(fontFamily, kTitleSize, true), &writer);
        PdfTexts printTexts(pdfFont(fontFamily, kPrintLineSize, false), &writer);
        PdfTexts headingTexts(pdfFont(fontFamily, kHeadingSize, true), &writer);
        PdfTexts cellTexts(cellFont, &writer);

        // Every cell's text, and each column's widest text, once.
        QList<QStringList> cells;
        cells.reserve(rows.size());
        QList<qreal> natural;
        for (const ReportColumn &column : columns)
            natural << headingTexts.shape(column.label).width + 2 * kPdfPadX;
        qsizetype characters = 0;
        for (const QVariant &item : rows) {
            const QVariantMap row = item.toMap();
            QStringList texts;
            texts.reserve(columns.size());
            for (const ReportColumn &column : columns) {
                texts << column.value(row);
                characters += texts.last().size();
            }
            cells << std::move(texts);
        }
        // At most every cell distinct, of a glyph a character; only what the
        // distinct texts take is ever touched.
        cellTexts.reserve(characters);
        for (const QStringList &texts : std::as_const(cells)) {
            for (int c = 0; c < columns.size(); ++c)
                natural[c] = std::max(natural[c], cellTexts.shape(texts[c]).width + 2 * kPdfPadX);
        }
        const qreal tableWidth = writer.pageLayout().paintRect(QPageLayout::Point).width();
        qreal naturalSum = 0;
        for (qreal width : natural)
            naturalSum += width;
        QList<qreal> widths;
        for (qreal width : natural)
            widths << (naturalSum > 0 ? width * tableWidth / naturalSum : 0);

        const PdfTexts::Shaped titleShape = titleTexts.shape(title);
        const PdfTexts::Shaped printShape = printTexts.shape(QStringLiteral("Dicetak: ")
            + DateFormatter::inOutletZone(printedAt).toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        const qreal headingHeight = kLineBox * kHeadingSize + 2 * kPdfPadY;
        const qreal rowHeight = kLineBox * kCellSize + 2 * kPdfPadY;
        // An over-wide text elided to its column, found once per column.
        QList<QHash<QString, QString>> elided(columns.size());
        const auto addRow
            = [&](const QStringList &texts, qreal top, const QFontMetricsF &metrics, PdfTexts &drawing, qreal size) {
                  qreal x = 0;
                  for (int c = 0; c < columns.size(); ++c) {
                      const qreal room = widths[c] - 2 * kPdfPadX;
                      const QString text = texts.value(c);
                      PdfTexts::Shaped shaped = drawing.shape(text);
                      if (shaped.width > room + 0.01) {
                          auto shortened = elided[c].constFind(text);
                          if (shortened == elided[c].constEnd())
                              shortened = elided[c].insert(text, metrics.elidedText(text, Qt::ElideRight, room));
                          shaped = drawing.shape(*shortened);
                      }
                      const qreal left = columns[c].numeric ? x + widths[c] - kPdfPadX - shaped.width : x + kPdfPadX;
                      drawing.add(shaped, QPointF(left, top + kPdfPadY + kAscent * size));
                      x += widths[c];
                  }
              };

        QPen rule(kPdfRule);
        rule.setWidthF(0.5);
        QList<QLineF> rules;
        const int pages = std::max<int>(1, int((cells.size() + kRowsPerPage - 1) / kRowsPerPage));
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            qreal y = 0;
            painter.setPen(Qt::black);
            titleTexts.add(titleShape, QPointF(0, y + kAscent * kTitleSize));
            titleTexts.draw(painter);
            y += kLineBox * kTitleSize + 2;
            painter.setPen(kPdfPrintLine);
            printTexts.add(printShape, QPointF(0, y + kAscent * kPrintLineSize));
            printTexts.draw(painter);
            y += kLineBox * kPrintLineSize + 10;

            const qreal tableTop = y;
            painter.fillRect(QRectF(0, y, tableWidth, headingHeight), kPdfHeadingFill);
            painter.setPen(Qt::white);
            QStringList labels;
            for (const ReportColumn &column : columns)
                labels << column.label;
            addRow(labels, y, headingMetrics, headingTexts, kHeadingSize);
            headingTexts.draw(painter);
            y += headingHeight;

            painter.setPen(Qt::black);
            const int first = page * kRowsPerPage;
            const int last = std::min<int>(int(cells.size()), first + kRowsPerPage);
            for (int r = first; r < last; ++r) {
                addRow(cells[r], y, cellMetrics, cellTexts, kCellSize);
                y += rowHeight;
            }
            cellTexts.draw(painter);

            rules.clear();
            rules << QLineF(0, tableTop, tableWidth, tableTop);
            for (qreal lineY = tableTop + headingHeight; lineY <= y + 0.01; lineY += rowHeight)
                rules << QLineF(0, lineY, tableWidth, lineY);
            qreal x = 0;
            rules << QLineF(0, tableTop, 0, y);
            for (qreal width : widths) {
                x += width;
                rules << QLineF(x, tableTop, x, y);
            }
            painter.setPen(rule);
            painter.drawLines(rules);
        }
        painter.end();
    }
    return buffer.data();
}

namespace {

QCoro::Task<Result<QByteArray>> awaitPdf(QFuture<QByteArray> future)
{
    const QByteArray bytes = co_await future;
    if (bytes.isEmpty())
        co_return Error { QStringLiteral("PDF tidak dapat dibuat") };
    co_return bytes;
}

} // namespace

QCoro::Task<Result<QByteArray>> ReportPdf::buildPdfBytes(
    const QString &title, const QList<ReportColumn> &columns, const QVariantList &rows)
{
    // The family and the moment are taken here, on the caller's thread; the
    // worker only draws.
    const QString family = fontFamily();
    const QDateTime printedAt = Clock::now();
    return awaitPdf(QtConcurrent::run(
        [title, columns, rows, printedAt, family] { return build(title, columns, rows, printedAt, family); }));
}
