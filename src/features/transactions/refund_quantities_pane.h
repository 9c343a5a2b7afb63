#pragma once

#include "models/transaction.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

// The refund dialog's upper half: one row per line sold above 0 with − and +
// around the units to refund (all of them at first), the refund total and how
// it goes back (cash out of the drawer, the rest by the sale's other methods).
class RefundQuantitiesPane : public QWidget
{
    Q_OBJECT

public:
    explicit RefundQuantitiesPane(const Transaction &sale, QWidget *parent = nullptr);

    const QList<TransactionItem> &lines() const { return m_lines; }
    const QList<double> &quantities() const { return m_quantities; }
    void setQuantity(int line, double quantity);
    void lower(int line);
    void raise(int line);

    double total() const;
    QList<TransactionItem> refundLines() const;
    bool hasRefundLines() const { return !refundLines().isEmpty(); }

Q_SIGNALS:
    void changed();

private:
    void redraw();

    Transaction m_sale;
    QList<TransactionItem> m_lines;
    QList<double> m_quantities;
    QList<QToolButton *> m_minus;
    QList<QToolButton *> m_plus;
    QList<QLabel *> m_counts;
    QLabel *m_total = nullptr;
    QLabel *m_paidBack = nullptr;
};
