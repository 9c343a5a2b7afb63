#pragma once

#include <QWidget>

#include <functional>

// Stands in the main shell for the selling page until that page is built.
// It draws its own header, so the shell shows none above it; the menu
// button of that header opens the shell's navigation drawer.
class PosScreen : public QWidget
{
    Q_OBJECT

public:
    PosScreen(bool embeddedInShell, std::function<void()> openDrawer, QWidget *parent = nullptr);

    void openDrawer() const;

private:
    std::function<void()> m_openDrawer;
};
