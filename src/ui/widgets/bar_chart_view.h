#pragma once

#include "services/shifts/dashboard_screen_rules.h"

#include <QColor>
#include <QWidget>

// A bar chart drawn with QPainter: rounded tops, a bottom-to-top gradient per
// bar (another pair for the highlighted bar), dashed horizontal grid lines at
// the model's step, compact money labels on the left, the bars' labels below
// and the bar's tooltip under the pointer. Tests read what it draws from
// model().
class BarChartView : public QWidget
{
    Q_OBJECT

public:
    // Gradients from the bottom colour to the top one.
    static QColor barBottom() { return QColor::fromRgba(0xFF6D28D9); }
    static QColor barTop() { return QColor::fromRgba(0xFF9333EA); }
    static QColor highlightBottom() { return QColor::fromRgba(0xFFE53935); }
    static QColor highlightTop() { return QColor::fromRgba(0xFFEF5350); }

    static constexpr int kLeftReserved = 50;
    static constexpr int kBottomReserved = 22;

    BarChartView(int barWidth, int height, QWidget *parent = nullptr);

    void setModel(DashboardScreenRules::ChartModel model);
    const DashboardScreenRules::ChartModel &model() const { return m_model; }
    // The bar's rectangle in widget coordinates (its full slot height when 0).
    QRectF barRect(int index) const;
    // The bar under a point, -1 for none.
    int barAt(const QPointF &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF plotArea() const;
    double yFor(double value) const;

    DashboardScreenRules::ChartModel m_model;
    int m_barWidth = 14;
};
