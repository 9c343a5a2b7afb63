#pragma once

#include "features/reports/report_export.h"
#include "services/reports/report_column.h"

#include <QList>
#include <QToolButton>
#include <QVariantList>

// "Export" of a report screen: a menu of "Export PDF" and "Export Excel
// (.csv)" over the rows the screen shows. Inactive while there are none.
class ReportExportButton : public QToolButton
{
    Q_OBJECT
public:
    struct Collaborators
    {
        // Empty: the platform's save dialog.
        ReportExport::SaveDialog saveDialog;
    };

    explicit ReportExportButton(QWidget *parent = nullptr);
    ReportExportButton(Collaborators collaborators, QWidget *parent = nullptr);

    // What an export writes; the button is enabled exactly when `rows` holds
    // something.
    void setReport(const QString &title, const QList<ReportColumn> &columns, const QVariantList &rows);

private:
    void exportAs(bool pdf);

    Collaborators m_collaborators;
    QString m_title;
    QList<ReportColumn> m_columns;
    QVariantList m_rows;
};
