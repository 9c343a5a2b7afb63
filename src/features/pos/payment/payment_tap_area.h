#pragma once

#include <QFrame>

// A band that reacts to a tap anywhere on it, labels included.
class PaymentTapArea : public QFrame
{
    Q_OBJECT
public:
    explicit PaymentTapArea(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
