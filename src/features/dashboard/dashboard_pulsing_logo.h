#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

// The application's logo at 72 x 72, pulsing while the dashboard loads: t
// runs from 0 to 1 and back every 1200 ms, opacity 0.6 + 0.4 t, scale
// 0.85 + 0.15 t. The pulse runs only while the logo is shown.
class DashboardPulsingLogo : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardPulsingLogo(QWidget *parent = nullptr);

    double pulse() const { return m_t; }
    bool isPulsing() const { return m_animation.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPixmap m_image;
    QVariantAnimation m_animation;
    double m_t = 0;
};
