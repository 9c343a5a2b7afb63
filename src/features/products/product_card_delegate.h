#pragma once

#include <QStyledItemDelegate>

#include <functional>

class ProductImageCache;

// Draws one product of the list as a card: picture tile, name, code line,
// red price, availability badge, the owner's bin and a chevron. A tap on
// the bin asks for a delete, anywhere else for the form.
class ProductCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 98;
    static constexpr int kTile = 70;

    ProductCardDelegate(ProductImageCache *images, std::function<bool()> showsBin, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // Where the bin of a row drawn in `rowRect` sits.
    static QRect binRect(const QRect &rowRect);

Q_SIGNALS:
    void openRequested(int row);
    void deleteRequested(int row);

private:
    ProductImageCache *m_images = nullptr;
    std::function<bool()> m_showsBin;
};
