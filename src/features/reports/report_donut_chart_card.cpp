/*
 * Builds a titled card holding a ring chart and its legend, or an empty notice when the entries
 * cannot be drawn. Each entry becomes one slice, and slice and legend row take their colour from
 * the entry's position in the list, which is what ties the two together. Everything is built once
 * in the constructor, and the fade starts last, when the chart already sits in its view.
 */
#include "features/reports/report_donut_chart_card.h"

#include "features/reports/report_chart_card_frame.h"
#include "features/reports/report_chart_fade.h"
#include "services/reports/report_view_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/report_colours.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace {

constexpr int kDonutFadeMs = 300;
constexpr int kLegendSquare = 9;

QWidget *donutLegendRow(const QString &label, const QColor &colour, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("reportDonutLegendRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *square = new QLabel(row);
    square->setFixedSize(kLegendSquare, kLegendSquare);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(QivTheme::hex(colour)));
    line->addWidget(square);
    auto *text = new QLabel(row);
    text->setObjectName(QStringLiteral("reportDonutLegendLabel"));
    QivTheme::setRole(text, QivTheme::Role::Strong, QivTheme::FontSize::Sm);
    // A minimum of one pixel lets the layout squeeze the label below the width of its text.
    text->setMinimumWidth(1);
    // Names wider than 220 px end in an ellipsis, and the tooltip keeps the full name.
    text->setText(text->fontMetrics().elidedText(label, Qt::ElideRight, 220));
    text->setToolTip(label);
    line->addWidget(text, 1);
    return row;
}

} // namespace

ReportDonutChartCard::ReportDonutChartCard(
    const QString &title, const QList<ReportChartEntry> &entries, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = ReportChartCardFrame::build(this, QStringLiteral("reportDonutChartCard"), title, 12);
    // The frame and title already exist here, so a card without data keeps its heading.
    if (!ReportViewRules::donutDrawable(entries)) {
        ReportChartCardFrame::addEmpty(column, kEmptyHeight);
        return;
    }

    // The total is needed before the slices are made, because each caption is worked out from its
    // value and this sum.
    double sum = 0;
    for (const ReportChartEntry &entry : entries)
        sum += entry.value;
    auto *ring = new QPieSeries;
    // Qt measures the pie against the plot's smaller side: 2 x (34 + 30) of 130.
    ring->setPieSize(2.0 * (kHoleRadius + kRingWidth) / kDonutSize);
    // The hole is 68 of 130, about 0.52, and the ring 128 of 130, about 0.98; the radii of 34 and
    // 64 px leave a band of 30 px.
    ring->setHoleSize(2.0 * kHoleRadius / kDonutSize);
    for (int i = 0; i < entries.size(); ++i) {
        const ReportChartEntry &entry = entries.at(i);
        // A negative value becomes an empty slice, as a pie has no negative share.
        QPieSlice *slice = ring->append(entry.label, std::max(0.0, entry.value));
        slice->setBrush(ReportColours::chartColour(i));
        // White borders leave the gaps between the sections.
        slice->setBorderColor(QivTheme::surface());
        slice->setBorderWidth(2);
        const QString caption = ReportViewRules::donutCaption(entry.value, sum);
        slice->setLabel(caption);
        // An empty caption means the slice goes unlabelled.
        slice->setLabelVisible(!caption.isEmpty());
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        slice->setLabelColor(QivTheme::onPrimary());
        slice->setLabelFont(QivTheme::textFont(7.5, QFont::Bold));
    }
    auto *chart = new QChart;
    // The chart takes ownership of the ring, which was made without a parent.
    chart->addSeries(ring);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    // The chart's layout has margins of its own besides those set above. Both must be zero, or the
    // plot shrinks and the ring's size no longer comes out in the pixels worked out above.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Qt's own slice animation would change the chart during the fade, and the effect would have
    // to draw it again.
    chart->setAnimationOptions(QChart::NoAnimation);

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // The view takes ownership of the chart.
    auto *view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("reportDonutChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedSize(kDonutSize, kDonutSize);
    view->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(view, QivTheme::Role::Clear);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(view, 0, Qt::AlignVCenter);

    auto *legend = new QVBoxLayout;
    legend->setSpacing(6);
    // Stretches above and below centre the rows beside the ring.
    legend->addStretch(1);
    // The legend stops at its row limit while the ring shows every entry: with a limit of six,
    // eight entries give eight sections and six names.
    for (int i = 0; i < std::min<qsizetype>(entries.size(), ReportViewRules::kDonutLegendRows); ++i)
        legend->addWidget(donutLegendRow(entries.at(i).label, ReportColours::chartColour(i), this));
    legend->addStretch(1);
    row->addLayout(legend, 1);
    column->addLayout(row);

    ReportChartFade::start(chart, kDonutFadeMs);
}
