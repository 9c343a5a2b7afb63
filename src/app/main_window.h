#pragma once

#include <QMainWindow>

// The till's single top-level window; screens are swapped inside it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
