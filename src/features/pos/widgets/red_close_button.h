#pragma once

#include <QPushButton>

#include <functional>

// The close control at the right end of the selling screen's dialog headers:
// a 36 × 36 red square with a white rounded cross. A tap runs the action the
// dialog gives it, normally closing that dialog without any change.
class RedCloseButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kSize = 36;

    explicit RedCloseButton(std::function<void()> action, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_action;
};
