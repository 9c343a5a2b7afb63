#pragma once

#include "features/pos/widgets/cart_panel.h"

#include <QWidget>

#include <optional>

class QLabel;

// The cart as a page of its own, shown in place of the catalogue at 700 px
// and below: a bar with the way back, the title and the item count, above a
// narrow cart. Like the cart it keeps no state; the screen feeds it the open
// order and wires the cart's signals itself.
class CartPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarHeight = 48;

    explicit CartPage(QWidget *parent = nullptr);

    CartPanel *panel() const { return m_panel; }
    void setOrder(const std::optional<Order> &order, const CartPanel::View &view);

Q_SIGNALS:
    void backRequested();

private:
    CartPanel *m_panel = nullptr;
    QLabel *m_pill = nullptr;
};
