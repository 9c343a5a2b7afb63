#pragma once

#include "services/shifts/dashboard_figures.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// "Produk Terlaris": today's five best sellers with their rank badge, units
// and revenue.
class DashboardTopProducts : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardTopProducts(QWidget *parent = nullptr);

    void setProducts(const QList<DashboardTopProduct> &products);

private:
    // A rank's row stays from one load to the next and takes the new texts.
    struct Row
    {
        QWidget *widget = nullptr;
        QLabel *emoji = nullptr;
        QLabel *name = nullptr;
        QLabel *sold = nullptr;
        QLabel *revenue = nullptr;
    };

    static Row makeRow(int rank);

    QVBoxLayout *m_body = nullptr;
    QLabel *m_empty = nullptr;
    QList<Row> m_rows;
};
