#pragma once

#include "models/order.h"
#include "orders/split_product_choice.h"
#include "ui/widgets/qiv_modal_barrier.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

// "Pilih Produk untuk Dipisah": the lines of the order, each with a tick for
// the whole line and, above one unit, a stepper. Accepted by its button with
// a choice that leaves something on the order; the choice starts empty.
class SplitProductSheet : public QivModalBarrier
{
    Q_OBJECT

public:
    SplitProductSheet(QWidget *context, Order order);

    const Order &order() const { return m_order; }
    const SplitProductChoice &choice() const { return m_choice; }
    void setTicked(const QString &lineId, bool ticked);
    void increment(const QString &lineId);
    void decrement(const QString &lineId);
    // "Proses Split Produk (n)".
    void process();

private:
    const OrderItem *lineOf(const QString &lineId) const;
    QWidget *buildRow(const OrderItem &line);
    void redraw();

    Order m_order;
    SplitProductChoice m_choice;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_process = nullptr;
};
