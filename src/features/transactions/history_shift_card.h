#pragma once

#include "services/transactions/history_list.h"

#include <QFrame>
#include <QSet>

class HistoryTableModel;
class QTableView;
class QToolButton;

// One shift's card: a title that folds the card, and the table of its
// sales at its full height (the page scrolls, not the table).
class HistoryShiftCard : public QFrame
{
    Q_OBJECT

public:
    HistoryShiftCard(const QList<Transaction> &sales, const HistoryList::ShiftGroup &shift,
        const QSet<QString> &expanded, QWidget *parent = nullptr);

    void setExpanded(const QSet<QString> &expanded);
    QTableView *table() const { return m_table; }

Q_SIGNALS:
    void detailRequested(int sale);
    void printRequested(int sale);
    void toggleRequested(const QString &orderId);

private:
    void fitHeight();

    QToolButton *m_title = nullptr;
    QTableView *m_table = nullptr;
    HistoryTableModel *m_model = nullptr;
};
