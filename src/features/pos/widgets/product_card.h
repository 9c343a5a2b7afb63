#pragma once

#include "features/pos/widgets/product_tile.h"

// One product of the card grid: picture with the stock badge and the
// quantity already in the cart, name on two lines, price. A product that is
// not available is drawn at 40 % opacity; the grid decides what its tap does.
class ProductCard : public ProductTile
{
    Q_OBJECT

public:
    // Two lines of the 12-pixel name; the 11-point 25.2-pixel box cut the
    // second line into the price on a till screen.
    static constexpr qreal kNameBoxHeight = 28;
    static constexpr int kPictureSize = 300;

    ProductCard(Data data, ProductImageCache *images, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
