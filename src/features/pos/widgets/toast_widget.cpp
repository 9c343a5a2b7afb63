/*
 * Shows a short message that slides in at the top of the window, fades out and deletes itself. One
 * animation drives m_progress from 0 to 1 and later back; each step runs place() for the position
 * and a repaint for the opacity. Two timers started in the constructor begin the exit and end the
 * widget's life.
 */
#include "features/pos/widgets/toast_widget.h"

#include "features/pos/widgets/pos_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QPainter>
#include <QTimer>

namespace {

QFont toastFont()
{
    QFont font(QivTheme::textFamily());
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// The icon follows from the exact colour, alpha included; any colour other than the error red and
// the amber gets the check mark.
ToastWidget::Icon ToastWidget::iconFor(const QColor &color)
{
    if (color.rgba() == QivTheme::error().rgba())
        return Icon::Delete;
    if (color.rgba() == QivTheme::amber().rgba())
        return Icon::Info;
    return Icon::Check;
}

// The toast belongs to the top-level window of `context`, which must not be null, and may be gone
// once its lifetime is over, so callers should not keep the pointer.
ToastWidget *ToastWidget::show(QWidget *context, const QString &message, const QColor &color)
{
    auto *toast = new ToastWidget(context->window(), message, color);
    // The static show() hides the inherited one, hence the qualified call.
    toast->QWidget::show();
    toast->raise();
    return toast;
}

ToastWidget::ToastWidget(QWidget *window, QString message, QColor color)
    : QWidget(window), m_message(std::move(message)), m_color(std::move(color)), m_icon(iconFor(m_color))
{
    setObjectName(QStringLiteral("posToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation.setDuration(kAnimationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        place();
        update();
    });
    m_animation.start();
    QTimer::singleShot(kLeaveAtMs, this, [this] {
        // Run backward, the same animation starts at 1 and returns to 0, so the card leaves the
        // way it came.
        m_animation.setDirection(QAbstractAnimation::Backward);
        m_animation.start();
    });
    QTimer::singleShot(kLifetimeMs, this, [this] {
        hide();
        deleteLater();
    });
    place();
}

void ToastWidget::place()
{
    QWidget *window = parentWidget();
    const int width = qMin(kMaxWidth, window->width() - 32);
    const QFontMetrics metrics(toastFont());
    // Icon, gap and side margins take 78 px: a card of 368 px leaves 290 for the text. The height
    // of 1000 only gives the wrapping room.
    const QRect textBox = metrics.boundingRect(QRect(0, 0, width - 34 - 12 - 32, 1000), Qt::TextWordWrap, m_message);
    const int height = qMax(34, textBox.height()) + 24;
    // A text 16 px high gives a height of 58. The card then starts 29 px above its final place and
    // reaches it at progress 1.
    const int slide = int((1.0 - m_progress) * height / 2);
    setGeometry((window->width() - width) / 2, kTopMargin - slide, width, height + 6);
}

void ToastWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress);
    // The 6 px added to the height in place() leave room for the shadow, drawn 3 px lower.
    const QRectF card = QRectF(rect()).adjusted(2, 1, -2, -5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QivTheme::shade(30));
    painter.drawRoundedRect(card.translated(0, 3), 14, 14);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 14, 14);
    const QRectF circle(card.left() + 16, card.center().y() - 17, 34, 34);
    QColor tint = m_color;
    tint.setAlphaF(0.12);
    painter.setBrush(tint);
    painter.drawEllipse(circle);
    const PosIcons::Shape shape = m_icon == Icon::Delete ? PosIcons::Shape::Delete
        : m_icon == Icon::Info                           ? PosIcons::Shape::Info
                                                         : PosIcons::Shape::CheckCircle;
    PosIcons::paint(painter, shape, m_color, circle.adjusted(7, 7, -7, -7));
    painter.setFont(toastFont());
    painter.setPen(QivTheme::ink());
    painter.drawText(
        QRectF(circle.right() + 12, card.top() + 12, card.right() - circle.right() - 28, card.height() - 24),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_message);
}
