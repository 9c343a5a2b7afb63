#pragma once

#include "models/product.h"
#include "services/pos/catalogue_rules.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class ProductImageCache;

// What a product card and a list row have in common: the Product they stand
// for, the picture (loaded through the cache, the initials until it comes or
// when it fails), and the gestures. A press held 600 ms is a long press;
// released earlier it is a tap; moved away it is neither.
class ProductTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLongPressMs = 600;
    static constexpr int kMoveSlop = 12;

    struct Data
    {
        Product product;
        QString priceText;
        std::optional<CatalogueRules::Badge> badge;
        std::optional<int> servings;
        double inCart = 0;
        QString initials;
        // Empty when the row has no picture.
        QString pictureSource;
    };

    // Throws std::invalid_argument for a row the tile cannot stand for.
    static Data dataFor(const CatalogueRow &row, const QList<CategoryRecord> &categories,
        const std::optional<QHash<QString, double>> &priceOverrides, double inCart);

    ProductTile(Data data, ProductImageCache *images, QSize pictureBox, QWidget *parent);

    const Data &data() const { return m_data; }
    // True once the picture is drawn instead of the initials.
    bool showsPicture() const { return !m_picture.isNull(); }
    bool pictureFailed() const { return m_pictureFailed; }

    // The shared text styles, made once.
    static const QFont &nameFont();
    static const QFont &priceFont();
    static const QFont &qtyBadgeFont();
    static const QFont &stockBadgeFont();
    static const QFont &initialsFont();
    static QColor badgeColor(CatalogueRules::StockLevel level);
    // Two lines at most, the second cut with an ellipsis.
    static void drawTwoLines(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
        const QColor &color, Qt::Alignment alignment = Qt::AlignLeft);

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The picture cropped to fill `box`, or the initials placeholder.
    void drawPicture(QPainter &painter, const QRectF &box, qreal radius) const;

private:
    void onPictureSettled(const QString &key);

    Data m_data;
    QPointer<ProductImageCache> m_images;
    QSize m_pictureBox;
    QString m_pictureKey;
    QImage m_picture;
    bool m_pictureFailed = false;
    QTimer m_longPress;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_longPressFired = false;
};
