#pragma once

#include <QWidget>

#include <functional>

// The way from the quick menu to the full product form.
class EditMenuPanel : public QWidget
{
    Q_OBJECT

public:
    explicit EditMenuPanel(std::function<void()> onEdit, QWidget *parent = nullptr);

Q_SIGNALS:
    // Pressed: the quick menu closes first, then the edit runs.
    void editRequested();
};
