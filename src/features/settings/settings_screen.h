#pragma once

#include <QWidget>

// Stands in the main shell for the page of the same name until that page is built.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsScreen(QWidget *parent = nullptr);
};
