#pragma once

#include "features/pos/widgets/product_tile.h"

// One product of the list view: thumbnail, name over category, the servings
// badge and the price. A row never shows the cart quantity or dimming: its
// tap always goes to the product-tap flow.
class ProductListRow : public ProductTile
{
    Q_OBJECT

public:
    static constexpr int kHeight = 66;
    static constexpr int kGap = 8;
    static constexpr int kThumbSize = 50;

    ProductListRow(Data data, ProductImageCache *images, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
