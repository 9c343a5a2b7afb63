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
#include <QSet>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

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

// Widths of the texts of one font, each distinct text measured once. A
// report repeats most of its cells (statuses, names, dates, the heading on
// every page), and measuring a text shapes it again each time: three
// measures of every cell were most of a long report's time.
class PdfWidths
{
public:
    explicit PdfWidths(const QFontMetricsF &metrics) : m_metrics(metrics) { }

    qreal of(const QString &text)
    {
        const auto known = m_widths.constFind(text);
        if (known != m_widths.constEnd())
            return *known;
        return *m_widths.insert(text, m_metrics.horizontalAdvance(text));
    }

private:
    const QFontMetricsF &m_metrics;
    QHash<QString, qreal> m_widths;
};

// Draws the texts of one font, keeping a text seen a second time as its
// shaped glyphs. Most columns repeat (statuses, names, dates), and shaping
// the same text again for every row was most of what drawing it cost.
class PdfTextPainter
{
public:
    PdfTextPainter(QPainter &painter, const QFont &font, const QPaintDevice *device)
        : m_painter(painter), m_font(font), m_device(device)
    { }

    void draw(const QPointF &baseline, const QString &text)
    {
        auto shaped = m_shaped.constFind(text);
        if (shaped == m_shaped.constEnd()) {
            if (!m_seen.contains(text)) {
                m_seen.insert(text);
                m_painter.drawText(baseline, text);
                return;
            }
            QTextLayout layout(text, m_font, m_device);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(std::numeric_limits<int>::max());
            layout.endLayout();
            shaped = m_shaped.insert(text, { layout.glyphRuns(), line.ascent() });
        }
        // The runs are placed from the line's top; the text's baseline is the ascent below it.
        const QPointF top(baseline.x(), baseline.y() - shaped->ascent);
        for (const QGlyphRun &run : shaped->runs)
            m_painter.drawGlyphRun(top, run);
    }

private:
    struct Shaped
    {
        QList<QGlyphRun> runs;
        qreal ascent = 0;
    };

    QPainter &m_painter;
    const QFont m_font;
    const QPaintDevice *m_device;
    QSet<QString> m_seen;
    QHash<QString, Shaped> m_shaped;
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

        const QFont titleFont = pdfFont(fontFamily, kTitleSize, true);
        const QFont printFont = pdfFont(fontFamily, kPrintLineSize, false);
        const QFont headingFont = pdfFont(fontFamily, kHeadingSize, true);
        const QFont cellFont = pdfFont(fontFamily, kCellSize, false);
        const QFontMetricsF headingMetrics(headingFont, &writer);
        const QFontMetricsF cellMetrics(cellFont, &writer);
        PdfWidths headingWidths(headingMetrics);
        PdfWidths cellWidths(cellMetrics);
        PdfTextPainter headingTexts(painter, headingFont, &writer);
        PdfTextPainter cellTexts(painter, cellFont, &writer);

        // Every cell's text, and each column's widest text, once.
        QList<QStringList> cells;
        cells.reserve(rows.size());
        QList<qreal> natural;
        for (const ReportColumn &column : columns)
            natural << headingWidths.of(column.label) + 2 * kPdfPadX;
        for (const QVariant &item : rows) {
            const QVariantMap row = item.toMap();
            QStringList texts;
            texts.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c) {
                texts << columns[c].value(row);
                natural[c] = std::max(natural[c], cellWidths.of(texts.last()) + 2 * kPdfPadX);
            }
            cells << std::move(texts);
        }
        const qreal tableWidth = writer.pageLayout().paintRect(QPageLayout::Point).width();
        qreal naturalSum = 0;
        for (qreal width : natural)
            naturalSum += width;
        QList<qreal> widths;
        for (qreal width : natural)
            widths << (naturalSum > 0 ? width * tableWidth / naturalSum : 0);

        const QString printLine = QStringLiteral("Dicetak: ")
            + DateFormatter::inOutletZone(printedAt).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        const qreal headingHeight = kLineBox * kHeadingSize + 2 * kPdfPadY;
        const qreal rowHeight = kLineBox * kCellSize + 2 * kPdfPadY;
        const auto drawRow = [&](const QStringList &texts, qreal top, const QFontMetricsF &metrics, PdfWidths &measured,
                                 PdfTextPainter &drawing, qreal size) {
            qreal x = 0;
            for (int c = 0; c < columns.size(); ++c) {
                const qreal room = widths[c] - 2 * kPdfPadX;
                QString text = texts.value(c);
                qreal textWidth = measured.of(text);
                if (textWidth > room + 0.01) {
                    text = metrics.elidedText(text, Qt::ElideRight, room);
                    textWidth = measured.of(text);
                }
                const qreal left = columns[c].numeric ? x + widths[c] - kPdfPadX - textWidth : x + kPdfPadX;
                drawing.draw(QPointF(left, top + kPdfPadY + kAscent * size), text);
                x += widths[c];
            }
        };

        const int pages = std::max<int>(1, int((cells.size() + kRowsPerPage - 1) / kRowsPerPage));
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            qreal y = 0;
            painter.setPen(Qt::black);
            painter.setFont(titleFont);
            painter.drawText(QPointF(0, y + kAscent * kTitleSize), title);
            y += kLineBox * kTitleSize + 2;
            painter.setPen(kPdfPrintLine);
            painter.setFont(printFont);
            painter.drawText(QPointF(0, y + kAscent * kPrintLineSize), printLine);
            y += kLineBox * kPrintLineSize + 10;

            const qreal tableTop = y;
            painter.fillRect(QRectF(0, y, tableWidth, headingHeight), kPdfHeadingFill);
            painter.setPen(Qt::white);
            painter.setFont(headingFont);
            QStringList labels;
            for (const ReportColumn &column : columns)
                labels << column.label;
            drawRow(labels, y, headingMetrics, headingWidths, headingTexts, kHeadingSize);
            y += headingHeight;

            painter.setPen(Qt::black);
            painter.setFont(cellFont);
            const int first = page * kRowsPerPage;
            const int last = std::min<int>(int(cells.size()), first + kRowsPerPage);
            for (int r = first; r < last; ++r) {
                drawRow(cells[r], y, cellMetrics, cellWidths, cellTexts, kCellSize);
                y += rowHeight;
            }

            QPen rule(kPdfRule);
            rule.setWidthF(0.5);
            painter.setPen(rule);
            painter.drawLine(QPointF(0, tableTop), QPointF(tableWidth, tableTop));
            for (qreal lineY = tableTop + headingHeight; lineY <= y + 0.01; lineY += rowHeight)
                painter.drawLine(QPointF(0, lineY), QPointF(tableWidth, lineY));
            qreal x = 0;
            painter.drawLine(QPointF(0, tableTop), QPointF(0, y));
            for (qreal width : widths) {
                x += width;
                painter.drawLine(QPointF(x, tableTop), QPointF(x, y));
            }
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
