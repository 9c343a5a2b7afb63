#pragma once

#include <QTimer>
#include <QWidget>

// An invisible square that answers only a long press (held for 600 ms).
class LongPressTarget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHoldMs = 600;

    explicit LongPressTarget(int side, QWidget *parent = nullptr);

Q_SIGNALS:
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QTimer m_hold;
};
