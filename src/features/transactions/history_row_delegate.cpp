/*
 * Draws the status and action cells of the history table by hand and leaves the other columns to
 * the base class. The places of the buttons come from three static functions that paintActions()
 * and editorEvent() both call, so a press is tested against the rectangle the button was drawn in.
 * A change to when a button is drawn has to be made in both methods as well.
 */
#include "features/transactions/history_row_delegate.h"

#include "features/transactions/history_table_model.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHistoryButtonHeight = 26;

HistoryTableModel::Kind kindOf(const QModelIndex &index)
{
    return HistoryTableModel::Kind(index.data(HistoryTableModel::KindRole).toInt());
}

// Asked by the painting and by the press test alike, so a row without a printer icon has no hidden
// spot that prints.
bool printable(const QModelIndex &index)
{
    return index.data(HistoryTableModel::SaleStatusRole).toString() == QLatin1String("completed");
}

} // namespace

QRect HistoryRowDelegate::detailRect(const QRect &cell)
{
    return QRect(cell.left() + 6, cell.center().y() - kHistoryButtonHeight / 2, 56, kHistoryButtonHeight);
}

QRect HistoryRowDelegate::printRect(const QRect &cell)
{
    // In a cell at 0,0 that is 40 high the centre is at y 19, so the buttons start at y 6. Detail
    // covers x 6 to 61 and print starts at 67, as right() is the last pixel inside a QRect.
    return QRect(detailRect(cell).right() + 6, cell.center().y() - kHistoryButtonHeight / 2, kHistoryButtonHeight,
        kHistoryButtonHeight);
}

QRect HistoryRowDelegate::arrowRect(const QRect &cell)
{
    // Shares its left edge with the detail button, which works because a split row has only the
    // arrow and other rows never have it.
    return QRect(
        cell.left() + 6, cell.center().y() - kHistoryButtonHeight / 2, kHistoryButtonHeight, kHistoryButtonHeight);
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Filled before the columns are told apart, because the status and action branches return
    // without reaching the base class.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid())
        painter->fillRect(option.rect, background.value<QColor>());
    const int column = index.column();
    if (column == HistoryTableModel::Actions) {
        paintActions(painter, option, index);
        return;
    }
    if (column == HistoryTableModel::Status) {
        const QString text = index.data().toString();
        // Tested before the text, so a split row keeps its own colours whatever its status says.
        if (kindOf(index) == HistoryTableModel::Kind::Split)
            paintBadge(painter, option.rect, text, QivTheme::primary(), QivTheme::primaryFill());
        else if (text == QLatin1String("VOID"))
            paintBadge(painter, option.rect, text, QivTheme::danger(), QivTheme::dangerSoft());
        else {
            painter->save();
            painter->setPen(QivTheme::success());
            painter->drawText(option.rect.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            painter->restore();
        }
        return;
    }
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
}

void HistoryRowDelegate::paintBadge(
    QPainter *painter, const QRect &cell, const QString &text, const QColor &ink, const QColor &fill) const
{
    painter->save();
    QFont font = painter->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    // Measured after the smaller bold font is set, so the badge fits what is drawn: a text 40
    // pixels wide gets 54, 7 on each side.
    const int width = painter->fontMetrics().horizontalAdvance(text) + 14;
    const QRect badge(cell.left() + 8, cell.center().y() - 10, width, 20);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(badge, 6, 6);
    painter->setPen(ink);
    painter->drawText(badge, Qt::AlignCenter, text);
    painter->restore();
}

void HistoryRowDelegate::paintActions(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (kindOf(index) == HistoryTableModel::Kind::Split) {
        const QRect arrow = arrowRect(option.rect);
        const bool open = index.data(HistoryTableModel::ExpandedRole).toBool();
        QPainterPath chevron;
        const QPointF c = QRectF(arrow).center();
        // Painter y grows downwards, so the tip at y - 3 points up for an opened order, and the
        // one at y + 3 points down for a closed one.
        if (open) {
            chevron.moveTo(c.x() - 5, c.y() + 3);
            chevron.lineTo(c.x(), c.y() - 3);
            chevron.lineTo(c.x() + 5, c.y() + 3);
        } else {
            chevron.moveTo(c.x() - 5, c.y() - 3);
            chevron.lineTo(c.x(), c.y() + 3);
            chevron.lineTo(c.x() + 5, c.y() - 3);
        }
        painter->setPen(QivIcons::strokePen(QivTheme::primary(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(chevron);
        painter->restore();
        return;
    }
    const QRect detail = detailRect(option.rect);
    painter->setPen(QPen(QivTheme::primary(), 1));
    painter->setBrush(Qt::NoBrush);
    // A 1-pixel pen runs along the middle of its path; moved in by half a pixel, the straight
    // edges cover whole pixels and stay inside the button.
    painter->drawRoundedRect(QRectF(detail).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter->drawText(detail, Qt::AlignCenter, QStringLiteral("Detail"));
    if (printable(index)) {
        const QRect print = printRect(option.rect);
        // Taking 4 from each side of 26 leaves 18, the same size as is asked of the icon, so the
        // two must change together.
        painter->drawPixmap(print.adjusted(4, 4, -4, -4),
            QivIcons::pixmap(QivIcons::Shape::Printer, QivTheme::primary(), kHistoryButtonHeight - 8,
                painter->device() ? painter->device()->devicePixelRatioF() : 1.0));
    }
    painter->restore();
}

bool HistoryRowDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease || index.column() != HistoryTableModel::Actions)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (kindOf(index) == HistoryTableModel::Kind::Split) {
        if (arrowRect(option.rect).contains(at)) {
            Q_EMIT toggleRequested(index);
            return true;
        }
        // Split rows end here, so a press where other rows have their detail button does not ask
        // for a sale.
        return false;
    }
    if (detailRect(option.rect).contains(at)) {
        Q_EMIT detailRequested(index);
        return true;
    }
    if (printable(index) && printRect(option.rect).contains(at)) {
        Q_EMIT printRequested(index);
        return true;
    }
    return false;
}
