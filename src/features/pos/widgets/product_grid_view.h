#pragma once

#include "models/catalogue_row.h"
#include "models/category_record.h"
#include "models/product.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ProductImageCache;
class QLabel;
class QScrollArea;
class QStackedWidget;

// The product area: an empty state, or the products as cards or rows. Tiles
// are built only as they come into view, with 800 pixels built ahead, and a
// row that cannot be drawn becomes an error tile. A pull down from the top
// (or "Muat Ulang" on the empty catalogue) asks for a reload.
class ProductGridView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBuildAhead = 800;
    static constexpr int kSpacing = 10;
    static constexpr int kPullDistance = 70;

    // Which column table applies: the catalogue's or the category sheet's.
    enum class Columns { Catalogue, Sheet };

    struct Content
    {
        QList<CatalogueRow> rows;
        // True when the catalogue itself holds no product at all.
        bool catalogueEmpty = false;
        bool asRows = false;
        QString gridSize = QStringLiteral("small");
        QList<CategoryRecord> categories;
        std::optional<QHash<QString, double>> priceOverrides;
        QHash<QString, double> cartQuantities;
        bool operator==(const Content &) const = default;
    };

    ProductGridView(ProductImageCache *images, Columns columns, QWidget *parent = nullptr);

    void setContent(Content content);
    const Content &content() const { return m_content; }
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

    // For tests and the screen: what is built and shown.
    int columnCount() const { return m_columns; }
    double cardAspect() const { return m_aspect; }
    int builtTileCount() const;
    QWidget *tile(int index) const;
    // Builds tiles up to `index` (as scrolling there would) and returns it.
    QWidget *ensureTile(int index);
    int buildCount() const { return m_buildCount; }
    bool showsEmptyCatalogue() const;
    bool showsNotFound() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    void requestReload();

Q_SIGNALS:
    void productTapped(const CatalogueRow &row, const Product &product);
    void productLongPressed(const CatalogueRow &row, const Product &product);
    void reloadRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTile(int index);
    void layoutTiles();
    void buildVisible();
    void clearTiles();
    void showPullHint(int distance);

    ProductImageCache *m_images = nullptr;
    Columns m_columnRule;
    Content m_content;
    QList<QPointer<QWidget>> m_tiles;
    int m_built = 0;
    int m_columns = 1;
    double m_aspect = 0.72;
    int m_buildCount = 0;
    bool m_refreshing = false;
    // Pull-to-refresh: where a press at the top started.
    std::optional<int> m_pullStartY;
    int m_pullDistance = 0;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_emptyCatalogue = nullptr;
    QWidget *m_notFound = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QLabel *m_pullHint = nullptr;
};
