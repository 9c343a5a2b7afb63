/*
 * Turns mouse presses, moves and releases on a small grip into signals that carry the vertical
 * distance from the press. The stored press position is set on press and cleared on release, so it
 * also tells whether a drag is under way.
 */
#include "ui/widgets/sheet_handle.h"

#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace {

int sheetHandleY(const QMouseEvent *event)
{
    // Global: the sheet moves under the pointer while it is dragged.
    return int(event->globalPosition().y());
}

} // namespace

SheetHandle::SheetHandle(int gripWidth, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(18);
    setCursor(Qt::SizeVerCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    auto *grip = new QWidget(this);
    grip->setFixedSize(gripWidth, 5);
    grip->setAttribute(Qt::WA_StyledBackground);
    grip->setStyleSheet(QivTheme::sheetHandleStyle());
    row->addWidget(grip, 0, Qt::AlignCenter);
}

void SheetHandle::mousePressEvent(QMouseEvent *event)
{
    m_pressY = sheetHandleY(event);
    Q_EMIT pressed();
}

void SheetHandle::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without a stored press are ignored. A press at 500 followed by a move to 530 reports
    // 30.
    if (m_pressY)
        Q_EMIT dragged(sheetHandleY(event) - *m_pressY);
}

void SheetHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressY)
        return;
    const int dy = sheetHandleY(event) - *m_pressY;
    // Cleared before the signal, so a slot of released() already finds the drag ended.
    m_pressY.reset();
    Q_EMIT released(dy);
}
