/*
 * Builds report PDFs in memory, saves them in a temporary folder and checks what poppler's pdfinfo
 * and pdftotext print about them. Bytes from ReportPdf become a path in pdfFile, and pdfRun turns
 * that path into text which the tests search. Reading one page at a time lets them check where
 * rows break, which headings repeat and how long names are cut. The last test uses the coroutine
 * entry point, which is given no print time and takes it from Clock.
 */
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "services/reports/report_pdf.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "utils/clock.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Two fixed rows come first, one whose average is a fraction and one with negative money, then
// fillers named by their index: with a count of 33 the last is "Produk 32".
QVariantList pdfProductRows(int count)
{
    QVariantList rows;
    rows << QVariantMap { { "product_name", "Ayam Bakar" }, { "category_name", "Makanan" }, { "total_qty", 3.0 },
        { "total_revenue", 95000.0 }, { "avg_price", 95000.0 / 3 } };
    rows << QVariantMap { { "product_name", "Retur" }, { "category_name", "-" }, { "total_qty", 1.0 },
        { "total_revenue", -1500.0 }, { "avg_price", -1500.0 } };
    for (int i = rows.size(); i < count; ++i)
        rows << QVariantMap { { "product_name", QStringLiteral("Produk %1").arg(i) }, { "category_name", "Makanan" },
            { "total_qty", 1.0 }, { "total_revenue", 1000.0 }, { "avg_price", 1000.0 } };
    // For a count of 0 or 1 this drops the fixed rows added above; otherwise the size is already
    // right.
    rows.resize(count);
    return rows;
}

} // namespace

// The PDF read back with poppler's tools, as a person opening it would see it.
class TestReportPdf : public QObject
{
    Q_OBJECT

    LocalReportService m_reports { QStringLiteral("unused.db") };
    // Holds on to m_reports, so it must stay declared after it. The tests take only titles and
    // columns from here and run no report.
    ReportConfigs m_configs { m_reports };
    QTemporaryDir m_dir;
    int m_files = 0;

    // Each call takes the next number, so one test can keep several files. A failed open or short
    // write gives an empty path, which leaves the tools without a document and the caller's text
    // checks failing.
    QString pdfFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("report%1.pdf").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }
    // Only standard output is returned. A tool that can't start or prints nothing gives an empty
    // string, so a test sees the failure as missing text.
    static QString pdfRun(const QString &tool, const QStringList &arguments)
    {
        QProcess process;
        process.start(tool, arguments);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static QString pdfText(const QString &path, int page)
    {
        // The same number as first and last page limits the output to that page, and the closing
        // dash sends it to standard output instead of a file.
        return pdfRun("pdftotext", { "-layout", "-f", QString::number(page), "-l", QString::number(page), path, "-" });
    }
    QByteArray products(int rows)
    {
        // The print time carries its own offset of 7 hours, so the expected "12:00" doesn't hang
        // on the machine's zone.
        return ReportPdf::build(m_configs.products().title, m_configs.products().columns, pdfProductRows(rows),
            QDateTime(QDate(2026, 3, 15), QTime(12, 0), QTimeZone(7 * 3600)), ReportPdf::fontFamily());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a machine without the tools reports no
        // false failures.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()
            || QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("poppler-utils is not installed (scripts/install-deps.sh)");
    }

    void onePageLandscapeA4()
    {
        const QString path = pdfFile(products(2));
        const QString info = pdfRun("pdfinfo", { path });
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // A4 is 297 by 210 mm, about 841.9 by 595.3 points; the wider side first means landscape.
        QVERIFY(qAbs(size.captured(1).toDouble() - 842) <= 1);
        QVERIFY(qAbs(size.captured(2).toDouble() - 595) <= 1);
        // Blanks are matched without line breaks, so an empty title can't match the text of the
        // next line.
        QVERIFY2(!info.contains(QRegularExpression("Title:[ \\t]*\\S")), qPrintable(info));

        const QString text = pdfText(path, 1);
        for (const char *expected :
            { "Produk Terjual", "Dicetak: 15/03/2026 12:00", "Rata2 Harga", "Rp 31.667", "Rp 95.000", "Rp -1.500" })
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(expected + ("\n" + text)));
        QVERIFY(text.indexOf("Ayam Bakar") < text.indexOf("Retur"));
    }

    void thirtyThreeRowsTakeTwoPages()
    {
        const QString path = pdfFile(products(33));
        QVERIFY(pdfRun("pdfinfo", { path }).contains(QRegularExpression("Pages:\\s+2\\n")));
        const QString first = pdfText(path, 1);
        const QString second = pdfText(path, 2);
        // The fillers start at index 2, so "Produk 31" is the 32nd row and the last on page one;
        // the 33rd moves over.
        QVERIFY(first.contains("Produk 31"));
        QVERIFY(!first.contains("Produk 32"));
        for (const QString &page : { first, second }) {
            QVERIFY(page.contains("Produk Terjual"));
            QVERIFY(page.contains("Dicetak: 15/03/2026 12:00"));
            QVERIFY(page.contains("Kategori"));
        }
        QVERIFY(second.contains("Produk 32"));
    }

    // A name wider than the page is cut with an ellipsis on every row it
    // appears in; the row between still reads.
    void overWideTextElided()
    {
        QVariantList rows = pdfProductRows(3);
        const QString longName
            = QStringLiteral("Paket Hemat ") + QString(200, QLatin1Char('x')) + QStringLiteral("ekor");
        for (int i : { 0, 2 }) {
            // toMap gives a copy, so the changed row has to be put back into the list.
            QVariantMap row = rows[i].toMap();
            row["product_name"] = longName;
            rows[i] = row;
        }
        const QString text = pdfText(pdfFile(ReportPdf::build(m_configs.products().title, m_configs.products().columns,
                                         rows, QDateTime(QDate(2026, 3, 15), QTime(12, 0)), ReportPdf::fontFamily())),
            1);
        QCOMPARE(text.count(QStringLiteral("Paket Hemat")), 2);
        // The ellipsis must follow the run of x directly, and the name's last letters must be
        // gone.
        QVERIFY2(text.count(QStringLiteral("xx\u2026")) == 2, qPrintable(text));
        QVERIFY2(!text.contains("ekor"), qPrintable(text));
        QVERIFY2(text.contains("Retur"), qPrintable(text));
    }

    void noRowsStillGiveAHeadedPage()
    {
        const QString path = pdfFile(products(0));
        QVERIFY(pdfRun("pdfinfo", { path }).contains(QRegularExpression("Pages:\\s+1\\n")));
        QVERIFY(pdfText(path, 1).contains("Rata2 Harga"));
    }

    // Printed now, on the outlet's clock (UTC+7) though the till is set to UTC.
    void builtOffTheCallersThread()
    {
        const TimeZoneScope utc("UTC");
        // 05:00 UTC is 12:00 at UTC+7, the time looked for in the printed page.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(5, 0), Qt::UTC));
        const Result<QByteArray> bytes = *QCoro::waitFor([this]() -> QCoro::Task<std::optional<Result<QByteArray>>> {
            co_return co_await ReportPdf::buildPdfBytes("Kas Kasir", m_configs.cashRegister().columns, {});
        }());
        // Comes before the checks, because a failing QVERIFY returns at once and would leave the
        // clock fixed for later tests.
        Clock::reset();
        QVERIFY(bytes);
        QVERIFY(pdfText(pdfFile(*bytes), 1).contains("Dicetak: 15/03/2026 12:00"));
    }
};

QIV_TEST_CLASS(TestReportPdf)
#include "tst_report_pdf.moc"
