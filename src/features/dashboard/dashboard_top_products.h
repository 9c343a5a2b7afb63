#pragma once

#include "services/shifts/dashboard_figures.h"

#include <QList>
#include <QWidget>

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
    QVBoxLayout *m_body = nullptr;
};
