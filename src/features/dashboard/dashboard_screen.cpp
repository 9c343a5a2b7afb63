#include "features/dashboard/dashboard_screen.h"

#include <QLabel>
#include <QVBoxLayout>

DashboardScreen::DashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Dashboard"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}
