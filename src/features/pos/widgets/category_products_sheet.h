#pragma once

#include "features/pos/widgets/product_grid_view.h"

#include <QWidget>

class QLabel;

// The products of one category in a sheet rising from the bottom of the
// window: it opens at 85 % of the height and its handle drags it between
// 50 % and 95 %. It keeps the rows it was opened with; taps on its cards act
// as in the catalogue and leave it open.
class CategoryProductsSheet : public QWidget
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
    double heightFraction() const { return m_fraction; }
    void setHeightFraction(double fraction);
    bool showsNoProducts() const;
    QString countText() const;
    // The cart changed: the cards show the new quantities.
    void setCartQuantities(const QHash<QString, double> &quantities);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    double m_fraction = kInitialHeight;
    QWidget *m_panel = nullptr;
    QWidget *m_handle = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
    ProductGridView *m_grid = nullptr;
    std::optional<int> m_dragStartY;
    double m_dragStartFraction = kInitialHeight;
};
