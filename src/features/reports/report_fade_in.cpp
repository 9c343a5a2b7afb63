/*
 * Covers a widget with a coloured veil and thins it out until the widget shows fully. The veil is
 * a child of the widget and the animation a child of the veil, so destroying the widget early ends
 * everything with it. Each animation step sets the veil's thickness and repaints it, and the end
 * of the animation removes it.
 */
#include "features/reports/report_fade_in.h"

#include <QColor>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// Lies over the faded widget, follows its size, lets every click through.
class ReportFadeVeil : public QWidget
{
public:
    ReportFadeVeil(QWidget *over, const QColor &colour) : QWidget(over), m_colour(colour)
    {
        setObjectName(QStringLiteral("reportFadeVeil"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(over->rect());
        // No layout manages the veil, so it learns of size changes by watching its parent's
        // events.
        over->installEventFilter(this);
        raise();
        // A child added to a parent that is already visible stays hidden until shown.
        show();
    }

    void setThickness(qreal thickness)
    {
        m_thickness = thickness;
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded)
                // Widgets added later must stay under the veil.
                raise();
        }
        // The event is only observed and still reaches the parent.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QColor colour = m_colour;
        // Thickness scales the backdrop's own alpha: 0.5 over an alpha of 0.8 paints at 0.4.
        colour.setAlphaF(float(m_thickness * m_colour.alphaF()));
        QPainter(this).fillRect(rect(), colour);
    }

private:
    QColor m_colour;
    qreal m_thickness = 1.0;
};

} // namespace

void ReportFadeIn::start(QWidget *widget, int durationMs, const QColor &backdrop)
{
    auto *veil = new ReportFadeVeil(widget, backdrop);
    auto *fade = new QVariantAnimation(veil);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, veil,
        [veil](const QVariant &value) { veil->setThickness(value.toReal()); });
    // The signal comes from the veil's own child, so deletion waits for the event loop; deleting
    // at once would destroy the animation while it is still emitting.
    QObject::connect(fade, &QVariantAnimation::finished, veil, &QObject::deleteLater);
    fade->start();
}
