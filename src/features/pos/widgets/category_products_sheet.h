#pragma once

#include "features/pos/widgets/product_grid_view.h"
#include "ui/widgets/bottom_sheet.h"

class QLabel;

// The products of one category in a sheet rising from the bottom of the
// window: it opens at 85 % of the height and its handle drags it between
// 50 % and 95 %. It keeps the rows it was opened with; taps on its cards act
// as in the catalogue and leave it open.
class CategoryProductsSheet : public BottomSheet
{
    Q_OBJECT

public:
    static constexpr double kInitialHeight = 0.85;
    static constexpr double kMinHeight = 0.5;
    static constexpr double kMaxHeight = 0.95;
    static constexpr int kMaxWidth = 640;

    // `context` finds the window the sheet covers.
    CategoryProductsSheet(
        QWidget *context, const QString &categoryName, ProductGridView::Content content, ProductImageCache *images);

    ProductGridView *grid() const { return m_grid; }
    bool showsNoProducts() const;
    QString countText() const;
    // The cart changed: the cards show the new quantities.
    void setCartQuantities(const QHash<QString, double> &quantities);

private:
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
    ProductGridView *m_grid = nullptr;
};
