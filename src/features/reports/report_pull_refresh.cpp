/*
 * Turns three gestures on a scroll area into one refresh callback: F5, a mouse drag down from the
 * top, and a touch scroll that overshoots the start. The event filter only watches and returns
 * false throughout, so the area still handles its own events. Press, move and release share two
 * flags, and the touch path uses m_pulled alone.
 */
#include "features/reports/report_pull_refresh.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QShortcut>

#include <cmath>

ReportPullRefresh::ReportPullRefresh(QAbstractScrollArea *area, QWidget *keyScope, std::function<void()> refresh)
    : QObject(area), m_area(area), m_refresh(std::move(refresh))
{
    area->viewport()->installEventFilter(this);
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), keyScope);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { m_refresh(); });
}

bool ReportPullRefresh::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        const QScrollBar *bar = m_area->verticalScrollBar();
        // A drag counts only if it begins with the list at its top; otherwise it is ordinary
        // scrolling.
        m_tracking = press->button() == Qt::LeftButton && bar->value() == bar->minimum();
        m_pulled = false;
        m_pressedAt = m_area->viewport()->mapFromGlobal(press->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseMove:
        if (m_tracking) {
            const QPoint at = m_area->viewport()->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            // Worked out afresh on each move, so dragging back up before the release cancels the
            // refresh.
            m_pulled = at.y() - m_pressedAt.y() >= kPullDistance;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_tracking && m_pulled) {
            // Cleared before the callback, so events handled during it find no pull pending.
            m_tracking = m_pulled = false;
            m_refresh();
            return false;
        }
        m_tracking = false;
        break;
    case QEvent::Scroll: {
        // A finger's kinetic drag past the top overshoots the list's start.
        auto *scroll = static_cast<QScrollEvent *>(event);
        const QScrollBar *bar = m_area->verticalScrollBar();
        if (bar->value() == bar->minimum() && std::abs(scroll->overshootDistance().y()) >= kPullDistance / 2.0)
            m_pulled = true;
        // The overshoot is only noted while the scroll runs; waiting for its end gives one refresh
        // per gesture.
        if (scroll->scrollState() == QScrollEvent::ScrollFinished && m_pulled) {
            m_pulled = false;
            m_refresh();
        }
        break;
    }
    default:
        break;
    }
    return false;
}
