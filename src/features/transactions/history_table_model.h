#pragma once

#include "services/transactions/history_list.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

#include <functional>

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

    // Another load's rows for the same view. Returns whether any row reads
    // differently: rows that read as before stay (a sync event mostly
    // brings sales of one shift, and laying out every other card again is
    // what would stall the page), only the sales they point at move.
    bool show(const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders, const QSet<QString> &expanded);
    // The split orders shown open; returns whether rows were laid out again.
    bool setExpanded(const QSet<QString> &expanded);

    // Hands `visit` every text of `column` that could be its widest: each
    // row's, but of times and amounts (as wide as their count of digits)
    // only those of the most digits, so sizing a column formats and
    // measures few texts of thousands.
    void visitWidthTexts(int column, const std::function<void(const QString &)> &visit) const;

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
    static QList<Line> layOut(const QList<HistoryList::OrderRow> &orders, const QSet<QString> &expanded);
    // Every role of the two rows reads the same, but the sale's index.
    bool readsAs(const Line &line, const QList<Transaction> &sales, const QList<HistoryList::OrderRow> &orders,
        const QSet<QString> &expanded, const Line &mine) const;
    bool update(const QList<Transaction> &sales, QList<HistoryList::OrderRow> orders, const QSet<QString> &expanded);
    QString text(const Line &line, int column) const;
    double total(const Line &line) const;

    QList<Transaction> m_sales; // shared with the list, not copied
    QList<HistoryList::OrderRow> m_orders;
    QSet<QString> m_expanded;
    QList<Line> m_lines;
};
