/*
 * Shows the searchable product list and lets the user add, edit and delete products. Loading reads
 * products and categories together, hands them to the list model and then applies the current
 * search and category. Both filter inputs store their choice in members and go through the same
 * filter step, which also picks the page to show. A saved form or a confirmed delete runs the
 * whole load again, so the list reflects the stored records rather than being patched in place.
 */
#include "features/products/product_screen.h"

#include "features/products/product_card_delegate.h"
#include "features/products/product_form_dialog.h"
#include "features/products/product_list_model.h"
#include "services/catalogue/product_list_rules.h"
#include "services/pos/product_image_cache.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Values are used directly as indices into m_pages, so they must match the order in which the
// constructor adds the pages: loading, empty, list.
enum Page { LoadingPage, EmptyPage, ListPage };

} // namespace

ProductScreen::ProductScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators)), m_selectedCategory(ProductListRules::kAllCategories)
{
    setObjectName(QStringLiteral("productScreen"));
    if (!m_with.images && !m_with.documentsDir.isEmpty()) {
        // The till's data folder holds the documents folder with the photos
        // made here and the pictures pulled from the cloud.
        auto *network = new QNetworkAccessManager(this);
        // path() drops the last component: a documentsDir of "/till/documents" yields "/till".
        // With a trailing slash it would yield "/till/documents" instead, so the setting must come
        // without one. The cache is parented to this screen and goes away with it.
        m_with.images = new ProductImageCache({ QFileInfo(m_with.documentsDir).path() }, network, this);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSearchAndFilter());

    m_pages = new QStackedWidget(this);
    CatalogueFormParts::addLoadingPage(m_pages, QStringLiteral("productLoading"));

    auto *empty = new QWidget(m_pages);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(CatalogueIcons::pixmap(CatalogueIcons::Shape::Box, QivTheme::textFaint(), 56));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignCenter);
    auto *emptyText = new QLabel(QStringLiteral("Produk tidak ditemukan"), empty);
    emptyText->setObjectName(QStringLiteral("productEmpty"));
    QivTheme::setRole(emptyText, QivTheme::Role::Caption, QivTheme::FontSize::Lg);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignCenter);
    emptyColumn->addStretch(1);
    m_pages->addWidget(empty);

    m_list = new QListView(m_pages);
    m_list->setObjectName(QStringLiteral("productList"));
    // The view may measure one row and reuse that size for the rest, so the delegate has to give
    // every row the same size.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(m_list, QivTheme::Role::ClearScroll);
    m_list->viewport()->setAutoFillBackground(false);
    m_model = new ProductListModel(m_list);
    // The delete permission is a callback, so each call looks up the user signed in at that moment
    // instead of one remembered from construction. Without a signedInUser function the rule
    // receives no user.
    m_delegate = new ProductCardDelegate(
        m_with.images,
        [this] { return ProductListRules::mayDelete(m_with.signedInUser ? m_with.signedInUser() : std::nullopt); },
        m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The delegate reports visible rows, which itemAt translates to stored products. With visible
    // positions {2, 5}, row 1 opens the product at position 5.
    connect(m_delegate, &ProductCardDelegate::openRequested, this,
        [this](int row) { openForm(m_model->itemAt(row).product); });
    connect(m_delegate, &ProductCardDelegate::deleteRequested, this,
        [this](int row) { confirmDelete(m_model->itemAt(row).product); });
    if (m_with.images) {
        // A picture may settle after its row was painted, so the viewport is repainted to let the
        // delegate draw again. The empty qOverload selects the update() that takes no arguments.
        connect(m_with.images, &ProductImageCache::settled, m_list->viewport(), qOverload<>(&QWidget::update));
    }
    m_pages->addWidget(m_list);
    column->addWidget(m_pages, 1);

    m_add = CatalogueFormParts::floatingButton(
        QStringLiteral("Tambah Menu Baru"), QStringLiteral("productAdd"), QStringLiteral("@secondary"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    // The button belongs to no layout and overlaps the pages, so it has to be above them in the
    // stacking order; placeAddButton positions it.
    m_add->raise();

    // Comes last because loading uses the pages, the model and the category box created above.
    loadData();
}

QWidget *ProductScreen::buildSearchAndFilter()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("productTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QivTheme::css(QStringLiteral("#productTopBar { background: @primary; }")));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    m_searchField = new QLineEdit(bar);
    m_searchField->setObjectName(QStringLiteral("productSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Cari produk..."));
    m_searchField->addAction(
        CatalogueIcons::icon(CatalogueIcons::Shape::Search, QivTheme::textSecondary(), 18), QLineEdit::LeadingPosition);
    m_searchField->setMinimumHeight(40);
    m_searchField->setStyleSheet(QivTheme::css(QStringLiteral(
        "QLineEdit { background: white; border: none; border-radius: @radiusButton; padding: 0 8px; }")));
    // Filters on every change of the text, against the products already in the model, without
    // reading the records again.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text;
        applyFilter();
    });
    row->addWidget(m_searchField, 1);
    m_categoryChoice = new QivComboBox(bar);
    m_categoryChoice->setObjectName(QStringLiteral("productCategoryFilter"));
    m_categoryChoice->setMinimumWidth(160);
    m_categoryChoice->setMinimumHeight(40);
    // activated fires only on a user's choice, unlike currentIndexChanged. Refilling the box in
    // fillCategoryChoice therefore leaves m_selectedCategory alone and starts no filtering.
    connect(m_categoryChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_categoryChoice->itemData(index);
        m_selectedCategory = value.isValid() ? value.toString() : QString(ProductListRules::kAllCategories);
        applyFilter();
    });
    row->addWidget(m_categoryChoice);
    auto *refresh = new QPushButton(bar);
    refresh->setObjectName(QStringLiteral("productRefresh"));
    refresh->setIcon(CatalogueIcons::icon(CatalogueIcons::Shape::Refresh, Qt::white, 22));
    refresh->setIconSize(QSize(22, 22));
    refresh->setFixedSize(40, 40);
    refresh->setFlat(true);
    refresh->setToolTip(QStringLiteral("Muat ulang"));
    connect(refresh, &QPushButton::clicked, this, &ProductScreen::loadData);
    row->addWidget(refresh);
    return bar;
}

void ProductScreen::loadData()
{
    // While this is set applyFilter returns early, so the loading page is not replaced by rows
    // from before the load.
    m_loading = true;
    m_pages->setCurrentIndex(LoadingPage);
    Result<QList<ProductRecord>> products = m_with.records->products();
    Result<QList<CategoryRecord>> categories = m_with.records->categories();
    if (!products || !categories) {
        // Logs the error of the read that failed; if both failed, the one for products.
        QIV_DEBUG("Product") << "load failed: " + (products ? categories.errorMessage() : products.errorMessage());
        return;
    }
    // Must be assigned before fillCategoryChoice, which builds its entries from this member.
    m_categories = categories.value();
    m_model->setData(ProductListRules::items(products.value()), m_categories);
    fillCategoryChoice();
    // Cleared before applyFilter, which would otherwise return without leaving the loading page.
    m_loading = false;
    applyFilter();
}

void ProductScreen::fillCategoryChoice()
{
    m_categoryChoice->clear();
    m_categoryChoice->addItem(QStringLiteral("Semua"), QString(ProductListRules::kAllCategories));
    for (const CategoryRecord &category : std::as_const(m_categories))
        m_categoryChoice->addItem(ProductListRules::categoryLabel(category), category.id);
    // The choice is found again by category id, because positions can shift when categories are
    // added or removed.
    const int chosen = m_categoryChoice->findData(m_selectedCategory);
    // A chosen category that is gone filters everything away, as chosen.
    m_categoryChoice->setCurrentIndex(chosen >= 0 ? chosen : 0);
}

void ProductScreen::applyFilter()
{
    if (m_loading)
        return;
    m_model->setFilter(m_selectedCategory, m_search);
    // Set even when setFilter found nothing changed: after a reload the filter is usually the
    // same, but the loading page is still showing.
    m_pages->setCurrentIndex(m_model->rowCount() == 0 ? EmptyPage : ListPage);
}

int ProductScreen::visibleCount() const
{
    return m_model->rowCount();
}

void ProductScreen::openForm(const std::optional<ProductRecord> &product)
{
    // The form is not waited for, so its save callback can run after this screen is destroyed. The
    // guarded pointer is then null and the reload is skipped.
    QPointer<ProductScreen> self(this);
    showProductFormDialog(
        this,
        [self] {
            if (self)
                self->loadData();
        },
        product, m_with);
}

void ProductScreen::confirmDelete(const ProductRecord &product)
{
    // The texts are built up front, and nothing reads product after loadData, which replaces the
    // model's rows that the caller's reference comes from. A product without a name leaves the
    // name in the question empty.
    const QString name = product.name.value_or(QString());
    const QString title = QStringLiteral("Hapus Produk");
    const QString message = QStringLiteral("Yakin ingin menghapus ") + name + QStringLiteral("?");
    // The deletion is passed in as a callback for the helper to run; a false result ends here with
    // no reload and no message.
    if (!CatalogueFormParts::confirmDelete(this, m_with.confirm, title, message, QStringLiteral("Product"),
            [&] { return m_with.records->deleteProduct(product.id); }))
        return;
    loadData();
    QivSnackBar::show(this, QStringLiteral("Produk dihapus"), QivDialogType::error);
}

void ProductScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout moves the floating button, so it is placed anew after each change of size.
    placeAddButton();
}

void ProductScreen::placeAddButton()
{
    CatalogueFormParts::placeFloating(m_add, this);
}
