#pragma once

#include "services/transactions/history_list.h"

#include <QSet>
#include <QWidget>

class HistoryShiftCard;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

// The list area of the history page: a spinner while loading, else the
// totals strip (only for those allowed to see totals) above one card per
// shift, or the empty state with its "Refresh".
class HistoryListView : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryListView(QWidget *parent = nullptr);

    void showLoading();
    // `sales` is the loaded list the view's indexes point into.
    void showSales(
        const QList<Transaction> &sales, const HistoryList::View &view, const QSet<QString> &expanded, bool showTotals);
    // Split orders opened or closed; the cards keep their place.
    void setExpanded(const QSet<QString> &expanded);

Q_SIGNALS:
    void refreshRequested();
    void detailRequested(const Transaction &sale);
    void printRequested(const Transaction &sale);
    void toggleRequested(const QString &orderId);

private:
    // Builds the cards of `m_shifts` not yet built, at most a turn's worth,
    // and asks for another turn while some are left; `reshow` also gives the
    // cards already built their shift's current rows.
    void buildCards(bool reshow);
    HistoryShiftCard *makeCard(const HistoryList::ShiftGroup &shift);
    void fillSummary(const HistoryList::Summary &summary);
    QWidget *summaryItem(const QString &objectName, const QString &value, const QString &label);

    QStackedWidget *m_stack = nullptr;
    QWidget *m_summaryFrame = nullptr; // scrolls the strip sideways
    QWidget *m_summary = nullptr;
    QHBoxLayout *m_summaryRow = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QWidget *m_empty = nullptr;
    // The shown shifts in order, and the cards built so far, in the same order.
    QList<HistoryList::ShiftGroup> m_shifts;
    QList<HistoryShiftCard *> m_cards;
    QList<Transaction> m_sales;
    QSet<QString> m_expanded;
    int m_buildTurn = 0; // a queued turn of an older load or turn is dropped
};
