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
    // The look of every card, set once on the widget holding them: a sheet
    // of each card's own was parsed and applied again for every card.
    static QString styleSheet();

    HistoryShiftCard(const QList<Transaction> &sales, const HistoryList::ShiftGroup &shift,
        const QSet<QString> &expanded, QWidget *parent = nullptr);

    // The same shift after another load: the card, its fold and its
    // table stay, only the rows change.
    void show(const QList<Transaction> &sales, const HistoryList::ShiftGroup &shift, const QSet<QString> &expanded);
    void setExpanded(const QSet<QString> &expanded);
    QTableView *table() const { return m_table; }
    const QString &key() const { return m_key; }

Q_SIGNALS:
    void detailRequested(int sale);
    void printRequested(int sale);
    void toggleRequested(const QString &orderId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitHeight();
    void fitColumns();

    QString m_key;
    QToolButton *m_title = nullptr;
    QTableView *m_table = nullptr;
    HistoryTableModel *m_model = nullptr;
    int m_chromeHeight = -1;
    bool m_measuredShown = false;
};
