/*
 * Serves a fixed set of result rows to a view as a read-only table. A cell's text is not stored:
 * data() turns the row into a map and passes it to the column's function each time a view asks.
 * Rows and columns are set once in the constructor, so the model has no change signals to send.
 */
#include "features/reports/report_data_source.h"

ReportDataSource::ReportDataSource(QVariantList rows, QList<ReportColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)), m_columns(std::move(columns))
{ }

int ReportDataSource::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent reports zero rows; columnCount() follows the same
    // rule.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const ReportColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A column without a function shows an empty cell; calling an empty function would throw.
        return column.value ? column.value(m_rows.at(index.row()).toMap()) : QString();
    case Qt::TextAlignmentRole:
        // headerData() aligns by the same flag, which keeps a heading over its figures.
        return QVariant::fromValue(
            Qt::Alignment((column.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ReportDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get nothing from here, not even row numbers.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).label;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment((m_columns.at(section).numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags ReportDataSource::flags(const QModelIndex &index) const
{
    // Shown, never selected.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
