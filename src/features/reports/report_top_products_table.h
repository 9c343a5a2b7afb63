#pragma once

#include "services/reports/device_sales_report.h"

#include <QFrame>

// The best sellers of the device report, shared by its two tabs: rank,
// product, quantity and revenue (3 : 1 : 2 after the rank), ranks 1 to 3 in
// red; a card saying so when there are none.
class ReportTopProductsTable : public QFrame
{
    Q_OBJECT

public:
    explicit ReportTopProductsTable(const QList<DeviceSalesReport::ProductRow> &rows, QWidget *parent = nullptr);
};
