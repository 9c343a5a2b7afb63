#pragma once

#include <QWidget>

// Stands in the main shell for the page of the same name until that page is built.
class DashboardScreen : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardScreen(QWidget *parent = nullptr);
};
