/*
 * Covers the whole window with a dimming child widget and keeps a panel along its bottom edge,
 * whose height is a clamped share of the window's height. Handle drags and window resizes both end
 * in place(), which works out all geometry from m_fraction. The sheet follows resizes only after
 * present(), which installs the event filter that dismiss() takes off again.
 */
#include "ui/widgets/bottom_sheet.h"

#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/sheet_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

BottomSheet::BottomSheet(QWidget *context, Heights heights, const QString &panelName, const QString &background)
    : QWidget(context->window()), m_heights(heights), m_fraction(heights.initial), m_dragStartFraction(heights.initial)
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(panelName);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-top-left-radius: 18px; border-top-right-radius: 18px; }")
            .arg(panelName, background));
    m_panelLayout = new QVBoxLayout(m_panel);

    auto *handle = new SheetHandle(44, m_panel);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    connect(handle, &SheetHandle::pressed, this, [this] { m_dragStartFraction = m_fraction; });
    // Each offset is applied to the share stored at the press, not to the current one, so
    // successive moves don't add up. In a window 800 high, dy = 80 from a share of 0.5 gives 0.4.
    connect(handle, &SheetHandle::dragged, this,
        [this](int dy) { setHeightFraction(m_dragStartFraction - double(dy) / qMax(1, parentWidget()->height())); });
    m_panelLayout->addWidget(handle);
}

void BottomSheet::setHeightFraction(double fraction)
{
    m_fraction = qBound(m_heights.min, fraction, m_heights.max);
    place();
}

void BottomSheet::dismiss()
{
    if (m_closing)
        return;
    // Set before closed() goes out, so a slot that calls dismiss() again returns at once.
    m_closing = true;
    Q_EMIT closed();
    // Out of the window's filters before it waits for its deferred delete.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    deleteLater();
}

void BottomSheet::setMaxPanelWidth(int width)
{
    m_maxPanelWidth = width;
}

void BottomSheet::present()
{
    parentWidget()->installEventFilter(this);
    place();
    show();
    raise();
}

void BottomSheet::place()
{
    QWidget *window = parentWidget();
    setGeometry(window->rect());
    // The share is taken of the present window height, so a resize keeps the proportion and not
    // the pixels.
    const int height = int(window->height() * m_fraction);
    const int width = qMin(window->width(), m_maxPanelWidth);
    m_panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QivTheme::shade(115));
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
