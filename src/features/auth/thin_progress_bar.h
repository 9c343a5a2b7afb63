#pragma once

#include <QWidget>

// The start-up screens' slim bar: rounded ends, primary colour on a faint
// track of the same colour.
class ThinProgressBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction)

public:
    explicit ThinProgressBar(QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    // Clamped to 0..1.
    void setFraction(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0.0;
};
