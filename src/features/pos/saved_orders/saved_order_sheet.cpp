#include "features/pos/saved_orders/saved_order_sheet.h"

#include "features/pos/saved_orders/saved_order_detail.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SavedOrderSheet::SavedOrderSheet(QWidget *context, SavedOrderDetail *detail)
    : QWidget(context->window()), m_detail(detail)
{
    setObjectName(QStringLiteral("savedOrderSheet"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("savedOrderSheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral(
        "#savedOrderSheetPanel { background: white; border-top-left-radius: 18px; border-top-right-radius: 18px; }"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);

    m_handle = new QWidget(m_panel);
    m_handle->setObjectName(QStringLiteral("sheetHandle"));
    m_handle->setFixedHeight(18);
    m_handle->setCursor(Qt::SizeVerCursor);
    auto *handleLayout = new QHBoxLayout(m_handle);
    handleLayout->setContentsMargins(0, 6, 0, 6);
    auto *bar = new QWidget(m_handle);
    bar->setFixedSize(44, 5);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: #D1D5DB; border-radius: 2px;"));
    handleLayout->addWidget(bar, 0, Qt::AlignCenter);
    m_handle->installEventFilter(this);
    layout->addWidget(m_handle);
    detail->setParent(m_panel);
    layout->addWidget(detail, 1);

    parentWidget()->installEventFilter(this);
    place();
    show();
    raise();
}

void SavedOrderSheet::setHeightFraction(double fraction)
{
    m_fraction = qBound(kMinHeight, fraction, kMaxHeight);
    place();
}

void SavedOrderSheet::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT closed();
    hide();
    deleteLater();
}

void SavedOrderSheet::place()
{
    QWidget *window = parentWidget();
    setGeometry(window->rect());
    const int height = int(window->height() * m_fraction);
    m_panel->setGeometry(0, window->height() - height, window->width(), height);
}

void SavedOrderSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 115));
}

void SavedOrderSheet::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

bool SavedOrderSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_handle) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragStartY = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
            m_dragStartFraction = m_fraction;
        } else if (event->type() == QEvent::MouseMove && m_dragStartY) {
            const int dy = int(static_cast<QMouseEvent *>(event)->globalPosition().y()) - *m_dragStartY;
            setHeightFraction(m_dragStartFraction - double(dy) / qMax(1, parentWidget()->height()));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragStartY.reset();
        }
    }
    return QWidget::eventFilter(watched, event);
}
