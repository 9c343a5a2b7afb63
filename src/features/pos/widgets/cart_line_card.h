#pragma once

#include "models/order_item.h"

#include <QWidget>

class QLabel;
class QPushButton;

// One line of the cart: name, options, notes and commission employee, the
// amount, the quantity steps and the unit price. A package child leaves the
// amount and unit price to its package header. The card can be dragged
// from its right edge to the left; past a third of its width the release
// asks for the line's removal, otherwise it springs back. It changes
// nothing itself: the cart decides and rebuilds from the order.
class CartLineCard : public QWidget
{
    Q_OBJECT

public:
    CartLineCard(const OrderItem &item, bool packageChild, QWidget *parent = nullptr);

    const OrderItem &item() const { return m_item; }
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }
    QString nameText() const;
    QString detailText() const;
    QString amountText() const;
    QString quantityText() const;
    QString unitPriceText() const;
    // How far the card is dragged to the left, in pixels.
    int swipeOffset() const { return m_offset; }

Q_SIGNALS:
    void increaseRequested(const OrderItem &item);
    void decreaseRequested(const OrderItem &item);
    void tapped(const OrderItem &item);
    void swipeRemoveRequested(const OrderItem &item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContent();

    OrderItem m_item;
    QWidget *m_content = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_quantity = nullptr;
    QLabel *m_unitPrice = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    int m_pressX = -1;
    int m_offset = 0;
    bool m_dragged = false;
};
