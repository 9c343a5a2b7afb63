/*
 * Draws a chevron over the style's own combo box and gives inserted rows a fixed height through
 * the item data that the delegate reads.
 */
#include "ui/widgets/qiv_combo_box.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kChevronSize = 16;
constexpr int kChevronInset = 14;
} // namespace

QivComboBox::QivComboBox(QWidget *parent) : QComboBox(parent)
{
    // A delegate that honours each row's size hint; the platform's menu
    // delegate would size rows from its own metrics.
    setItemDelegate(new QStyledItemDelegate(this));
    // Items put in with addItem() or insertItem() arrive here, so callers need not set a height
    // themselves.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { sizeRows(first, last); });
}

void QivComboBox::sizeRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        setItemData(row, QSize(0, kRowHeight), Qt::SizeHintRole);
}

void QivComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    const QColor ink = isEnabled() ? QivTheme::textSecondary() : QivTheme::textFaint();
    const QPixmap chevron = QivIcons::pixmap(QivIcons::Shape::ChevronDown, ink, kChevronSize, devicePixelRatioF());
    // In a box of 200 x 48 the chevron lands at (170, 16), 14 pixels from the right edge.
    painter.drawPixmap(QPoint(width() - kChevronInset - kChevronSize, (height() - kChevronSize) / 2), chevron);
}
