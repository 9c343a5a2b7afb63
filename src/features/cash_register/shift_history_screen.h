#pragma once

#include <QWidget>

// Stands in the main shell for the page of the same name until that page is built.
class ShiftHistoryScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ShiftHistoryScreen(QWidget *parent = nullptr);
};
