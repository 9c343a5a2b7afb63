#pragma once

#include "features/pos/pos_screen_state.h"
#include "features/pos/widgets/product_grid_view.h"
#include "models/product.h"
#include "services/pos/pos_lookups.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CatalogueToolbar;
class CategoryGridView;
class CategoryProductsSheet;
class ErrorLogService;
class Order;
class OrderProvider;
class OutletInfo;
class ProductImageCache;
class QStackedWidget;

// The catalogue half of the selling screen: the toolbar, the product grid
// or the category grid below it, the category sheet, and the loading of the
// catalogue. It keeps the catalogue fields of the screen's state, so the
// screen and its dialogs read the same rows.
class CataloguePane : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // All required.
        PosScreenState *state = nullptr;
        // The delivery price overrides and cart quantities on the cards.
        OrderProvider *orders = nullptr;
        OutletInfo *outlet = nullptr;
        std::function<Result<CatalogueLoader::Data>(bool bySortOrder, const QHash<QString, int> &lastRecipeServings)>
            loadCatalogue;
        std::function<QCoro::Task<void>()> reloadOutlet;
        ProductImageCache *images = nullptr;
        // The widget the category sheet covers.
        QWidget *sheetHost = nullptr;
        // Optional: load failures then only reach the debug log.
        ErrorLogService *errorLog = nullptr;
    };

    explicit CataloguePane(Collaborators collaborators, QWidget *parent = nullptr);
    ~CataloguePane() override;

    CatalogueToolbar *toolbar() const { return m_toolbar; }
    ProductGridView *grid() const { return m_grid; }
    CategoryGridView *categoryGrid() const { return m_categoryGrid; }
    CategoryProductsSheet *sheet() const;
    int loadsApplied() const { return m_loadsApplied; }

    // Reloads outlet settings and catalogue; only the newest load applies.
    QCoro::Task<void> load();
    QList<CatalogueRow> filteredProducts() const;
    void bumpFilter();
    void setSearchQuery(const QString &query);
    // A scanned code put into the search field.
    void showSearch(const QString &query);
    void setGridSize(const QString &gridSize);
    void setSelectedCategory(const QString &categoryId);
    void toggleCategoryGrid();
    void showCategoryProducts(const QString &categoryId, const QString &categoryName);
    // What the toolbar offers depends on the screen's width and the user.
    void setToolbarContext(bool wide, bool canManageStock);
    // The cards show the open order's quantities.
    void showCartQuantities(const std::optional<Order> &order);
    // The product's availability on every card, also on an open category sheet.
    void showAvailability(const QString &productId, bool isAvailable);

Q_SIGNALS:
    void productTapped(const CatalogueRow &row, const Product &product, bool fromListRow);
    void productLongPressed(const Product &product);
    void cameraRequested();
    void rawMaterialRequested();
    void customRequested();

private:
    void refresh();
    void refreshBody();
    void syncToolbar();
    ProductGridView::Content gridContent(QList<CatalogueRow> rows) const;
    void wireGrid(ProductGridView *grid, bool catalogue);
    void reportLoadFailure(const QString &error);
    static QCoro::Task<void> runLoad(QPointer<CataloguePane> self);
    static QCoro::Task<void> runPullToRefresh(QPointer<CataloguePane> self);

    Collaborators m_with;
    PosScreenState &m_state;
    bool m_wide = false;
    bool m_canManageStock = false;
    int m_loadsApplied = 0;
    CatalogueToolbar *m_toolbar = nullptr;
    QStackedWidget *m_body = nullptr;
    ProductGridView *m_grid = nullptr;
    CategoryGridView *m_categoryGrid = nullptr;
    QPointer<CategoryProductsSheet> m_sheet;
};
