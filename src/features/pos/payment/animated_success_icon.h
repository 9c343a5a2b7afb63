#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The green check of a finished payment: two rings grow and fade behind a
// badge that springs into place, once, over 900 ms.
class AnimatedSuccessIcon : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 900;

    explicit AnimatedSuccessIcon(QWidget *parent = nullptr);

    // 0 at the start of the run, 1 at its end.
    qreal progress() const { return m_progress; }
    QSize sizeHint() const override { return { 100, 100 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_run;
    qreal m_progress = 0;
};
