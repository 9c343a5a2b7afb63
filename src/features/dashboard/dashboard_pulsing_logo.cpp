/*
 * Paints a logo image that swells and brightens in an endless loop. The constructor takes the
 * image once, the animation stores its value in m_t and asks for a repaint, and paintEvent derives
 * opacity and size from m_t.
 */
#include "features/dashboard/dashboard_pulsing_logo.h"

#include "ui/widgets/brand_logo.h"

#include <QPainter>

namespace {
constexpr int kLogoSize = 72;
}

DashboardPulsingLogo::DashboardPulsingLogo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardLogo"));
    setFixedSize(kLogoSize, kLogoSize);
    BrandLogo logo(kLogoSize);
    // `logo` lives only in this constructor, so its look is kept as a pixmap, rendered by grab()
    // when it shows no image.
    m_image = logo.showsImage() ? logo.pixmap() : logo.grab();
    m_animation.setStartValue(0.0);
    m_animation.setKeyValueAt(0.5, 1.0);
    m_animation.setEndValue(0.0);
    m_animation.setDuration(2400);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toDouble();
        update();
    });
}

void DashboardPulsingLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(0.6 + 0.4 * m_t);
    // At t = 0.5 the box is 72 * 0.925 = 66.6 wide; the image is fitted into it undistorted and
    // centred.
    const double scale = 0.85 + 0.15 * m_t;
    QSizeF size = m_image.deviceIndependentSize();
    size.scale(QSizeF(width(), height()) * scale, Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
}

void DashboardPulsingLogo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation.start();
}

void DashboardPulsingLogo::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation.stop();
}
