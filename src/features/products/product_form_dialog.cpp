/*
 * Lets the user create or edit a product in a modal form with three tabs: basic data, stock and a
 * note on extras. The constructor loads m_input from the product, its recipe and the categories,
 * then builds the tabs from it. Category, stock mode, recipe and photo change m_input as the user
 * acts, while the text fields are read only when currentInput() merges them. save() checks that
 * merged input, stores it through the records service, waits a limited time for the upload, then
 * closes and reports. A failed save leaves the form open with what was entered.
 */
#include "features/products/product_form_dialog.h"

#include "features/products/raw_material_picker_dialog.h"
#include "features/products/saving_dialog.h"
#include "services/catalogue/product_list_rules.h"
#include "services/catalogue/product_photo.h"
#include "services/pos/product_image_cache.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/bounded_task.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr int kPhotoSize = 120;
constexpr int kSideMenuWidth = 180;
constexpr int kRefusalMs = 4000;
// Tall enough for the info tab without scrolling where the window allows.
constexpr int kPreferredHeight = 640;

struct ModeText
{
    const char *mode;
    const char *title;
    const char *description;
};

// The mode strings go into m_input.trackingMode, which refreshModes() compares with
// ProductFormRules::kProduct and kRecipe, so their spelling must match those constants. The order
// here is the order of the cards on the stock tab.
constexpr ModeText kModes[] = {
    { "product", "Pantau Stok Produk", "Stok diinput manual per produk" },
    { "recipe", "Pakai Resep (Bahan Baku)", "Stok berkurang otomatis dari penggunaan bahan" },
    { "none", "Tidak Memantau Stok", "Selalu tersedia / persediaan bebas" },
};

} // namespace

// Data comes first, widgets second: the tab builders read m_input and m_categories while they run.
// The refresh calls come last because they need the tab buttons, mode cards and recipe layout that
// the builders create. A failed read of categories or recipe is logged and the form still opens
// without them.
ProductFormDialog::ProductFormDialog(QWidget *context, const std::optional<ProductRecord> &product,
    std::function<void()> onSaved, Collaborators collaborators)
    : QivModalBarrier(context),
      m_with(std::move(collaborators)),
      m_product(product),
      m_onSaved(std::move(onSaved)),
      m_context(context)
{
    setObjectName(QStringLiteral("productFormLayer"));
    setMaxCardWidth(kWidth);
    m_input = ProductFormRules::initial(m_product);
    if (Result<QList<CategoryRecord>> categories = m_with.records->categories(); categories) {
        m_categories = categories.value();
        // A form without a category starts on the first one. The combo box reports only picks by
        // the user, so without this the category on display would not be in m_input until someone
        // touched the box.
        if (!m_categories.isEmpty() && m_input.categoryId.isEmpty())
            m_input.categoryId = m_categories.constFirst().id;
    } else {
        QIV_DEBUG("Product") << "categories not read: " + categories.errorMessage();
    }
    if (m_product) {
        if (Result<QList<RecipeLine>> lines = m_with.records->recipe(m_product->id); lines) {
            m_input.recipe.append(lines.value());
        } else {
            QIV_DEBUG("Product") << "recipe not read: " + lines.errorMessage();
        }
    }

    auto *card = CatalogueFormParts::card(QStringLiteral("productFormCard"));
    // The card may take nine tenths of the window height and asks for 640 pixels where that fits.
    // A window 800 high gives a minimum of 640 and a maximum of 720; one 600 high gives 540 for
    // both, so the card never demands more than its limit.
    if (QWidget *window = context ? context->window() : nullptr) {
        card->setMaximumHeight(int(window->height() * 0.9));
        card->setMinimumHeight(qMin(kPreferredHeight, int(window->height() * 0.9)));
    }
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildSideMenu());
    m_tabs = new QStackedWidget(card);
    m_tabs->setObjectName(QStringLiteral("productFormTabs"));
    // The order must match the side menu, whose buttons pass their position to selectTab() as the
    // page index.
    m_tabs->addWidget(inScroll(buildInfoTab()));
    m_tabs->addWidget(inScroll(buildStockTab()));
    m_tabs->addWidget(inScroll(buildExtrasTab()));
    body->addWidget(m_tabs, 1);
    column->addLayout(body, 1);
    column->addWidget(buildFooter());
    setCard(card);
    selectTab(0);
    refreshModes();
    refreshRecipe();
}

QWidget *ProductFormDialog::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("productFormHeader"));
    // A plain QWidget paints its style sheet background only with this attribute set; without it
    // the white title would have no coloured bar behind it.
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QivTheme::css(QStringLiteral("#productFormHeader { background: @primary; border-top-left-radius: "
                                     "@radiusDialog; border-top-right-radius: @radiusDialog; }")));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 12, 14);
    auto *title
        = new QLabel(isEdit() ? QStringLiteral("Ubah Data Produk") : QStringLiteral("Buat Produk Baru"), header);
    title->setObjectName(QStringLiteral("productFormTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: 700;"));
    row->addWidget(title, 1);
    auto *close = new QPushButton(header);
    close->setObjectName(QStringLiteral("productFormClose"));
    close->setFlat(true);
    close->setIcon(CatalogueIcons::icon(CatalogueIcons::Shape::Close, Qt::white, 20));
    close->setFixedSize(36, 36);
    connect(close, &QPushButton::clicked, this, [this] { done(Rejected); });
    row->addWidget(close);
    return header;
}

QWidget *ProductFormDialog::buildSideMenu()
{
    auto *menu = new QWidget;
    menu->setObjectName(QStringLiteral("productFormSideMenu"));
    menu->setFixedWidth(kSideMenuWidth);
    menu->setAttribute(Qt::WA_StyledBackground);
    menu->setStyleSheet(QivTheme::css(QStringLiteral("#productFormSideMenu { background: @surfaceMuted; }")));
    auto *column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(2);
    const struct
    {
        const char *label;
        CatalogueIcons::Shape icon;
    } tabs[] = { { "Info Dasar", CatalogueIcons::Shape::Info }, { "Persediaan", CatalogueIcons::Shape::Box },
        { "Ekstra/Pilihan", CatalogueIcons::Shape::PlusCircle } };
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(tabs[i].label), menu);
        button->setObjectName(QStringLiteral("productFormTab%1").arg(i));
        button->setCheckable(true);
        button->setIcon(CatalogueIcons::icon(tabs[i].icon, QivTheme::textSecondary(), 18));
        button->setMinimumHeight(44);
        // Both sides' padding is set: the application's wider button padding
        // would cut "Ekstra/Pilihan" in bold on the 180-pixel menu.
        button->setStyleSheet(QivTheme::css(
            QStringLiteral("QPushButton { text-align: left; padding: 0 6px 0 12px; border: none; border-radius: 0px; "
                           "border-left: 4px solid transparent; color: @textStrong; background: transparent; }"
                           "QPushButton:checked { border-left: 4px solid @primary; color: @primary; font-weight: 700; "
                           "background: @primaryTint; }")));
        // A click on a checkable button toggles it, so pressing the open tab would uncheck it.
        // selectTab() sets the checked state of all the buttons again, which keeps exactly the
        // open one marked.
        connect(button, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        m_tabButtons.append(button);
        column->addWidget(button);
    }
    column->addStretch(1);
    return menu;
}

// The scroll area takes ownership of the content and fits it to its own width. With the horizontal
// bar switched off, a tab has to wrap or shrink to fit, since anything wider would be cut off.
QWidget *ProductFormDialog::inScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    scroll->setWidget(content);
    return scroll;
}

QWidget *ProductFormDialog::buildInfoTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("productInfoTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    m_photo = new QPushButton(tab);
    m_photo->setObjectName(QStringLiteral("productPhoto"));
    m_photo->setFixedSize(kPhotoSize, kPhotoSize);
    m_photo->setIconSize(QSize(kPhotoSize, kPhotoSize));
    m_photo->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton { background: @subtleFill; border: 1px dashed @borderStrong; border-radius: @radiusCard; "
        "color: @textSecondary; font-size: @fontSm; }")));
    connect(m_photo, &QPushButton::clicked, this, &ProductFormDialog::pickImage);
    // Connected before the first refreshPhoto() below. When the cache has no picture to give yet,
    // the tile shows the placeholder, and this signal is what brings refreshPhoto() back to ask
    // again.
    if (m_with.images)
        connect(m_with.images, &ProductImageCache::settled, this, &ProductFormDialog::refreshPhoto);
    column->addWidget(m_photo, 0, Qt::AlignHCenter);
    refreshPhoto();

    m_name = CatalogueFormParts::field(
        column, QStringLiteral("Nama Menu"), QStringLiteral("productName"), QStringLiteral("Kopi Susu Gula Aren"));
    m_name->setText(m_input.name);
    m_sku = CatalogueFormParts::field(
        column, QStringLiteral("SKU / Kode"), QStringLiteral("productSku"), QStringLiteral("KSA-001"));
    m_sku->setText(m_input.sku);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(12);
    auto *priceBox = new QWidget(tab);
    auto *costBox = new QWidget(tab);
    auto *priceColumn = new QVBoxLayout(priceBox);
    auto *costColumn = new QVBoxLayout(costBox);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    costColumn->setContentsMargins(0, 0, 0, 0);
    m_price = CatalogueFormParts::field(priceColumn, QStringLiteral("Harga Jual"), QStringLiteral("productPrice"),
        QStringLiteral("0"), QStringLiteral("Rp"));
    m_price->setText(m_input.price);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_cost = CatalogueFormParts::field(costColumn, QStringLiteral("Modal (HPP)"), QStringLiteral("productCost"),
        QStringLiteral("0"), QStringLiteral("Rp"));
    m_cost->setText(m_input.costPrice);
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    prices->addWidget(priceBox, 1);
    prices->addWidget(costBox, 1);
    column->addLayout(prices);

    column->addWidget(CatalogueFormParts::label(QStringLiteral("Kategori"), tab));
    // With no categories there is no combo box at all, only the hint, so code outside this branch
    // must not count on m_category being set.
    if (m_categories.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada kategori. Tambah dulu di menu Kategori."), tab);
        none->setObjectName(QStringLiteral("productNoCategory"));
        none->setWordWrap(true);
        none->setStyleSheet(QivTheme::css(QStringLiteral("color: @orange; font-size: @fontMd;")));
        column->addWidget(none);
    } else {
        m_category = new QivComboBox(tab);
        m_category->setObjectName(QStringLiteral("productCategory"));
        for (const CategoryRecord &category : std::as_const(m_categories))
            m_category->addItem(ProductListRules::categoryLabel(category), category.id);
        // A stored category that is gone shows the first one without
        // replacing the stored id until the user picks.
        const int shown = m_category->findData(m_input.categoryId);
        m_category->setCurrentIndex(shown >= 0 ? shown : 0);
        // activated fires for a pick by the user and not for setCurrentIndex(), so showing the
        // first entry for a missing category leaves the stored id as it was.
        connect(m_category, &QComboBox::activated, this,
            [this](int index) { m_input.categoryId = m_category->itemData(index).toString(); });
        column->addWidget(m_category);
    }
    column->addStretch(1);
    return tab;
}

// Builds the mode cards and, below them, one section for the stock count and one for the recipe.
// Both sections are created whatever the mode is; refreshModes() shows the one that fits. What was
// entered in a hidden section therefore survives switching the mode back and forth.
QWidget *ProductFormDialog::buildStockTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("productStockTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto *heading = new QLabel(QStringLiteral("Manajemen Persediaan"), tab);
    QivTheme::setRole(heading, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    column->addWidget(heading);
    for (const ModeText &mode : kModes) {
        auto *card = new QPushButton(tab);
        const QString value = QString::fromLatin1(mode.mode);
        card->setObjectName(QStringLiteral("modeCard_") + value);
        card->setCheckable(true);
        card->setMinimumHeight(62);
        card->setStyleSheet(QivTheme::css(
            QStringLiteral("QPushButton { background: white; border: 1px solid @border; border-radius: @radiusButton; }"
                           "QPushButton:checked { border: 2px solid @primary; background: @primaryTint; }")));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 12, 8);
        auto *mark = new QLabel(card);
        // The same object name is used in every mode card; refreshModes() searches inside one card
        // at a time, so the name needs to be unique only there.
        mark->setObjectName(QStringLiteral("modeMark"));
        mark->setFixedWidth(22);
        row->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(QString::fromUtf8(mode.title), card);
        QivTheme::setRole(title, QivTheme::Role::Title);
        auto *description = new QLabel(QString::fromUtf8(mode.description), card);
        QivTheme::setRole(description, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        texts->addWidget(title);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        // The labels lie on top of the button. Letting the mouse through them makes a press on the
        // text or the mark count as a press on the card.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        description->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(card, &QPushButton::clicked, this, [this, value] { setTrackingMode(value); });
        m_modeCards.append({ value, card });
        column->addWidget(card);
    }

    m_stockSection = new QWidget(tab);
    auto *stockColumn = new QVBoxLayout(m_stockSection);
    stockColumn->setContentsMargins(0, 6, 0, 0);
    m_stock = CatalogueFormParts::field(
        stockColumn, QStringLiteral("Stok Saat Ini"), QStringLiteral("productStock"), QStringLiteral("0"));
    m_stock->setText(m_input.stock);
    column->addWidget(m_stockSection);

    m_recipeSection = new QWidget(tab);
    m_recipeSection->setObjectName(QStringLiteral("recipeSection"));
    auto *recipeColumn = new QVBoxLayout(m_recipeSection);
    recipeColumn->setContentsMargins(0, 6, 0, 0);
    recipeColumn->setSpacing(8);
    auto *divider = new QFrame(m_recipeSection);
    divider->setFixedHeight(1);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    recipeColumn->addWidget(divider);
    auto *recipeHead = new QHBoxLayout;
    auto *recipeTitle = new QLabel(QStringLiteral("Bahan Baku Terpakai"), m_recipeSection);
    QivTheme::setRole(recipeTitle, QivTheme::Role::Title, QivTheme::FontSize::Base);
    recipeHead->addWidget(recipeTitle, 1);
    auto *add = CatalogueFormParts::primaryButton(
        QStringLiteral("Tambah Bahan"), QStringLiteral("recipeAdd"), m_recipeSection);
    connect(add, &QPushButton::clicked, this, &ProductFormDialog::pickRawMaterial);
    recipeHead->addWidget(add);
    recipeColumn->addLayout(recipeHead);
    // Holds nothing but what refreshRecipe() puts in, because that method empties the whole layout
    // each time. Fixed parts such as the heading belong in recipeColumn.
    m_recipeLines = new QVBoxLayout;
    m_recipeLines->setSpacing(6);
    recipeColumn->addLayout(m_recipeLines);
    column->addWidget(m_recipeSection);
    column->addStretch(1);
    return tab;
}

QWidget *ProductFormDialog::buildExtrasTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(12);
    auto *icon = new QLabel(tab);
    icon->setPixmap(CatalogueIcons::pixmap(CatalogueIcons::Shape::PlusCircle, QivTheme::textFaint(), 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *heading = new QLabel(QStringLiteral("Hubungkan Ekstra"), tab);
    QivTheme::setRole(heading, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto *text = new QLabel(QStringLiteral("Silahkan simpan produk terlebih dahulu, kemudian hubungkan dengan master "
                                           "ekstra yang telah Anda buat di tab Manajemen Produk > Ekstra."),
        tab);
    text->setObjectName(QStringLiteral("productExtrasNote"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(text, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    column->addWidget(text);
    column->addStretch(1);
    return tab;
}

QWidget *ProductFormDialog::buildFooter()
{
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("productFormFooter"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 14);
    row->addStretch(1);
    auto *cancel = CatalogueFormParts::textButton(QStringLiteral("Batal"), QStringLiteral("productFormCancel"), footer);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    row->addWidget(cancel);
    auto *saveButton = CatalogueFormParts::primaryButton(
        isEdit() ? QStringLiteral("Update Menu") : QStringLiteral("Simpan Menu Baru"),
        QStringLiteral("productFormSave"), footer);
    // The lambda drops the task that save() returns. A QCoro task starts at once and runs on
    // without its handle, so the coroutine can outlive this dialog; save() guards against that
    // itself.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(saveButton);
    return footer;
}

void ProductFormDialog::selectTab(int index)
{
    m_tabs->setCurrentIndex(index);
    for (int i = 0; i < m_tabButtons.size(); ++i)
        m_tabButtons.at(i)->setChecked(i == index);
}

void ProductFormDialog::setTrackingMode(const QString &mode)
{
    m_input.trackingMode = mode;
    refreshModes();
}

// Brings cards and sections in line with m_input.trackingMode. It sets the checked state of the
// chosen card too, since a click on a card that was already chosen has just unchecked it. In the
// "none" mode both sections are hidden.
void ProductFormDialog::refreshModes()
{
    for (const auto &[mode, card] : std::as_const(m_modeCards)) {
        const bool chosen = mode == m_input.trackingMode;
        card->setChecked(chosen);
        if (auto *mark = card->findChild<QLabel *>(QStringLiteral("modeMark")))
            mark->setText(chosen ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
    }
    m_stockSection->setVisible(m_input.trackingMode == ProductFormRules::kProduct);
    m_recipeSection->setVisible(m_input.trackingMode == ProductFormRules::kRecipe);
}

// Rebuilds the list from m_input.recipe instead of patching it, so it must be called after each
// change to the recipe. An empty recipe gets a single notice in place of the rows.
void ProductFormDialog::refreshRecipe()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted here. The loop
    // ends when takeAt() returns null for an empty layout.
    while (QLayoutItem *item = m_recipeLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_input.recipe.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada bahan baku yang dipilih."), m_recipeSection);
        none->setObjectName(QStringLiteral("recipeEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QivTheme::css(QStringLiteral(
            "background: @subtleFill; color: @textSecondary; border-radius: @radiusChip; padding: 14px;")));
        m_recipeLines->addWidget(none);
        return;
    }
    for (int i = 0; i < m_input.recipe.size(); ++i) {
        const RecipeLine &line = m_input.recipe.at(i);
        auto *card = new QFrame(m_recipeSection);
        card->setObjectName(QStringLiteral("recipeLine"));
        card->setStyleSheet(QivTheme::css(QStringLiteral(
            "QFrame#recipeLine { background: white; border: 1px solid @border; border-radius: @radiusChip; }")));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(line.rawMaterialName.value_or(QStringLiteral("Bahan")), card);
        name->setObjectName(QStringLiteral("recipeName"));
        name->setStyleSheet(QStringLiteral("font-weight: 700; border: none;"));
        auto *dose = new QLabel(ProductFormRules::doseText(line), card);
        dose->setObjectName(QStringLiteral("recipeDose"));
        QivTheme::setRole(dose, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        texts->addWidget(name);
        texts->addWidget(dose);
        row->addLayout(texts, 1);
        auto *remove = new QPushButton(card);
        remove->setObjectName(QStringLiteral("recipeDelete%1").arg(i));
        remove->setFlat(true);
        remove->setIcon(CatalogueIcons::icon(CatalogueIcons::Shape::Bin, QivTheme::danger(), 20));
        remove->setFixedSize(36, 36);
        connect(remove, &QPushButton::clicked, this, [this, i] { removeRecipeLine(i); });
        row->addWidget(remove);
        m_recipeLines->addWidget(card);
    }
}

// A failed read is logged and gives an empty list, so callers cannot tell it from having no
// materials. save() needs that difference and therefore reads the records itself.
QList<RawMaterialRecord> ProductFormDialog::recipeChoices() const
{
    Result<QList<RawMaterialRecord>> materials = m_with.records->recipeChoices();
    if (!materials)
        QIV_DEBUG("Product") << "raw materials not read: " + materials.errorMessage();
    return materials.valueOr({});
}

// Replaces whatever the cost field holds with the total for the recipe, including a cost typed by
// hand. It runs only after a line is added or removed; opening the form keeps the stored cost.
// Only the field changes, and currentInput() picks the value up from there.
void ProductFormDialog::showCostOf(const QList<RawMaterialRecord> &materials)
{
    m_cost->setText(ProductFormRules::amountText(ProductFormRules::totalCost(m_input.recipe, materials)));
}

// The list read here serves both the picker and the cost sum, so a material is priced as it was
// when offered. The callback returns a refusal text, or nothing when the line was added, and only
// then are the rows and the cost brought up to date.
void ProductFormDialog::pickRawMaterial()
{
    const QList<RawMaterialRecord> materials = recipeChoices();
    QPointer<ProductFormDialog> self(this);
    auto *picker = new RawMaterialPickerDialog(this, materials,
        [self, materials](const RawMaterialRecord &material, const QString &quantityText) -> std::optional<QString> {
            // The guard covers a callback that arrives after the form is gone, when there is no
            // recipe left to add to.
            if (!self)
                return std::nullopt;
            if (std::optional<QString> refused
                = ProductFormRules::addToRecipe(self->m_input.recipe, material, quantityText))
                return refused;
            self->refreshRecipe();
            self->showCostOf(materials);
            return std::nullopt;
        });
    connect(picker, &QDialog::finished, picker, &QObject::deleteLater);
    picker->open();
}

void ProductFormDialog::removeRecipeLine(int index)
{
    if (index < 0 || index >= m_input.recipe.size())
        return;
    const QList<RawMaterialRecord> materials = recipeChoices();
    m_input.recipe.removeAt(index);
    refreshRecipe();
    showCostOf(materials);
}

// A chooser supplied from outside replaces the file dialog. Cancelling, or a copy that cannot be
// stored, leaves the current photo in place. The form keeps the path of the stored copy, not of
// the chosen file, so the product does not depend on the original staying where it was.
void ProductFormDialog::pickImage()
{
    const QString chosen = m_with.chooseImage
        ? m_with.chooseImage(this)
        : QFileDialog::getOpenFileName(
            this, QStringLiteral("Pilih Foto"), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.webp)"));
    if (chosen.isEmpty())
        return;
    const std::optional<QString> stored
        = ProductPhoto::storeCopy(chosen, m_with.documentsDir, now().toMSecsSinceEpoch());
    if (!stored)
        return;
    m_input.photoPath = stored;
    refreshPhoto();
}

// Runs when the form is built, after a new photo is chosen and whenever the cache reports that a
// picture has settled, so it has to set the tile completely each time. An http path is shown only
// through the cache; without one it gets the placeholder.
void ProductFormDialog::refreshPhoto()
{
    QImage picture;
    const std::optional<QString> &path = m_input.photoPath;
    if (path && !path->isEmpty()) {
        if (m_with.images) {
            picture = m_with.images->request(*path, QSize(kPhotoSize, kPhotoSize));
        } else if (!path->startsWith(QStringLiteral("http"))) {
            QImageReader reader(*path);
            reader.setAutoTransform(true);
            // Has the reader scale while decoding, so a large photo is not held at full size. A
            // 4000 by 3000 photo is read as 160 by 120, which still covers the tile if the
            // automatic rotation turns it into 120 by 160.
            if (reader.size().isValid())
                reader.setScaledSize(reader.size().scaled(kPhotoSize, kPhotoSize, Qt::KeepAspectRatioByExpanding));
            picture = reader.read();
        }
    }
    if (!picture.isNull()) {
        m_photo->setText(QString());
        // Cropped to cover the square tile, as the list draws it.
        const QImage covering
            = picture.scaled(kPhotoSize, kPhotoSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QRect square(0, 0, kPhotoSize, kPhotoSize);
        // Cuts the middle out of the longer side: from a 160 by 120 picture the square takes
        // columns 20 to 139 and the full height.
        square.moveCenter(covering.rect().center());
        m_photo->setIcon(QIcon(QPixmap::fromImage(covering.copy(square))));
        m_photo->setProperty("hasPhoto", true);
    } else {
        m_photo->setIcon(CatalogueIcons::icon(CatalogueIcons::Shape::AddPhoto, QivTheme::textSecondary(), 32));
        // The placeholder icon is small to leave room for the caption, so this branch returns
        // before the last line, which sets the full tile size for a photo.
        m_photo->setIconSize(QSize(32, 32));
        m_photo->setText(QStringLiteral("\nFoto Menu"));
        m_photo->setProperty("hasPhoto", false);
        return;
    }
    m_photo->setIconSize(QSize(kPhotoSize, kPhotoSize));
}

// The name, code, price, cost and stock in m_input are only the values the form opened with, so
// the copy takes them from the widgets. Category, mode, recipe and photo are already current in
// m_input. The method changes nothing, so a refused save can be tried again.
ProductFormRules::Input ProductFormDialog::currentInput() const
{
    ProductFormRules::Input input = m_input;
    input.name = m_name->text();
    input.sku = m_sku->text();
    input.price = m_price->text();
    input.costPrice = m_cost->text();
    input.stock = m_stock->text();
    return input;
}

QDateTime ProductFormDialog::now() const
{
    return m_with.now ? m_with.now() : Clock::now();
}

// Everything up to the upload runs without suspending, so members can be used freely there. The
// co_await is the one point where the dialog may disappear, and after it self is checked before a
// member is touched. The input is a local copy, so its name is still at hand for the closing
// message.
QCoro::Task<void> ProductFormDialog::save()
{
    // The form stays alive while the upload is awaited, so a second press could otherwise start
    // another save. The flag is set only after the input passes its check; a refusal leaves the
    // button usable.
    if (m_saving)
        co_return;
    const ProductFormRules::Input input = currentInput();
    if (const std::optional<QString> refused = ProductFormRules::refusal(input)) {
        QivSnackBar::show(this, *refused, QivDialogType::error, kRefusalMs);
        co_return;
    }
    m_saving = true;
    QPointer<ProductFormDialog> self(this);
    QPointer<SavingDialog> saving = new SavingDialog(this);
    saving->open();

    ProductFormRules::Context context;
    context.product = m_product;
    // A failed read stops the save: a guessed category or recipe cost
    // would be stored as if it were the operator's.
    Result<QList<CategoryRecord>> categories = m_with.records->categories();
    // Starts as a successful empty list, so a product without a recipe neither reads the materials
    // nor fails because of them.
    Result<QList<RawMaterialRecord>> materials = QList<RawMaterialRecord> {};
    if (input.trackingMode == ProductFormRules::kRecipe && !input.recipe.isEmpty())
        materials = m_with.records->recipeChoices();
    context.categories = categories.valueOr({});
    context.materials = materials.valueOr({});
    context.now = now();
    const qint64 micros
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    // The clock in the context counts in milliseconds, so the last three digits come from the
    // system clock. With 5000 ms and a system reading that ends in 456 the result is 5000456. The
    // value stays within the millisecond of context.now, even when that comes from an injected
    // clock.
    context.nowMicros = context.now.toMSecsSinceEpoch() * 1000 + micros % 1000;
    context.documentsDir = m_with.documentsDir;
    const ProductWrite write = ProductFormRules::write(input, context);
    // The first error wins: categories, then materials, then the save itself. write() has already
    // run on empty lists by then, but its result reaches the records only when both reads
    // succeeded.
    Result<void> saved = !categories ? Result<void>(categories.error())
        : !materials                 ? Result<void>(materials.error())
                                     : m_with.records->saveProduct(write);
    if (!saved) {
        QIV_DEBUG("Product") << "save failed: " + saved.errorMessage();
        if (saving)
            saving->finish();
        m_saving = false;
        QivSnackBar::show(this, QStringLiteral("Gagal menyimpan: ") + saved.errorMessage(), QivDialogType::error);
        co_return;
    }

    // The upload goes on in the background after the wait; its outcome
    // only marks the row synced.
    if (m_with.pushProduct)
        co_await BoundedTask::waitAtMost(m_with.pushProduct(write.id), m_with.pushWait);
    if (saving)
        saving->finish();
    // If the dialog went away during the wait, the product is saved but neither onSaved nor the
    // success message follows.
    if (!self)
        co_return;
    // Copied before done(), which emits finished and so schedules the dialog for deletion; from
    // there on only locals are used. The host is held in a QPointer because onSaved() runs
    // arbitrary code that may remove that widget before the message is shown.
    QPointer<QWidget> host = m_context;
    std::function<void()> onSaved = m_onSaved;
    m_saving = false;
    done(Accepted);
    if (onSaved)
        onSaved();
    if (host)
        QivSnackBar::show(host, QStringLiteral("\u2705 Menu ") + input.name + QStringLiteral(" berhasil disimpan!"),
            QivDialogType::success);
}

// open() returns at once, so the caller learns of a save only through onSaved. The dialog deletes
// itself once it finishes, whether saved or cancelled, and no pointer to it is handed out.
void showProductFormDialog(QWidget *context, std::function<void()> onSaved, const std::optional<ProductRecord> &product,
    const CatalogueServices &services)
{
    auto *dialog = new ProductFormDialog(context, product, std::move(onSaved), services);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}
