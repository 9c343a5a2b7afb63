/*
 * Pins the exact bytes of exported CSV files, and the naming and writing of export files. Most
 * tests pass hand-made rows and a report's columns to buildCsvBytes, which starts with a byte
 * order mark, writes the headings and then one line per row. The columns turn values into text,
 * and the CSV code then guards and quotes that text. The last test leaves CSV content aside and
 * works on file names and a temporary folder.
 */
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "services/reports/report_csv.h"
#include "services/reports/report_export_file.h"
#include "services/reports/report_format.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestReportCsv : public QObject
{
    Q_OBJECT

    LocalReportService m_reports { QStringLiteral("unused.db") };
    // Built from m_reports, so it has to stay declared after it: members are constructed in the
    // order of declaration.
    ReportConfigs m_configs { m_reports };

private Q_SLOTS:
    void productsGolden()
    {
        // The average of 95.000 over 3 pieces is 31.666,67 and is written rounded, as Rp 31.667.
        // The columns set the order of the cells, not the maps.
        const QVariantList rows {
            QVariantMap { { "product_name", "Ayam Bakar" }, { "category_name", "Makanan" }, { "total_qty", 3.0 },
                { "total_revenue", 95000.0 }, { "avg_price", 95000.0 / 3 } },
            QVariantMap { { "product_name", "Nasi Goreng" }, { "category_name", "Makanan" }, { "total_qty", 3.0 },
                { "total_revenue", 75000.0 }, { "avg_price", 25000.0 } },
            QVariantMap { { "product_name", "Es Teh" }, { "category_name", "Minuman" }, { "total_qty", 2.0 },
                { "total_revenue", 10000.0 }, { "avg_price", 5000.0 } },
        };
        QCOMPARE(ReportCsv::buildCsvBytes(m_configs.products().columns, rows),
            QByteArray("\xEF\xBB\xBF"
                       "Produk,Kategori,Qty,Rata2 Harga,Total\n"
                       "Ayam Bakar,Makanan,3,Rp 31.667,Rp 95.000\n"
                       "Nasi Goreng,Makanan,3,Rp 25.000,Rp 75.000\n"
                       "Es Teh,Minuman,2,Rp 5.000,Rp 10.000\n"));
        // No rows still gives the mark and the headings. The N can follow \xBF directly because it
        // is not a hex digit; a heading starting with A to F would be read as part of the escape.
        QCOMPARE(ReportCsv::buildCsvBytes(m_configs.extras().columns, {}), QByteArray("\xEF\xBB\xBFNama,Qty,Omzet\n"));
    }

    // Times are exported on the outlet's clock (UTC+7) on a till set to UTC,
    // for a time stored on the till's clock and for one from the cloud.
    void timesOnTheOutletClock()
    {
        // Has to outlive the conversion below. The first time has no zone and is read as UTC here,
        // so 09:19 becomes 16:19; the second ends in Z, and 18:05 becomes 01:05 of the next day.
        const TimeZoneScope utc("UTC");
        const QVariantList rows {
            QVariantMap { { "created_at", "2026-12-16T09:19:00.000" }, { "cashier_name", "Sari" }, { "type", "in" },
                { "notes", "Modal" }, { "amount", 50000.0 } },
            QVariantMap { { "created_at", "2026-12-16T18:05:00.000Z" }, { "cashier_name", "Sari" }, { "type", "out" },
                { "notes", "Es" }, { "amount", 5000.0 } },
        };
        QCOMPARE(ReportCsv::buildCsvBytes(m_configs.cashRegister().columns, rows),
            QByteArray("\xEF\xBB\xBF"
                       "Waktu,Kasir,Tipe,Catatan,Nominal\n"
                       "16 Des 2026 16:19,Sari,Masuk,Modal,Rp 50.000\n"
                       "17 Des 2026 01:05,Sari,Keluar,Es,Rp 5.000\n"));
    }

    // A text cell and a money cell of one row, as the CSV writes them.
    void cellsAreEscapedAndGuarded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("comma") << "a,b" << 1250000.0 << QByteArray("\"a,b\",Rp 1.250.000");
        QTest::newRow("quote") << "say \"hi\"" << 0.0 << QByteArray("\"say \"\"hi\"\"\",Rp 0");
        QTest::newRow("line feed") << "a\nb" << 0.0 << QByteArray("\"a\nb\",Rp 0");
        // A spreadsheet would run a cell that starts with = as a formula; the leading apostrophe
        // keeps it as text.
        QTest::newRow("formula") << "=1+2" << 0.0 << QByteArray("'=1+2,Rp 0");
        QTest::newRow("minus text") << "-Diskon" << 0.0 << QByteArray("'-Diskon,Rp 0");
        QTest::newRow("at") << "@x" << 0.0 << QByteArray("'@x,Rp 0");
        QTest::newRow("tab") << "\tx" << 0.0 << QByteArray("'\tx,Rp 0");
        // The guard goes on before the quoting, so the apostrophe ends up inside the quotes.
        QTest::newRow("guarded and quoted") << "=a,b" << 0.0 << QByteArray("\"'=a,b\",Rp 0");
        // A lone "-" is what the columns write for a missing value, so it is let through without
        // the apostrophe that "-Diskon" gets.
        QTest::newRow("empty mark") << "-" << 0.0 << QByteArray("-,Rp 0");
        // The minus comes after "Rp ", so the cell does not begin with it and stays unguarded.
        QTest::newRow("negative money") << "Refund" << -1500.0 << QByteArray("Refund,Rp -1.500");
        // Only the comma separates cells here, so a semicolon needs no quotes, and blanks at the
        // ends are kept.
        QTest::newRow("semicolon and blanks") << " a;b " << 0.0 << QByteArray(" a;b ,Rp 0");
    }
    void cellsAreEscapedAndGuarded()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QFETCH(QByteArray, line);
        // One plain text column and one money column, so a case covers both kinds without
        // depending on a real report's columns.
        const QList<ReportColumn> columns { { "Nama", [](const QVariantMap &row) { return row["t"].toString(); },
                                                false },
            { "Total", [](const QVariantMap &row) { return ReportFormat::rp(row["a"]); }, true } };
        const QByteArray csv = ReportCsv::buildCsvBytes(columns, { QVariantMap { { "t", text }, { "a", amount } } });
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBFNama,Total\n") + line + '\n');
    }

    // csvEscape only quotes: "=1+2" comes back unchanged, since the apostrophe is added by
    // buildCsvBytes and not here.
    void escapeAloneKeepsItsBytes()
    {
        QCOMPARE(ReportCsv::csvEscape("=1+2"), QStringLiteral("=1+2"));
        QCOMPARE(ReportCsv::csvEscape("a\rb"), QStringLiteral("a\rb"));
        QCOMPARE(ReportCsv::csvEscape("x\"y"), QStringLiteral("\"x\"\"y\""));
    }

    void fileNamesAndWrites()
    {
        // A run of characters other than letters and digits becomes one underscore, so the three
        // in " & " give a single one.
        QCOMPARE(ReportExportFile::suggestedName("Void & Refund", 1765612812345, "csv"),
            QStringLiteral("Void_Refund_1765612812345.csv"));
        QCOMPARE(ReportExportFile::suggestedName("Ekstra / Add-on", 7, "pdf"), QStringLiteral("Ekstra_Add_on_7.pdf"));
        QCOMPARE(ReportExportFile::suggestedName("Pembulatan", 7, "csv"), QStringLiteral("Pembulatan_7.csv"));
        // Marks at the ends are replaced and not trimmed: "!" gives one underscore and the
        // separator before the 7 adds another.
        QCOMPARE(ReportExportFile::suggestedName("(Kas) Kasir!", 7, "csv"), QStringLiteral("_Kas_Kasir__7.csv"));

        // Declared before the QFile, so the file is closed before the folder is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath("laporan.csv");
        QVERIFY(ReportExportFile::write(path, "lama"));
        // A missing folder makes the write fail; it is not created on the way.
        QVERIFY(!ReportExportFile::write(dir.filePath("tidak-ada/laporan.csv"), "baru"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("lama"));
    }
};

QIV_TEST_CLASS(TestReportCsv)
#include "tst_report_csv.moc"
