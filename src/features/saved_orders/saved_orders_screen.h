#pragma once

#include <QWidget>

#include <functional>

// The held-orders page. It stands in its place on the navigator with its
// title and a way back, so the selling screen's hand-over runs end to end;
// the list itself comes with the held-orders screen.
class SavedOrdersScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SavedOrdersScreen(std::function<void()> onClose, QWidget *parent = nullptr);

private:
    std::function<void()> m_close;
};
