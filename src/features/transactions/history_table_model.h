#pragma once

#include "services/transactions/history_list.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

// The rows of one shift's table: a plain row per single sale, a folded row
// per split payment, and that payment's parts under it while it is
// expanded. Texts are made when a row is painted, so a shift of thousands of
// sales costs nothing until it scrolls into view.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Time, Number, Type, Customer, Items, Cashier, Payment, Total, Status, Actions, ColumnCount };
    enum class Kind { Single, Split, Part };
    enum Role {
        KindRole = Qt::UserRole + 1,
        SaleRole, // index into the loaded sales (first part for a split row)
        OrderIdRole,
        SaleStatusRole,
        ExpandedRole,
    };

    HistoryTableModel(const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders,
        const QSet<QString> &expanded, QObject *parent = nullptr);

    // Another load's rows for the same view.
    void show(const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders, const QSet<QString> &expanded);
    // The split orders shown open; rows are laid out again.
    void setExpanded(const QSet<QString> &expanded);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Line
    {
        Kind kind;
        int order; // index into m_orders
        int sale; // index into m_sales
    };
    void layOut();
    QString text(const Line &line, int column) const;

    QList<Transaction> m_sales; // shared with the list, not copied
    QList<HistoryList::OrderRow> m_orders;
    QSet<QString> m_expanded;
    QList<Line> m_lines;
};
