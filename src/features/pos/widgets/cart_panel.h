#pragma once

#include "models/order.h"

#include <QList>
#include <QWidget>

#include <optional>

class BillBreakdown;
class CartLineCard;
class OrderActionBar;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The cart of the selling screen: the void-approval notice, the order's
// name, its lines with batch separators and package headers, and below
// them the bill breakdown and (narrow only) the summary with hold and pay. Narrow, it is a card with the order actions
// in two header rows; wide, it is flat and the actions sit in the page header. It keeps no state: the screen feeds it
// the open order on every change and decides what the signals do.
class CartPanel : public QWidget
{
    Q_OBJECT

public:
    CartPanel(bool wide, QWidget *parent = nullptr);

    struct View
    {
        int heldToday = 0;
        bool breakdownExpanded = true;
        bool waiter = false;
        // The window is lower than 500 px.
        bool compactHeight = false;
    };

    bool isWide() const { return m_wide; }
    void setOrder(const std::optional<Order> &order, const View &view);

    BillBreakdown *breakdown() const { return m_breakdown; }
    // Narrow only; null in the wide cart.
    OrderActionBar *summary() const { return m_summary; }
    QList<CartLineCard *> lineCards() const;
    // Texts of the batch separators and package headers, top to bottom.
    QStringList batchSeparatorTexts() const;
    QStringList packageHeaderTexts() const;
    bool showsEmptyHint() const;
    bool showsVoidNotice() const;
    QString nameStripText() const;
    QString orderTypeText() const;
    QString heldBadgeText() const;
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *promoButton() const { return m_promo; }
    QPushButton *orderTypeButton() const { return m_orderType; }
    QPushButton *heldOrdersButton() const { return m_held; }

Q_SIGNALS:
    void clearRequested();
    void heldOrdersRequested();
    void promoMenuRequested(QWidget *anchor);
    void orderTypeMenuRequested(QWidget *anchor);
    void lineIncreaseRequested(const OrderItem &item);
    void lineDecreaseRequested(const OrderItem &item);
    void lineTapped(const OrderItem &item);
    void lineSwipeRemoveRequested(const OrderItem &item);
    void breakdownToggleRequested();
    void holdRequested();
    void payRequested();

private:
    void buildHeaderRows(QVBoxLayout *column);
    void rebuildLines(const Order &order);

    bool m_wide = false;
    QWidget *m_card = nullptr;
    QWidget *m_headerRows = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_held = nullptr;
    QLabel *m_heldBadge = nullptr;
    QPushButton *m_promo = nullptr;
    QPushButton *m_orderType = nullptr;
    QLabel *m_voidNotice = nullptr;
    QLabel *m_nameStrip = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    BillBreakdown *m_breakdown = nullptr;
    OrderActionBar *m_summary = nullptr;
};
