/*
 * Arranges items in left-to-right rows that wrap at the available width. Measuring and placing
 * share one routine, arrange: heightForWidth runs it as a dry pass and setGeometry runs it to move
 * the items, so the height promised for a width matches the rows placed at that width. The items
 * sit in one list that addItem fills and takeAt empties.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, as arrange reads only the position and width of the area.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest single item: anything wider wraps.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one row when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // The gap comes only between items: widths 50 and 30 with spacing 8 give 50 + 8 + 30 = 88.
        width += (width > 0 ? m_hSpacing : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return { width + margins.left() + margins.right(), height + margins.top() + margins.bottom() };
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins margins = contentsMargins();
    int y = area.y();
    int used = 0;
    qsizetype index = 0;
    while (index < m_items.size()) {
        // Gather one row: at least one item, then as many as fit.
        QList<QLayoutItem *> row;
        int rowWidth = 0;
        int rowHeight = 0;
        for (; index < m_items.size(); ++index) {
            QLayoutItem *item = m_items.at(index);
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            const int next = rowWidth + (row.isEmpty() ? 0 : m_hSpacing) + hint.width();
            // The first item is taken even when too wide, so each pass moves forward. In a width
            // of 100 with spacing 8, items of 50, 30 and 20 reach 50, 88 and 116, so the third
            // starts the next row.
            if (!row.isEmpty() && next > area.width())
                break;
            row.append(item);
            rowWidth = next;
            rowHeight = qMax(rowHeight, hint.height());
        }
        // Only empty items, such as those of hidden widgets, were left.
        if (row.isEmpty())
            break;
        if (apply) {
            const int spare = qMax(0, area.width() - rowWidth);
            int x = area.x();
            for (qsizetype i = 0; i < row.size(); ++i) {
                QLayoutItem *item = row.at(i);
                int width = qMin(item->sizeHint().width(), area.width());
                // Taking differences of running shares loses no pixel to rounding: 10 spare over 3
                // items runs 3, 6, 10 and hands out 3, 3 and 4.
                if (m_stretchRows)
                    width += int(spare * (i + 1) / row.size()) - int(spare * i / row.size());
                item->setGeometry(QRect(x, y, width, rowHeight));
                x += width + m_hSpacing;
            }
        }
        y += rowHeight + m_vSpacing;
        // Unlike y, this leaves out the gap after the last row: two rows of 20 with spacing 4 give
        // 44.
        used += (used > 0 ? m_vSpacing : 0) + rowHeight;
    }
    return used + margins.top() + margins.bottom();
}
