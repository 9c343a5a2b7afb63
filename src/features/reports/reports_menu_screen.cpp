#include "features/reports/reports_menu_screen.h"

#include <QLabel>
#include <QVBoxLayout>

ReportsMenuScreen::ReportsMenuScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportsMenuScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Laporan"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}
