#pragma once

#include "services/reports/report_column.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

// Saves the rows of the report on screen as a PDF or CSV file where the user
// chooses, and says how it went in a floating notice.
class ReportExport
{
public:
    // The save dialog: the chosen path, or an empty text when cancelled.
    // Tests answer it; the till opens the platform's dialog.
    using SaveDialog = std::function<QString(
        QWidget *parent, const QString &caption, const QString &suggestedPath, const QString &filter)>;

    static QString openSaveDialog(
        QWidget *parent, const QString &caption, const QString &suggestedPath, const QString &filter);

    // "Laporan berhasil di-export." when saved, "Export dibatalkan." when
    // the dialog is cancelled, a red "Gagal export: " and the reason when any
    // step fails; a failed write leaves no partial file. The PDF is drawn
    // off the UI thread behind the loading card.
    static QCoro::Task<void> exportReportFile(QWidget *context, bool pdf, QList<ReportColumn> columns,
        QVariantList rows, QString title, SaveDialog dialog = {});
};
