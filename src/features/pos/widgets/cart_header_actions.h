#pragma once

#include "models/order.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The order actions in the page header: promo and clear squares, the
// order-type bar and "Daftar Order" with today's held count. Compact (a
// window narrower than 640 px) drops the two labels; a window lower than
// 500 px makes them 52 px high instead of 68.
class CartHeaderActions : public QWidget
{
    Q_OBJECT

public:
    explicit CartHeaderActions(QWidget *parent = nullptr);

    void setOrder(const std::optional<Order> &order, int heldToday, bool compact, bool lowHeight);
    bool isCompact() const { return m_compact; }
    QString orderTypeText() const;
    QString heldCountText() const;
    QPushButton *promoButton() const { return m_promo; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *orderTypeButton() const { return m_orderType; }
    QPushButton *heldOrdersButton() const { return m_held; }

Q_SIGNALS:
    void promoMenuRequested(QWidget *anchor);
    void clearRequested();
    void orderTypeMenuRequested(QWidget *anchor);
    void heldOrdersRequested();

private:
    bool m_compact = false;
    QPushButton *m_promo = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_orderType = nullptr;
    QLabel *m_orderTypeLabel = nullptr;
    QPushButton *m_held = nullptr;
    QLabel *m_heldLabel = nullptr;
    QLabel *m_heldCount = nullptr;
};
