/*
 * Shows the products on sale as a filterable grid, or as a grid of categories whose products open
 * in a sheet, and loads the data behind them. Toolbar signals end in setters that write the shared
 * PosScreenState and then redraw toolbar and body from it, so the state holds the current filter,
 * not the widgets. Taps go the other way, from the grids through wireGrid to the pane's own
 * signals. Loads are coroutines that may overlap or outlast the pane; a generation number and
 * guarded pointers decide whether a result is still applied.
 */
#include "features/pos/catalogue_pane.h"

#include "features/pos/widgets/catalogue_toolbar.h"
#include "features/pos/widgets/category_grid_view.h"
#include "features/pos/widgets/category_products_sheet.h"
#include "orders/order_provider.h"
#include "printing/outlet_info.h"
#include "services/error_log_service.h"
#include "services/pos/catalogue_rules.h"
#include "utils/log.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

// m_state is bound through m_with, not through the moved-from parameter, which relies on m_with
// being declared first in the class. The state must be non-null and outlive the pane.
CataloguePane::CataloguePane(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators)), m_state(*m_with.state)
{
    setObjectName(QStringLiteral("cataloguePane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new CatalogueToolbar(this);
    layout->addWidget(m_toolbar);
    m_body = new QStackedWidget(this);
    m_grid = new ProductGridView(m_with.images, ProductGridView::Columns::Catalogue, m_body);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_body->addWidget(m_grid);
    m_categoryGrid = new CategoryGridView(m_body);
    m_categoryGrid->setContentsMargins(12, 12, 12, 12);
    m_body->addWidget(m_categoryGrid);
    layout->addWidget(m_body, 1);

    connect(m_toolbar, &CatalogueToolbar::searchEdited, this, &CataloguePane::setSearchQuery);
    connect(m_toolbar, &CatalogueToolbar::searchCleared, this, [this] { setSearchQuery(QString()); });
    connect(m_toolbar, &CatalogueToolbar::cameraRequested, this, &CataloguePane::cameraRequested);
    connect(m_toolbar, &CatalogueToolbar::rawMaterialRequested, this, &CataloguePane::rawMaterialRequested);
    connect(m_toolbar, &CatalogueToolbar::gridSizeChosen, this, &CataloguePane::setGridSize);
    connect(m_toolbar, &CatalogueToolbar::gridSizeCycled, this,
        [this] { setGridSize(CatalogueRules::nextGridSize(m_state.gridSize)); });
    connect(m_toolbar, &CatalogueToolbar::categoryGridToggled, this, &CataloguePane::toggleCategoryGrid);
    connect(m_toolbar, &CatalogueToolbar::categoryChosen, this, &CataloguePane::setSelectedCategory);
    connect(m_toolbar, &CatalogueToolbar::customRequested, this, &CataloguePane::customRequested);
    wireGrid(m_grid, true);
    connect(m_categoryGrid, &CategoryGridView::categoryChosen, this, &CataloguePane::showCategoryProducts);
    // Draws whatever the state already holds; loading starts only when load() is called.
    refresh();
}

// The sheet is created on sheetHost, not on the pane, so the pane removes it itself. The guarded
// pointer is null if the sheet has already gone.
CataloguePane::~CataloguePane()
{
    if (m_sheet)
        delete m_sheet.data();
}

CategoryProductsSheet *CataloguePane::sheet() const
{
    return m_sheet.data();
}

// Connects the main grid and the grid of each category sheet in the same way. `catalogue` is true
// only for the main grid, so a tap in a sheet is never reported as coming from a list row.
void CataloguePane::wireGrid(ProductGridView *grid, bool catalogue)
{
    connect(grid, &ProductGridView::productTapped, this,
        [this, grid, catalogue](const CatalogueRow &row, const Product &product) {
            Q_EMIT productTapped(row, product, catalogue && grid->content().asRows);
        });
    connect(grid, &ProductGridView::productLongPressed, this,
        [this](const CatalogueRow &, const Product &product) { Q_EMIT productLongPressed(product); });
    connect(grid, &ProductGridView::reloadRequested, this, [this] { runPullToRefresh(this); });
}

QList<CatalogueRow> CataloguePane::filteredProducts() const
{
    return CatalogueRules::filter(m_state.dbProducts, m_state.selectedCategoryId, m_state.searchQuery);
}

// The setters that change the filter or layout end here: the version number rises and everything
// is redrawn, even if the new value equals the old one.
void CataloguePane::bumpFilter()
{
    ++m_state.productFilterVersion;
    refresh();
}

void CataloguePane::setSearchQuery(const QString &query)
{
    m_state.searchQuery = query;
    bumpFilter();
}

// For text that was not typed into the toolbar, so unlike setSearchQuery it also has to fill the
// search field.
void CataloguePane::showSearch(const QString &query)
{
    m_state.searchQuery = query;
    m_toolbar->setSearchText(query);
    bumpFilter();
}

void CataloguePane::setGridSize(const QString &gridSize)
{
    m_state.gridSize = gridSize;
    bumpFilter();
}

void CataloguePane::setSelectedCategory(const QString &categoryId)
{
    // An empty id is stored as "all", which gives the filter and the toolbar a single value for no
    // chosen category.
    m_state.selectedCategoryId = categoryId.isEmpty() ? QStringLiteral("all") : categoryId;
    bumpFilter();
}

void CataloguePane::toggleCategoryGrid()
{
    m_state.showCategoryGrid = !m_state.showCategoryGrid;
    bumpFilter();
}

void CataloguePane::setToolbarContext(bool wide, bool canManageStock)
{
    m_wide = wide;
    m_canManageStock = canManageStock;
    syncToolbar();
}

void CataloguePane::syncToolbar()
{
    CatalogueToolbar::View view;
    view.wide = m_wide;
    view.searchQuery = m_state.searchQuery;
    view.gridSize = m_state.gridSize;
    view.showCategoryGrid = m_state.showCategoryGrid;
    view.selectedCategoryId = m_state.selectedCategoryId;
    view.categories = m_state.dbCategories;
    view.canManageStock = m_canManageStock;
    view.allowCustomAmount = m_state.allowCustomAmount;
    m_toolbar->sync(view);
}

void CataloguePane::refresh()
{
    syncToolbar();
    refreshBody();
}

ProductGridView::Content CataloguePane::gridContent(QList<CatalogueRow> rows) const
{
    ProductGridView::Content content;
    content.rows = std::move(rows);
    // Looks at the whole catalogue, not at `rows`, so a search without a match can be told from a
    // catalogue without products: 40 products and no hit give empty rows but false here.
    content.catalogueEmpty = m_state.dbProducts.isEmpty();
    content.asRows = CatalogueRules::showsRows(m_state.gridSize, m_state.searchQuery);
    content.gridSize = m_state.gridSize;
    content.categories = m_state.dbCategories;
    content.priceOverrides = m_with.orders->deliveryPriceOverrides();
    content.cartQuantities = CatalogueRules::cartQuantities(m_with.orders->currentOrder());
    return content;
}

// Fills only the visible page. The hidden one keeps its old content until toggleCategoryGrid
// brings it back, which passes through here again.
void CataloguePane::refreshBody()
{
    if (m_state.showCategoryGrid) {
        m_body->setCurrentWidget(m_categoryGrid);
        m_categoryGrid->setContent(m_state.dbCategories, m_state.dbProducts);
        return;
    }
    m_body->setCurrentWidget(m_grid);
    m_grid->setContent(gridContent(filteredProducts()));
}

// The body takes its quantities from the provider's current order, through gridContent, while an
// open sheet takes them from `order`. Both agree only if the caller passes the current order.
void CataloguePane::showCartQuantities(const std::optional<Order> &order)
{
    refreshBody();
    if (m_sheet)
        m_sheet->setCartQuantities(CatalogueRules::cartQuantities(order));
}

void CataloguePane::showCategoryProducts(const QString &categoryId, const QString &categoryName)
{
    QList<CatalogueRow> rows;
    // Reads the full catalogue, so an active search or selected category does not narrow the
    // sheet.
    for (const CatalogueRow &row : std::as_const(m_state.dbProducts)) {
        if (row.categoryId == categoryId)
            rows << row;
    }
    ProductGridView::Content content = gridContent(std::move(rows));
    // gridContent may have chosen list rows because of the grid size or a search; the sheet
    // overrides that.
    content.asRows = false;
    if (m_sheet)
        delete m_sheet.data();
    m_sheet = new CategoryProductsSheet(m_with.sheetHost, categoryName, std::move(content), m_with.images);
    wireGrid(m_sheet->grid(), false);
}

// Patches the rows in place without a reload or a new filter version. The next applied load
// replaces them with the loaded values.
void CataloguePane::showAvailability(const QString &productId, bool isAvailable)
{
    for (CatalogueRow &row : m_state.dbProducts) {
        if (row.id == productId)
            row.setAvailable(isAvailable);
    }
    refresh();
    // An open category sheet shows its own copy of the rows.
    if (m_sheet) {
        ProductGridView::Content content = m_sheet->grid()->content();
        for (CatalogueRow &row : content.rows) {
            if (row.id == productId)
                row.setAvailable(isAvailable);
        }
        m_sheet->grid()->setContent(std::move(content));
    }
}

QCoro::Task<void> CataloguePane::load()
{
    return runLoad(this);
}

// The guarded pointer is a by-value parameter, so it lives in the coroutine frame and can still be
// tested after the pane was destroyed during the outlet reload.
QCoro::Task<void> CataloguePane::runLoad(QPointer<CataloguePane> self)
{
    if (!self)
        co_return;
    // Lets only the newest load change the rows. If load 1 is still waiting when load 2 starts,
    // load 1 later finds 2 in the state and leaves the products alone.
    const quint64 generation = ++self->m_state.loadGeneration;
    // A failed result and an exception from either callback both end in reportLoadFailure, and the
    // products already shown stay.
    try {
        co_await self->m_with.reloadOutlet();
        if (!self)
            co_return;
        // Read after the outlet reload, as is productSortEnabled below, so both come from the
        // refreshed settings.
        self->m_state.allowCustomAmount = self->m_with.outlet->allowCustomAmount;
        Result<CatalogueLoader::Data> data
            = self->m_with.loadCatalogue(self->m_with.outlet->productSortEnabled, self->m_state.lastRecipeServings);
        if (!data) {
            self->reportLoadFailure(data.errorMessage());
            co_return;
        }
        // Stored before the generation check, so even a superseded load hands its servings to the
        // next one as input.
        self->m_state.lastRecipeServings = data.value().recipeServings;
        if (generation != self->m_state.loadGeneration)
            co_return;
        CatalogueLoader::Data &loaded = data.value();
        self->m_state.dbProducts = std::move(loaded.products);
        self->m_state.dbCategories = std::move(loaded.categories);
        self->m_state.deliveryServices = std::move(loaded.deliveryServices);
        self->m_state.deliveryPricesByService = std::move(loaded.deliveryPricesByService);
        self->m_state.productIdsWithExtras = std::move(loaded.productIdsWithExtras);
        // Counts only loads whose data reached the state, not failed or superseded ones.
        ++self->m_loadsApplied;
        self->refresh();
    } catch (const std::exception &failure) {
        if (self)
            self->reportLoadFailure(QString::fromUtf8(failure.what()));
    }
}

void CataloguePane::reportLoadFailure(const QString &error)
{
    QIV_WARN("PosScreen") << "Gagal memuat katalog: " + error;
    if (m_with.errorLog)
        m_with.errorLog->logException(QStringLiteral("[PosScreen] loadData: ") + error, QString());
}

QCoro::Task<void> CataloguePane::runPullToRefresh(QPointer<CataloguePane> self)
{
    if (!self)
        co_return;
    QPointer<ProductGridView> grid = self->m_grid;
    grid->setRefreshing(true);
    co_await self->load();
    // Reached after a failed load too, since runLoad reports such failures and returns normally.
    // The grid has its own guard because it can be destroyed with the pane during the wait.
    if (grid)
        grid->setRefreshing(false);
}
