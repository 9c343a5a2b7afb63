#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// A small turning arc that stands in for a button's icon or text while the
// button's work runs. It only turns while shown.
class BusySpinner : public QWidget
{
    Q_OBJECT

public:
    BusySpinner(int size, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_angle = 0;
    QVariantAnimation m_spin;
};
