#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QAbstractScrollArea;
class QWidget;

// Pull-to-refresh on a till: a drag down past the top of the list (by mouse,
// or by finger through QScroller on a touch screen) and F5 run `refresh`.
class ReportPullRefresh : public QObject
{
    Q_OBJECT

public:
    // How far past the top a drag must go.
    static constexpr int kPullDistance = 80;

    // F5 works wherever `keyScope`'s window has the focus while it is shown.
    ReportPullRefresh(QAbstractScrollArea *area, QWidget *keyScope, std::function<void()> refresh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *m_area = nullptr;
    std::function<void()> m_refresh;
    bool m_tracking = false;
    bool m_pulled = false;
    QPoint m_pressedAt;
};
