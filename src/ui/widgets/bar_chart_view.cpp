/*
 * Draws the chart from the stored model and answers which bar lies under a point. The geometry is
 * worked out on demand from the widget's size and the model, starting at plotArea(), so a resize
 * or a new model leaves no stale positions. Painting, hit testing and tooltips share barRect(),
 * which keeps what is drawn and what reacts to the pointer in step.
 */
#include "ui/widgets/bar_chart_view.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

// A scale of 0 (no sale at all in the shown hours) still gets a height, so
// the empty bars and one grid line stand where the axis is.
double drawnTop(double top)
{
    // Also keeps yFor() from dividing by zero.
    return top > 0 ? top : 1;
}

// A week of many millions would draw a grid line every few pixels: the step
// then doubles until the lines stand apart.
constexpr int kMaxGridLines = 40;

} // namespace

BarChartView::BarChartView(int barWidth, int height, QWidget *parent) : QWidget(parent), m_barWidth(barWidth)
{
    setFixedHeight(height);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void BarChartView::setModel(DashboardScreenRules::ChartModel model)
{
    m_model = std::move(model);
    update();
}

QRectF BarChartView::plotArea() const
{
    // At 400 by 200 pixels the plot starts at x 50, y 6 and is 350 wide and 172 high, so its
    // bottom is at 178. The clamps keep a widget smaller than its margins from getting a negative
    // size.
    return QRectF(kLeftReserved, 6, std::max(0, width() - kLeftReserved), std::max(0, height() - kBottomReserved - 6));
}

double BarChartView::yFor(double value) const
{
    const QRectF plot = plotArea();
    // Screen y grows downwards, so values are subtracted from the bottom: with a scale of 200, a
    // plot 172 high and its bottom at 178, the value 50 gives 178 - 43 = 135.
    return plot.bottom() - plot.height() * (value / drawnTop(m_model.top));
}

QRectF BarChartView::barRect(int index) const
{
    const QRectF plot = plotArea();
    const int count = int(m_model.bars.size());
    if (index < 0 || index >= count || count == 0)
        return {};
    // Equal space around each bar.
    const double slot = plot.width() / count;
    // With 7 bars in a plot 350 wide, a slot is 50; a bar 14 wide has 18 free on each side, so bar
    // 0 starts at 68 and bar 1 at 118.
    const double x = plot.left() + slot * index + (slot - m_barWidth) / 2;
    // A negative value gets a bar of no height, and one above the scale is cut at the plot's top.
    const double top = std::max(plot.top(), yFor(std::max(0.0, m_model.bars[index].value)));
    return QRectF(x, top, m_barWidth, plot.bottom() - top);
}

// The full plot height counts, not just the filled part, so a tiny or zero bar can still be hit.
// Two extra pixels on each side widen the target: a bar from 68 to 82 answers from 66 to 84.
int BarChartView::barAt(const QPointF &point) const
{
    const QRectF plot = plotArea();
    for (int i = 0; i < m_model.bars.size(); ++i) {
        const QRectF bar = barRect(i);
        if (point.x() >= bar.left() - 2 && point.x() <= bar.right() + 2 && point.y() >= plot.top()
            && point.y() <= plot.bottom())
            return i;
    }
    return -1;
}

void BarChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotArea();
    const double top = drawnTop(m_model.top);

    // Small enough that "Rp 263rb" fits the 50 px kept for the labels.
    QFont small = QivTheme::textFont(7, QFont::Normal);
    painter.setFont(small);
    // A step of zero would never advance the loop below, so such a model gets no grid.
    if (m_model.gridStep > 0) {
        double step = m_model.gridStep;
        // A scale of 1000 with step 10 would need 100 intervals; the step doubles to 20 (50
        // intervals), then 40 (25), and stops.
        while (top / step > kMaxGridLines)
            step *= 2;
        QPen grid(QivTheme::border(), 1, Qt::CustomDashLine);
        grid.setDashPattern({ 5, 5 });
        // The small tolerance keeps the top line when repeated addition overshoots slightly, as
        // 0.1 added three times exceeds 0.3.
        for (double value = 0; value <= top + 1e-9; value += step) {
            // The half pixel centres the one-pixel line on a pixel row; on a whole coordinate
            // antialiasing would smear it over two.
            const double y = std::round(yFor(value)) + 0.5;
            // Set again for each line because the label below switches the pen to the text colour.
            painter.setPen(grid);
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(QivTheme::textSecondary());
            painter.drawText(QRectF(0, y - 8, kLeftReserved - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                CurrencyFormatter::formatCompact(value));
        }
    }

    for (int i = 0; i < m_model.bars.size(); ++i) {
        const DashboardScreenRules::Bar &bar = m_model.bars[i];
        const QRectF rect = barRect(i);
        if (rect.height() > 0.5) {
            QLinearGradient fill(rect.bottomLeft(), rect.topLeft());
            fill.setColorAt(0, bar.highlighted ? highlightBottom() : barBottom());
            fill.setColorAt(1, bar.highlighted ? highlightTop() : barTop());
            // Limited by the bar's own size so the corners never cross: a bar 14 wide and 3 high
            // gets a radius of 3, not 4.
            const double radius = std::min(4.0, std::min(rect.width() / 2, rect.height()));
            QPainterPath path;
            path.moveTo(rect.bottomLeft());
            path.lineTo(rect.left(), rect.top() + radius);
            path.quadTo(rect.topLeft(), QPointF(rect.left() + radius, rect.top()));
            path.lineTo(rect.right() - radius, rect.top());
            path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + radius));
            path.lineTo(rect.bottomRight());
            path.closeSubpath();
            painter.fillPath(path, fill);
        }
        painter.setPen(QivTheme::textSecondary());
        const double slot = plot.width() / std::max<qsizetype>(1, m_model.bars.size());
        // The label is centred in the whole slot rather than under the bar's width, and is drawn
        // even when the bar is too low to paint.
        painter.drawText(QRectF(plot.left() + slot * i, plot.bottom() + 4, slot, kBottomReserved - 4),
            Qt::AlignHCenter | Qt::AlignTop, bar.label);
    }
}

bool BarChartView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = barAt(help->pos());
        // The rectangle passed along makes Qt hide the tip once the pointer leaves the bar.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_model.bars[index].tooltip, this, barRect(index).toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
