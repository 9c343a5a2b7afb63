/*
 * Turns report rows into PDF or CSV bytes, asks where to save them, writes the file and tells the
 * user the outcome. It runs as a coroutine that waits only for the PDF, while the CSV is built in
 * place. The bytes are ready before the dialog opens, so a failed build is reported without asking
 * for a path first. Each way out shows one notice, provided the starting window still exists.
 */
#include "features/reports/report_export.h"

#include "services/reports/report_csv.h"
#include "services/reports/report_export_file.h"
#include "services/reports/report_pdf.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

QString ReportExport::openSaveDialog(
    QWidget *parent, const QString &caption, const QString &suggestedPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

// Columns, rows and title are taken by value because the coroutine outlives the call and needs its
// own copies across the wait. The context pointer is read only before that wait.
QCoro::Task<void> ReportExport::exportReportFile(
    QWidget *context, bool pdf, QList<ReportColumn> columns, QVariantList rows, QString title, SaveDialog dialog)
{
    // The notice goes to the window the export started from, even when the
    // screen is gone by the time the file is written.
    QPointer<QWidget> window = context ? context->window() : nullptr;
    const auto notify = [&window](const QString &message, QivDialogType type) {
        if (window)
            QivSnackBar::show(window, message, type);
    };

    QByteArray bytes;
    if (pdf) {
        auto *loading = new QivLoadingDialog(window, QStringLiteral("Menyiapkan PDF..."));
        // The card can be destroyed during the wait, so it is reached through a guarded pointer
        // afterwards.
        QPointer<QivLoadingDialog> card = loading;
        const Result<QByteArray> built = co_await ReportPdf::buildPdfBytes(title, columns, rows);
        // Closing comes before the result is checked, so a failed build does not leave the card
        // standing.
        if (card)
            card->finish();
        if (!built) {
            notify(QStringLiteral("Gagal export: ") + built.errorMessage(), QivDialogType::error);
            co_return;
        }
        bytes = *built;
    } else {
        bytes = ReportCsv::buildCsvBytes(columns, rows);
    }

    // Serves both the suggested name and the check on the chosen one. For a PDF, "july" becomes
    // "july.pdf", "july.PDF" stays as it is, and "july.csv" becomes "july.csv.pdf".
    const QString extension = pdf ? QStringLiteral("pdf") : QStringLiteral("csv");
    const QString name = ReportExportFile::suggestedName(title, Clock::currentMSecsSinceEpoch(), extension);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filter = pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("CSV (*.csv)");
    // An empty function from the caller selects the platform's dialog.
    const SaveDialog ask = dialog ? dialog : SaveDialog(&ReportExport::openSaveDialog);
    QString path = ask(window, QStringLiteral("Simpan Laporan"), QDir(folder).filePath(name), filter);
    // Cancelling is a normal outcome, so the notice is information and not an error.
    if (path.isEmpty()) {
        notify(QStringLiteral("Export dibatalkan."), QivDialogType::info);
        co_return;
    }
    // A name typed without the extension still opens in the right program.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;
    if (Result<void> written = ReportExportFile::write(path, bytes); !written) {
        QIV_DEBUG("Report") << "Export failed:" << written.errorMessage();
        notify(QStringLiteral("Gagal export: ") + written.errorMessage(), QivDialogType::error);
        co_return;
    }
    notify(QStringLiteral("Laporan berhasil di-export."), QivDialogType::success);
}
