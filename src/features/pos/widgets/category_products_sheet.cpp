/*
 * Fills a bottom sheet with a title, a product count and a product grid, then presents it. The
 * constructor does this in one pass from the content it is given; later only the cart quantities
 * change, by writing the grid's own content back with a new map. An empty category shows a label
 * where the grid would be.
 */
#include "features/pos/widgets/category_products_sheet.h"

#include "features/pos/widgets/pos_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CategoryProductsSheet::CategoryProductsSheet(
    QWidget *context, const QString &categoryName, ProductGridView::Content content, ProductImageCache *images)
    : BottomSheet(context, { kInitialHeight, kMinHeight, kMaxHeight }, QStringLiteral("categorySheetPanel"),
        QivTheme::hex(QivTheme::background()))
{
    setObjectName(QStringLiteral("categorySheet"));
    // As wide as a bottom sheet gets on a large screen; wider, four columns
    // of cards grow so tall that a category barely shows two rows.
    setMaxPanelWidth(kMaxWidth);
    QWidget *body = panel();
    QVBoxLayout *layout = panelLayout();
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(body);
    icon->setPixmap(PosIcons::pixmap(PosIcons::Shape::Category, QivTheme::primary(), 24));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(categoryName, body);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    titles->addWidget(title);
    // The rows are read here and for the empty check below, before the content is moved into the
    // grid.
    m_count = new QLabel(QStringLiteral("%1 produk").arg(content.rows.size()), body);
    QivTheme::setRole(m_count, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(body);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setFlat(true);
    close->setFixedSize(40, 40);
    close->setIcon(PosIcons::icon(PosIcons::Shape::Clear, QivTheme::textStrong(), 22));
    close->setIconSize(QSize(22, 22));
    connect(close, &QPushButton::clicked, this, &BottomSheet::dismiss);
    header->addWidget(close);
    layout->addLayout(header);

    m_empty = new QLabel(QStringLiteral("Tidak ada produk di kategori ini"), body);
    m_empty->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(m_empty, QivTheme::Role::Caption, QivTheme::FontSize::Base);
    layout->addWidget(m_empty, 1);
    m_grid = new ProductGridView(images, ProductGridView::Columns::Sheet, body);
    layout->addWidget(m_grid, 1);
    const bool none = content.rows.isEmpty();
    // Just one of the two is visible, and with its stretch it takes the room left under the
    // header.
    m_empty->setVisible(none);
    m_grid->setVisible(!none);
    // Both flags are set here whatever the caller's content says; the case without rows is told by
    // m_empty.
    content.asRows = false;
    content.catalogueEmpty = false;
    m_grid->setContent(std::move(content));

    // Comes last, once the panel holds its widgets and content.
    present();
}

bool CategoryProductsSheet::showsNoProducts() const
{
    // The label's own flag, so the answer also holds while the sheet is not on screen.
    return !m_empty->isHidden();
}

QString CategoryProductsSheet::countText() const
{
    return m_count->text();
}

void CategoryProductsSheet::setCartQuantities(const QHash<QString, double> &quantities)
{
    // Works on a copy, so the rows and flags stay as they are. The map is replaced, not merged: a
    // product missing from the new one has no quantity left in the content.
    ProductGridView::Content content = m_grid->content();
    content.cartQuantities = quantities;
    m_grid->setContent(std::move(content));
}
