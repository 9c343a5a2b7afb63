#pragma once

#include <QColor>
#include <QPixmap>

// The dashboard's pictograms, drawn in outline on the shared 24-unit grid.
namespace DashboardIcons {

enum class Shape {
    Trend,
    Receipt,
    Banknotes,
    Table,
    Analytics,
    Cancel,
    ArrowUp,
    PieChart,
    Clock,
    Restaurant,
    TakeOut,
    Rider,
    Calendar,
    DateRange,
    Printer,
    Close,
};

QPixmap pixmap(Shape shape, const QColor &color, int size);

} // namespace DashboardIcons
