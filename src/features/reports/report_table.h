#pragma once

#include "services/reports/report_column.h"

#include <QList>
#include <QVariantList>
#include <QWidget>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class ReportDataSource;

// A report's rows as a table of pages (the row count, at least 1 and at most
// 10 rows a page) with its pager under it. At least 100 px a column; a wider
// table scrolls sideways.
class ReportTable : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinColumnWidth = 100;

    ReportTable(const QVariantList &rows, const QList<ReportColumn> &columns, QWidget *parent = nullptr);

    int page() const { return m_page; }
    int pageCount() const;
    int rowsPerPage() const;
    QTableView *view() const { return m_view; }
    ReportDataSource *source() const { return m_source; }

    void showPage(int page);

private:
    ReportDataSource *m_source = nullptr;
    QSortFilterProxyModel *m_pageRows = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    int m_rowCount = 0;
    int m_page = 0;
};
