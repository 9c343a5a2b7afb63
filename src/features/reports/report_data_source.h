#pragma once

#include "services/reports/report_column.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariantList>

// The rows of a report table: one row per result row, one cell per column,
// the text its column function makes. Numeric columns sit on the right.
class ReportDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    ReportDataSource(QVariantList rows, QList<ReportColumn> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVariantList m_rows;
    QList<ReportColumn> m_columns;
};
