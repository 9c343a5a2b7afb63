/*
 * Draws a check badge over two expanding rings, all derived from one animated number. The
 * constructor starts a run from 0 to 1; each step stores the value and asks for a repaint, and
 * paintEvent works out every size and opacity from it.
 */
#include "features/pos/payment/animated_success_icon.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kSuccessGreen = QivTheme::success();

// The share of the run within [from, to], eased.
qreal successPhase(qreal progress, qreal from, qreal to, const QEasingCurve &curve)
{
    // The clamp holds a phase at 0 before its window and at 1 after it: in the window 0.2 to 1.0,
    // a progress of 0.6 gives 0.5 before easing. The two ends must differ, as their distance is
    // the divisor.
    const qreal local = std::clamp((progress - from) / (to - from), 0.0, 1.0);
    return curve.valueForProgress(local);
}

} // namespace

AnimatedSuccessIcon::AnimatedSuccessIcon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("successIcon"));
    setFixedSize(100, 100);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_run.setStartValue(0.0);
    m_run.setEndValue(1.0);
    m_run.setDuration(kDurationMs);
    connect(&m_run, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    m_run.start();
}

void AnimatedSuccessIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    const QEasingCurve easeOut(QEasingCurve::OutCubic);

    const qreal inner = successPhase(m_progress, 0.0, 0.7, easeOut);
    const qreal outer = successPhase(m_progress, 0.15, 0.85, easeOut);
    const auto ring = [&](qreal share, qreal maxScale, qreal startOpacity) {
        if (share <= 0 || share >= 1)
            return;
        QColor colour = kSuccessGreen;
        colour.setAlphaF(startOpacity * (1 - share));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Halfway, the outer ring has radius 50 * 1.4 * 0.5 = 35 and opacity 0.04.
        const qreal radius = 50 * maxScale * share;
        painter.drawEllipse(centre, radius, radius);
    };
    ring(outer, 1.4, 0.08);
    ring(inner, 1.2, 0.15);

    QEasingCurve spring(QEasingCurve::OutElastic);
    spring.setAmplitude(1.0);
    spring.setPeriod(0.45);
    const qreal badge = successPhase(m_progress, 0.2, 1.0, spring);
    // Until progress passes 0.2, which is 180 ms into the run, only the rings can show.
    if (badge <= 0)
        return;
    // Moving the origin before scaling makes the badge grow about its centre.
    painter.translate(centre);
    painter.scale(badge, badge);
    painter.setPen(Qt::NoPen);
    QColor fill = kSuccessGreen;
    fill.setAlphaF(0.12);
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(0, 0), 38, 38);
    const QPixmap check = QivIcons::pixmap(QivIcons::Shape::CheckCircleFilled, kSuccessGreen, 44);
    painter.drawPixmap(QPointF(-22, -22), check);
}
