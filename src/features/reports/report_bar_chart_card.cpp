#include "features/reports/report_bar_chart_card.h"

#include "features/reports/report_chart_card_frame.h"
#include "features/reports/report_chart_fade.h"
#include "services/reports/report_view_rules.h"
#include "ui/widgets/qiv_theme.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsLayout>
#include <QLabel>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace {

constexpr int kBarFadeMs = 300;

// The category axis refuses a label it already has (the same DD/MM of two
// years); an invisible mark keeps each one apart.
QString barUniqueLabel(QCategoryAxis &axis, QString label)
{
    while (axis.categoriesLabels().contains(label))
        label += QChar(0x200B);
    return label;
}

} // namespace

ReportBarChartCard::ReportBarChartCard(
    const QString &title, QList<ReportChartEntry> entries, QWidget *parent, Build build)
    : QWidget(parent), m_entries(std::move(entries))
{
    QVBoxLayout *column = ReportChartCardFrame::build(this, QStringLiteral("reportBarChartCard"), title, 10);
    if (m_entries.isEmpty()) {
        ReportChartCardFrame::addEmpty(column, kChartHeight);
        return;
    }
    if (build == Build::Now) {
        buildChart(this, Fade::Own);
        return;
    }
    auto *room = new QWidget(this);
    room->setFixedHeight(kChartHeight);
    column->addWidget(room);
    QTimer::singleShot(0, this, [this, room] { buildChartInstead(room); });
}

void ReportBarChartCard::buildChartInstead(QWidget *room)
{
    // The room is the card's last item and as high as the chart: nothing under
    // the card moves. Shown at once, or the card would stand a turn without either.
    layout()->removeWidget(room);
    room->hide();
    room->deleteLater();
    buildChart(this, Fade::ByScreen)->show();
}

QWidget *ReportBarChartCard::buildChart(QWidget *area, Fade fade)
{
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setAnimationOptions(QChart::NoAnimation);

    auto *bars = new QBarSet(QString());
    for (const ReportChartEntry &entry : std::as_const(m_entries))
        bars->append(entry.value);
    bars->setColor(QivTheme::primary());
    bars->setBorderColor(QivTheme::primary());
    bars->setPen(Qt::NoPen);
    m_series = new QBarSeries;
    m_series->append(bars);
    m_chart->addSeries(m_series);

    const int count = int(m_entries.size());
    auto *across = new QCategoryAxis;
    across->setRange(-0.5, count - 0.5);
    across->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    across->setGridLineVisible(false);
    across->setLineVisible(false);
    across->setLabelsFont(QivTheme::textFont(9, QFont::Normal));
    across->setLabelsColor(QivTheme::textSecondary());
    for (int i = 0; i < count; ++i) {
        if (ReportViewRules::barLabelShown(i, count))
            across->append(barUniqueLabel(*across, m_entries.at(i).label), i);
    }
    auto *up = new QValueAxis;
    up->setRange(0, ReportViewRules::barAxisMax(m_entries));
    // Lines at every quarter of the axis.
    up->setTickCount(5);
    up->setLabelsVisible(false);
    up->setLineVisible(false);
    up->setGridLineColor(QivTheme::border());
    m_chart->addAxis(across, Qt::AlignBottom);
    m_chart->addAxis(up, Qt::AlignLeft);
    m_series->attachAxis(across);
    m_series->attachAxis(up);

    auto *view = new QChartView(m_chart, area);
    view->setObjectName(QStringLiteral("reportBarChart"));
    // Bars and grid lines are upright rectangles and level lines, which
    // smoothing only blurs; smoothed, a year's 365 bars cost most of each
    // frame of the fade-ins.
    view->setRenderHint(QPainter::Antialiasing, false);
    view->setFixedHeight(kChartHeight);
    view->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(view, QivTheme::Role::Clear);
    area->layout()->addWidget(view);

    connect(m_chart, &QChart::plotAreaChanged, this, [this] { fitBars(); });
    connect(m_series, &QBarSeries::hovered, this, [this](bool inside, int index) {
        if (inside)
            showValue(index);
        else
            QToolTip::hideText();
    });
    connect(m_series, &QBarSeries::clicked, this, [this](int index) { showValue(index); });

    if (fade == Fade::Own)
        ReportChartFade::start(m_chart, kBarFadeMs);
    return view;
}

void ReportBarChartCard::fitBars()
{
    // Qt sizes bars as a share of their slot; the slot's pixels change with the card.
    const qreal slot = m_chart->plotArea().width() / std::max<qsizetype>(1, m_entries.size());
    if (slot <= 0)
        return;
    m_series->setBarWidth(std::min(1.0, ReportViewRules::barWidth(int(m_entries.size())) / slot));
}

void ReportBarChartCard::showValue(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const ReportChartEntry &entry = m_entries.at(index);
    QToolTip::showText(
        QCursor::pos(), entry.label + QLatin1Char('\n') + QString::number(std::llround(entry.value)), this);
}
