#include "features/reports/report_chart_fade.h"

#include <QChart>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

void ReportChartFade::start(QChart *chart, int durationMs)
{
    auto *effect = new QGraphicsOpacityEffect;
    effect->setOpacity(0.0);
    // The item takes the effect over and deletes it with itself.
    chart->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(durationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Queued: taking the effect off deletes it and the animation, which is
    // still sending this signal.
    QObject::connect(
        fade, &QPropertyAnimation::finished, chart,
        [chart, effect] {
            if (chart->graphicsEffect() == effect)
                chart->setGraphicsEffect(nullptr);
        },
        Qt::QueuedConnection);
    fade->start();
}
