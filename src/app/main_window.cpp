/*
 * Titles and sizes the still empty top-level window.
 */
#include "app/main_window.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QIV POS"));
    setMinimumSize(360, 480);
    // Starting size only; the minimum stays binding.
    resize(1280, 800);
}
