#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The large centred confirmation after an order is held: a card that grows
// in with an elastic overshoot, starts leaving after one second and is gone
// at 1.4 s. It takes no input, so taps reach the screen beneath it.
class CenterSuccessOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 380;
    static constexpr int kLeaveAtMs = 1000;
    static constexpr int kLifetimeMs = 1400;
    static constexpr int kMaxWidth = 260;

    static CenterSuccessOverlay *show(QWidget *context, const QString &message);

    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CenterSuccessOverlay(QWidget *window, QString message);

    QString m_message;
    qreal m_scale = 0;
    qreal m_opacity = 0;
    QVariantAnimation m_animation;
};
