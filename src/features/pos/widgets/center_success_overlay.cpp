/*
 * Paints a confirmation card over a whole window and removes itself again. show() makes the
 * overlay a child of the context's window, and the constructor starts the animation and the two
 * timers that steer the rest of its life. Each animation step updates m_scale and m_opacity, which
 * paintEvent reads, while the event filter keeps the overlay as large as the window.
 */
#include "features/pos/widgets/center_success_overlay.h"

#include "features/pos/widgets/pos_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

// The overlay deletes itself after kLifetimeMs, so the returned pointer must not be kept beyond
// that without a guard such as QPointer.
CenterSuccessOverlay *CenterSuccessOverlay::show(QWidget *context, const QString &message)
{
    auto *overlay = new CenterSuccessOverlay(context->window(), message);
    // Qualified because the static show() of this class hides the inherited one.
    overlay->QWidget::show();
    overlay->raise();
    return overlay;
}

CenterSuccessOverlay::CenterSuccessOverlay(QWidget *window, QString message)
    : QWidget(window), m_message(std::move(message))
{
    setObjectName(QStringLiteral("centerSuccessOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    window->installEventFilter(this);
    m_animation.setDuration(kAnimationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // The animation runs from 0 to 1 with its default linear easing, so each curve can be applied
    // to the same progress: the scale overshoots 1 while the opacity only rises towards it.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        m_scale = QEasingCurve(QEasingCurve::OutElastic).valueForProgress(t);
        m_opacity = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
        update();
    });
    m_animation.start();
    QTimer::singleShot(kLeaveAtMs, this, [this] {
        // Started backwards, it runs from 1 to 0 through the same curves and ends at 1000 + 380 =
        // 1380 ms, just before the overlay is removed at 1400.
        m_animation.setDirection(QAbstractAnimation::Backward);
        m_animation.start();
    });
    QTimer::singleShot(kLifetimeMs, this, [this] {
        // Out of the window's filters before it waits for its deferred delete.
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        hide();
        deleteLater();
    });
}

bool CenterSuccessOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CenterSuccessOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(qBound(0.0, m_opacity, 1.0));
    // Leaves 24 px on each side of a narrow window: 300 px gives a card of 252, while 400 px gives
    // the full 260.
    const qreal width = qMin<qreal>(kMaxWidth, this->width() - 48);
    const qreal height = 172;
    // The origin moves to the centre before scaling, so the card, laid out around (0, 0), grows
    // from its middle.
    painter.translate(rect().center());
    // A negative factor would mirror the card, hence the lower bound; there is no upper one, which
    // lets the overshoot show.
    painter.scale(qMax<qreal>(0, m_scale), qMax<qreal>(0, m_scale));
    const QRectF card(-width / 2, -height / 2, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QivTheme::shade(35));
    painter.drawRoundedRect(card.translated(0, 4), 20, 20);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 20, 20);
    const QColor green = QivTheme::emerald();
    QColor tint = green;
    tint.setAlphaF(0.12);
    QColor ring = green;
    ring.setAlphaF(0.3);
    const QRectF circle(-36, card.top() + 24, 72, 72);
    painter.setBrush(tint);
    painter.setPen(QPen(ring, 2));
    painter.drawEllipse(circle);
    PosIcons::paint(painter, PosIcons::Shape::Check, green, circle.adjusted(18, 18, -18, -18));
    QFont font(QivTheme::textFamily());
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QivTheme::ink());
    painter.drawText(QRectF(card.left() + 12, circle.bottom() + 14, card.width() - 24, 24), Qt::AlignCenter, m_message);
}
