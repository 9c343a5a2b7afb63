/*
 * Stacks a title row, a bar chart and an optional empty text in one card, naming the parts after
 * the panel's object name. The constructor fixes which parts exist, and setModel() later switches
 * between chart and empty text.
 */
#include "features/dashboard/dashboard_chart_panel.h"

#include "features/dashboard/dashboard_panel_parts.h"
#include "ui/widgets/bar_chart_view.h"

#include <QLabel>
#include <QVBoxLayout>

DashboardChartPanel::DashboardChartPanel(const QString &objectName, Look look, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *inner = nullptr;
    outer->addWidget(DashboardPanelParts::card(this, &inner));
    inner->setSpacing(0);
    // titleRow() reports the chip through m_chip, which is tested for null before each use.
    inner->addLayout(DashboardPanelParts::titleRow(look.icon, look.title, look.chip, &m_chip));
    if (m_chip)
        m_chip->setObjectName(objectName + QStringLiteral("Chip"));
    inner->addSpacing(look.gapBelowTitle);
    m_chart = new BarChartView(look.barWidth, 200, this);
    m_chart->setObjectName(objectName + QStringLiteral("Chart"));
    inner->addWidget(m_chart);
    if (!look.emptyText.isEmpty()) {
        m_empty = DashboardPanelParts::emptyText(look.emptyText, objectName + QStringLiteral("Empty"));
        inner->addWidget(m_empty);
        m_empty->hide();
    }
}

void DashboardChartPanel::setModel(DashboardScreenRules::ChartModel model, bool empty)
{
    // Without an empty text there is nothing to show in its place, so the chart stays visible even
    // when `empty` is true. The model is passed on in both cases.
    const bool showEmpty = empty && m_empty;
    m_chart->setModel(std::move(model));
    m_chart->setVisible(!showEmpty);
    if (m_chip)
        m_chip->setVisible(!showEmpty);
    if (m_empty)
        m_empty->setVisible(showEmpty);
}
