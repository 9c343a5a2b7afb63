/*
 * Draws a small card with a progress ring and a step label over its parent, following the state of
 * a shared notifier. Each change signal and each change of the hidden flag leads to refresh(),
 * which either hides the card or fills, sizes, places and raises it. An event filter on the parent
 * calls place() again on resize. The ring runs its own animation timer, and only while it is
 * visible and the progress is still unknown.
 */
#include "ui/widgets/sync_progress_overlay.h"

#include "providers/sync_progress_notifier.h"
#include "ui/widgets/qiv_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Shows a percentage inside a circle: a growing arc for known progress, a turning quarter arc
// otherwise.
class SyncProgressIndicatorOverlay::Ring : public QWidget
{
public:
    explicit Ring(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(30, 30);
        m_spin.setInterval(16);
        QObject::connect(&m_spin, &QTimer::timeout, this, [this] {
            // Six degrees every 16 ms makes a full turn in 60 ticks, about one second.
            m_angle = (m_angle + 6) % 360;
            update();
        });
    }

    void setValue(double progress, int percent)
    {
        m_progress = progress;
        m_percent = QString::number(percent);
        // A ring that is not visible yet is not started here; showEvent() does that once the card
        // appears, so no timer runs for a hidden ring.
        if (indeterminate() && isVisible())
            m_spin.start();
        else
            m_spin.stop();
        update();
    }
    void stop() { m_spin.stop(); }
    // Zero counts as unknown, so a download that has just begun spins instead of showing an empty
    // ring.
    bool indeterminate() const { return m_progress <= 0.0; }
    QString percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 3 pixel pen reaches 1.5 pixels beyond the ellipse; the inset of 2 keeps it from
        // being cut off at the widget's edge.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        QColor track = QivTheme::primary();
        track.setAlphaF(0.12);
        painter.setPen(QPen(track, 3));
        painter.drawEllipse(ring);
        // The negative span runs clockwise. Progress 0.25 gives -1440 sixteenths, a quarter turn
        // from the top, and values above 1.0 stop at a full circle.
        painter.setPen(QPen(QivTheme::primary(), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in 1/16 degree, counter-clockwise from 3 o'clock.
        if (indeterminate())
            painter.drawArc(ring, (90 - m_angle) * 16, -90 * 16);
        else
            painter.drawArc(ring, 90 * 16, -int(360 * 16 * std::min(1.0, m_progress)));
        painter.setPen(QivTheme::primary());
        painter.setFont(QivTheme::textFont(7, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, m_percent);
    }
    void showEvent(QShowEvent *) override
    {
        if (indeterminate())
            m_spin.start();
    }
    void hideEvent(QHideEvent *) override { m_spin.stop(); }

private:
    double m_progress = 0.0;
    QString m_percent;
    int m_angle = 0;
    QTimer m_spin;
};

SyncProgressIndicatorOverlay::SyncProgressIndicatorOverlay(QWidget *parent, SyncProgressNotifier &notifier, bool hidden)
    : QWidget(parent), m_notifier(notifier), m_hidden(hidden)
{
    setObjectName(QStringLiteral("syncProgressOverlay"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#syncProgressOverlay { background: white; border-radius: 12px; }"));
    QivTheme::applyShadow(this, QivTheme::shadowLg());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(12);
    m_ring = new Ring(this);
    m_ring->setObjectName(QStringLiteral("progressRing"));
    row->addWidget(m_ring, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(QString::fromUtf8(kTitle), this);
    m_title->setObjectName(QStringLiteral("overlayTitle"));
    m_title->setFont(QivTheme::textFont(10, QFont::DemiBold));
    texts->addWidget(m_title);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("overlayLabel"));
    m_label->setFont(QivTheme::textFont(9, QFont::Normal));
    m_label->setStyleSheet(QivTheme::secondaryTextStyle());
    texts->addWidget(m_label);
    row->addLayout(texts);

    // The parent's resizes arrive through this filter, as a child gets no event of its own for
    // them.
    if (parent)
        parent->installEventFilter(this);
    connect(&m_notifier, &SyncProgressNotifier::changed, this, &SyncProgressIndicatorOverlay::refresh);
    // The notifier may already be active, and its signal reports later changes only.
    refresh();
}

void SyncProgressIndicatorOverlay::setOverlayHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    refresh();
}

bool SyncProgressIndicatorOverlay::isShowing() const
{
    return !m_hidden && m_notifier.value().isActive;
}

QString SyncProgressIndicatorOverlay::percentText() const
{
    // Asks isShowing() first, because the ring keeps its last percentage after the card is hidden.
    return isShowing() ? m_ring->percent() : QString();
}

QString SyncProgressIndicatorOverlay::labelText() const
{
    // isVisibleTo(this) ignores whether the card's window is on screen, so the answer depends on
    // the label's own state.
    return isShowing() && m_label->isVisibleTo(this) ? m_label->text() : QString();
}

bool SyncProgressIndicatorOverlay::isIndeterminate() const
{
    return m_ring->indeterminate();
}

void SyncProgressIndicatorOverlay::refresh()
{
    const SyncProgressState &state = m_notifier.value();
    // Stops the animation and keeps the old texts; the next active state overwrites them before
    // the card is shown.
    if (!isShowing()) {
        m_ring->stop();
        hide();
        return;
    }
    m_label->setText(state.label);
    m_label->setVisible(!state.label.isEmpty());
    m_ring->setValue(state.progress, SyncProgressState::wholePercent(state.progress));
    // The label's text and visibility decide the card's size, and place() needs the final height,
    // so this order matters.
    adjustSize();
    place();
    show();
    // Brings the card above siblings that were added or raised since.
    raise();
}

void SyncProgressIndicatorOverlay::place()
{
    // In a host 600 high, a card 50 high gets y = 600 - 50 - 16 = 534. Without a parent the card
    // stays where it is.
    if (QWidget *host = parentWidget())
        move(kMargin, host->height() - height() - kMargin);
}

bool SyncProgressIndicatorOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed; the parent still handles it itself.
    return QWidget::eventFilter(watched, event);
}
