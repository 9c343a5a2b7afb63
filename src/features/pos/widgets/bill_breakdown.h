#pragma once

#include "models/order.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// "Rincian Tagihan" under the cart lines: the grand total in its header row
// and, while expanded, subtotal, discount, tax, service charge and total.
// The header row asks the screen to flip the expanded state, which the
// screen keeps so it survives rebuilds.
class BillBreakdown : public QWidget
{
    Q_OBJECT

public:
    explicit BillBreakdown(QWidget *parent = nullptr);

    void setOrder(const Order &order, bool expanded);
    // "label|value" per row, the header's total first.
    QStringList rowTexts() const;

Q_SIGNALS:
    void toggleRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_header = nullptr;
    QLabel *m_headerTotal = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};
