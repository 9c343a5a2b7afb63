#include "features/reports/report_export_button.h"
#include "services/reports/report_csv.h"
#include "services/reports/report_format.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Used both for the button and for the expected bytes, so the two sides are built from the same
// columns.
QList<ReportColumn> exportButtonColumns()
{
    return { { "Metode", [](const QVariantMap &row) { return ReportFormat::text(row, "method_name"); }, false },
        { "Total", [](const QVariantMap &row) { return ReportFormat::rp(row["total"]); }, true } };
}

// The second row holds a text starting with "=", which spreadsheets read as a formula, and a
// negative amount.
const QVariantList kExportRows { QVariantMap { { "method_name", "Tunai" }, { "total", 116600.0 } },
    QVariantMap { { "method_name", "=QRIS" }, { "total", -1500.0 } } };

// The export holds the outlet's takings: the file is the till's user's
// alone, also under the usual umask (022) that makes a new file 0644.
QString exportedMode(const QString &path)
{
    struct stat info
    {
    };
    // A missing file gives a word instead of a mode, so the comparison fails with a readable
    // value.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("none");
    // Keeps the permission bits and drops the file type; 0600 becomes the text "600".
    return QString::number(info.st_mode & 0777, 8);
}

// Sets the process-wide umask for one scope and puts it back even when a failed check returns
// early. Under a runner's stricter umask such as 077 a new file would be 0600 anyway, and the
// check would prove nothing. Copying is off because a copy would restore the mask a second time.
struct ExportUmask
{
    ExportUmask() : previous(::umask(022)) { }
    ~ExportUmask() { ::umask(previous); }
    ExportUmask(const ExportUmask &) = delete;
    ExportUmask &operator=(const ExportUmask &) = delete;
    mode_t previous;
};

} // namespace

class TestReportExportButton : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // What the stand-in dialog answers and what it was asked.
    QString m_answer;
    QString m_askedCaption;
    QString m_askedPath;
    QString m_askedFilter;

    // The dialog reads m_answer when it is called, so a test can choose the path after the button
    // is made, as long as that is before the trigger.
    std::unique_ptr<ReportExportButton> button()
    {
        ReportExportButton::Collaborators collaborators;
        collaborators.saveDialog
            = [this](QWidget *, const QString &caption, const QString &path, const QString &filter) {
                  m_askedCaption = caption;
                  m_askedPath = path;
                  m_askedFilter = filter;
                  return m_answer;
              };
        auto made = std::make_unique<ReportExportButton>(collaborators);
        made->resize(120, 40);
        made->show();
        return made;
    }
    static QAction *entry(ReportExportButton &button, const char *name)
    {
        return button.menu()->findChild<QAction *>(QLatin1String(name));
    }
    // The message now showing in the widget's window, or an empty string when there is none.
    static QString notice(QWidget &widget)
    {
        QivSnackBar *area = QivSnackBar::forWindow(&widget);
        return area && area->current() ? area->current()->message : QString();
    }

private Q_SLOTS:
    void offeredOnlyWithRows()
    {
        auto made = button();
        QCOMPARE(made->text(), QStringLiteral("Export"));
        QCOMPARE(made->toolTip(), QStringLiteral("Export laporan"));
        QVERIFY(!made->isEnabled());
        made->setReport("Jenis Pembayaran", exportButtonColumns(), kExportRows);
        QVERIFY(made->isEnabled());
        QCOMPARE(entry(*made, "reportExportPdf")->text(), QStringLiteral("Export PDF"));
        QCOMPARE(entry(*made, "reportExportCsv")->text(), QStringLiteral("Export Excel (.csv)"));
        // An empty report has to disable a button that an earlier one had enabled.
        made->setReport("Jenis Pembayaran", exportButtonColumns(), {});
        QVERIFY(!made->isEnabled());
    }

    void csvIsSavedWhereChosen()
    {
        auto made = button();
        made->setReport("Jenis Pembayaran", exportButtonColumns(), kExportRows);
        // Typed without its extension: the file still gets ".csv".
        m_answer = m_dir.filePath("pembayaran");
        const ExportUmask umask;
        entry(*made, "reportExportCsv")->trigger();
        QTRY_COMPARE(notice(*made), QStringLiteral("Laporan berhasil di-export."));
        QCOMPARE(exportedMode(m_answer + ".csv"), QStringLiteral("600"));
        QCOMPARE(m_askedCaption, QStringLiteral("Simpan Laporan"));
        // The suggested name is the title with its space turned into an underscore, followed by
        // digits and the extension.
        QVERIFY2(QRegularExpression("/Jenis_Pembayaran_[0-9]+\\.csv$").match(m_askedPath).hasMatch(),
            qPrintable(m_askedPath));
        QCOMPARE(m_askedFilter, QStringLiteral("CSV (*.csv)"));
        QFile file(m_answer + ".csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The expected bytes come from the CSV builder itself: this checks that they are written
        // unchanged, not how the builder quotes them.
        QCOMPARE(file.readAll(), ReportCsv::buildCsvBytes(exportButtonColumns(), kExportRows));
    }

    void cancelAndFailureAreSaid()
    {
        auto made = button();
        made->setReport("Jenis Pembayaran", exportButtonColumns(), kExportRows);
        // An empty path stands for a dialog closed without a choice.
        m_answer.clear();
        entry(*made, "reportExportCsv")->trigger();
        QTRY_COMPARE(notice(*made), QStringLiteral("Export dibatalkan."));

        // A second button is a window of its own, so the cancel notice of the first cannot be
        // mistaken for its result.
        auto other = button();
        other->setReport("Jenis Pembayaran", exportButtonColumns(), kExportRows);
        // The folder does not exist, so the file cannot be created there.
        m_answer = m_dir.filePath("tidak-ada/pembayaran.csv");
        entry(*other, "reportExportCsv")->trigger();
        QTRY_VERIFY(notice(*other).startsWith(QStringLiteral("Gagal export: ")));
        QVERIFY(!QFile::exists(m_answer));
    }

    void pdfIsBuiltThenSaved()
    {
        auto made = button();
        made->setReport("Jenis Pembayaran", exportButtonColumns(), kExportRows);
        m_answer = m_dir.filePath("pembayaran.pdf");
        const ExportUmask umask;
        entry(*made, "reportExportPdf")->trigger();
        QTRY_COMPARE(notice(*made), QStringLiteral("Laporan berhasil di-export."));
        QCOMPARE(exportedMode(m_answer), QStringLiteral("600"));
        QCOMPARE(m_askedFilter, QStringLiteral("PDF (*.pdf)"));
        QFile file(m_answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes; the rest of the content is not checked.
        QVERIFY(file.read(5) == "%PDF-");
    }
};

QIV_TEST_CLASS(TestReportExportButton)
#include "tst_report_export_button.moc"
