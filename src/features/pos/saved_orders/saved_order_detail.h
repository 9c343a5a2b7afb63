#pragma once

#include "models/order.h"

#include <QWidget>

class QPushButton;
class QScrollArea;

// The nota of one held order: lock banner, "Detail Order" with the time it
// was held, its lines batch by batch and its total, then the fixed action
// bar (Void, Cetak, Kirim WA) and "+ Order" / "Proses Bayar". It holds no
// state: the screen builds it again whenever the order changes. Taps that
// would change a locked order only ask for the locked notice.
class SavedOrderDetail : public QWidget
{
    Q_OBJECT

public:
    SavedOrderDetail(const Order &order, double shownTotal, bool showPay, QWidget *parent = nullptr);

    const Order &order() const { return m_order; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // "Qty": one decimal with a fraction, else whole.
    static QString quantityText(double quantity);
    static QString lockedNoticeText(const Order &order);
    // The batch band's text of a line, e.g. "Pesanan #2  |  Sari  |  10:05".
    static QString batchHeaderText(const OrderItem &item);

Q_SIGNALS:
    void voidRequested();
    void printBillRequested();
    void reprintRequested();
    void chatRequested();
    void addOrderRequested();
    void payRequested();
    void lockedTapped();

private:
    QWidget *buildLines(QWidget *parent);
    QWidget *buildActionBar();

    Order m_order;
    bool m_locked = false;
    QScrollArea *m_scroll = nullptr;
};
