#include "features/reports/reports_menu_screen.h"

#include "features/reports/report_summary_screen.h"

#include <QVBoxLayout>

ReportsMenuScreen::ReportsMenuScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("ReportsMenuScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ReportSummaryScreen::Collaborators summary;
    summary.summary = m_with.summary;
    layout->addWidget(new ReportSummaryScreen(std::move(summary), this));
}
