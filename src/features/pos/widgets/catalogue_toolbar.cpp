/*
 * Builds the catalogue's two control rows once and lets sync() write a View into them. Clicks and
 * typing leave as signals; the choice takes effect when the owner answers with another sync().
 * Checkable buttons change by themselves on a click, so their handlers first restore the last
 * View, kept in m_view, and then emit. While code is filling the controls, m_syncing is set and
 * the search handler stays silent.
 */
#include "features/pos/widgets/catalogue_toolbar.h"

#include "features/pos/widgets/pos_icons.h"
#include "ui/widgets/brand_logo.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maps a grid size key to its icon, for the segments and the cycle button alike. "small" has no
// test of its own and shares the fallback with unknown keys, so a key added elsewhere shows the
// small grid icon until it is listed here.
PosIcons::Shape sizeIcon(const QString &gridSize)
{
    if (gridSize == QLatin1String("list"))
        return PosIcons::Shape::ViewList;
    if (gridSize == QLatin1String("medium"))
        return PosIcons::Shape::GridTiles;
    if (gridSize == QLatin1String("large"))
        return PosIcons::Shape::GridRows;
    return PosIcons::Shape::GridSmall;
}

// Both colours are read once, while the program's globals are initialised, so the theme functions
// must work before a QApplication exists.
const QColor kToolbarInk = QivTheme::textMuted();
const QColor kToolbarAccent = QivTheme::primary();

} // namespace

// Child widgets get their fixed looks and connections here, while whatever depends on the View is
// left to sync(). Place in a row follows the order of the addWidget() calls.
CatalogueToolbar::CatalogueToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("catalogueToolbar"));
    // A QWidget subclass does not paint the background from its style sheet unless this attribute
    // is set.
    setAttribute(Qt::WA_StyledBackground);
    // Buttons are matched by the posRole property, set where they are created. An object name
    // outranks a property in a style sheet, so rawMaterialButton keeps the square shape's radius
    // but replaces its fill and border.
    setStyleSheet(QivTheme::css(QStringLiteral("#catalogueToolbar { background: white; }"
                                               "QPushButton[posRole=\"square\"] { background: @subtleFill;"
                                               " border: 1px solid @border; border-radius: 8px; }"
                                               "QPushButton[posRole=\"square\"]:checked { background: @primaryFill;"
                                               " border-color: @primary; }"
                                               "QPushButton#rawMaterialButton { background: @emerald; border: none; }"
                                               "QToolButton[posRole=\"segment\"] { background: transparent;"
                                               " border: none; border-radius: 6px; }"
                                               "QToolButton[posRole=\"segment\"]:checked { background: @primary; }"
                                               "#sizeSegments { background: @subtleFill; border: 1px solid @border;"
                                               " border-radius: 8px; }"
                                               "QLineEdit#searchField { background: @inputFill;"
                                               " border: 1px solid @border; border-radius: 8px;"
                                               " padding-left: 6px; font-size: 14px; }"
                                               "QPushButton#customButton { background: @primary; color: white;"
                                               " border: none; border-radius: 8px;"
                                               " padding: 0 12px; font-weight: 600; }")));
    auto *outer = new QVBoxLayout(this);
    // There is no bottom margin, so the divider added last lies on the toolbar's lower edge.
    outer->setContentsMargins(12, 8, 12, 0);
    outer->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *logo = new BrandLogo(90, this);
    m_logo = logo;
    m_logo->setObjectName(QStringLiteral("toolbarLogo"));
    m_logo->setFixedSize(90, 28);
    m_logo->setAlignment(Qt::AlignCenter);
    // The image is fitted into 90 by 28 px without distortion: one of 90 by 45 would become 56 by
    // 28. Without an image the label shows text, which gets a font and colour instead.
    if (logo->showsImage())
        m_logo->setPixmap(m_logo->pixmap().scaled(90, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_logo->setStyleSheet(QivTheme::css(QStringLiteral("color: @primary; font-size: 17px; font-weight: 800;")));
    first->addWidget(m_logo);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari menu..."));
    m_search->setFixedHeight(kControlHeight);
    m_search->setMinimumWidth(80);
    m_search->addAction(PosIcons::icon(PosIcons::Shape::Search, QivTheme::textFaint(), 18), QLineEdit::LeadingPosition);
    m_clear = new QToolButton(m_search);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setIcon(PosIcons::icon(PosIcons::Shape::Clear, QivTheme::textSecondary(), 16));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_clear->setToolTip(QStringLiteral("Hapus pencarian"));
    // The line edit gets a layout of its own, in which the stretch pushes the clear button to the
    // right, 6 px from the edge. The button thus follows the field when it is resized.
    auto *searchLayout = new QHBoxLayout(m_search);
    searchLayout->setContentsMargins(0, 0, 6, 0);
    searchLayout->addStretch(1);
    searchLayout->addWidget(m_clear);
    m_clear->hide();
    // textEdited reports typing and not setText(), so filling the field from code does not start a
    // search. The flag guards the same rule a second time.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_syncing)
            Q_EMIT searchEdited(text);
    });
    // Clearing is reported by its own signal. The button itself disappears when sync() or
    // setSearchText() next runs with an empty text.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        Q_EMIT searchCleared();
    });
    first->addWidget(m_search, 1);

    m_camera = squareButton(QStringLiteral("cameraButton"), QStringLiteral("Scan barcode"));
    m_camera->setIcon(PosIcons::icon(PosIcons::Shape::Scan, kToolbarInk, 20));
    connect(m_camera, &QPushButton::clicked, this, &CatalogueToolbar::cameraRequested);
    first->addWidget(m_camera);

    m_rawMaterial = squareButton(QStringLiteral("rawMaterialButton"), QStringLiteral("Stok Bahan Baku"));
    m_rawMaterial->setIcon(PosIcons::icon(PosIcons::Shape::Inventory, Qt::white, 20));
    connect(m_rawMaterial, &QPushButton::clicked, this, &CatalogueToolbar::rawMaterialRequested);
    first->addWidget(m_rawMaterial);

    m_segmentBox = new QWidget(this);
    m_segmentBox->setObjectName(QStringLiteral("sizeSegments"));
    m_segmentBox->setAttribute(Qt::WA_StyledBackground);
    auto *segments = new QHBoxLayout(m_segmentBox);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Tooltips and size keys are two lists matched by position, so they must be changed together:
    // index 2 is "Grid Sedang" and "medium". The keys must also equal those used by sizeIcon() and
    // View::gridSize.
    const QStringList tooltips { QStringLiteral("Daftar"), QStringLiteral("Grid Kecil"), QStringLiteral("Grid Sedang"),
        QStringLiteral("Grid Besar") };
    const QStringList sizes { QStringLiteral("list"), QStringLiteral("small"), QStringLiteral("medium"),
        QStringLiteral("large") };
    for (int i = 0; i < sizes.size(); ++i) {
        auto *segment = new QToolButton(m_segmentBox);
        segment->setObjectName(QStringLiteral("sizeSegment_") + sizes.at(i));
        segment->setProperty("posRole", QStringLiteral("segment"));
        segment->setProperty("gridSize", sizes.at(i));
        segment->setToolTip(tooltips.at(i));
        segment->setCheckable(true);
        segment->setFixedSize(34, kControlHeight);
        segment->setIconSize(QSize(18, 18));
        // Qt has already flipped the segment when this runs. With "small" active, a click on
        // "large" would leave both checked, so sync() first restores "small" and the signal then
        // carries "large". The key is captured by value because the list is local to the
        // constructor.
        connect(segment, &QToolButton::clicked, this, [this, size = sizes.at(i)] {
            sync(m_view);
            Q_EMIT gridSizeChosen(size);
        });
        segments->addWidget(segment);
        m_segments << segment;
    }
    first->addWidget(m_segmentBox);

    m_cycle = new QToolButton(this);
    m_cycle->setObjectName(QStringLiteral("sizeCycle"));
    m_cycle->setFixedSize(kControlHeight, kControlHeight);
    m_cycle->setIconSize(QSize(20, 20));
    m_cycle->setToolTip(QStringLiteral("Ukuran tampilan"));
    m_cycle->setStyleSheet(QivTheme::css(
        QStringLiteral("QToolButton { background: @subtleFill; border: 1px solid @border; border-radius: 8px; }")));
    // The button does not work out the next size; it reports the click, and the new size arrives
    // with the next View.
    connect(m_cycle, &QToolButton::clicked, this, &CatalogueToolbar::gridSizeCycled);
    first->addWidget(m_cycle);

    m_categoryToggle = squareButton(QStringLiteral("categoryGridToggle"), QStringLiteral("Tampilan kategori"));
    m_categoryToggle->setCheckable(true);
    connect(m_categoryToggle, &QPushButton::clicked, this, [this] {
        // Takes back the button's own toggle, so that it shows the View's state until the owner
        // changes it.
        sync(m_view);
        Q_EMIT categoryGridToggled();
    });
    first->addWidget(m_categoryToggle);
    outer->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    m_categories = new QivComboBox(this);
    m_categories->setObjectName(QStringLiteral("categoryDropDown"));
    m_categories->setFixedHeight(kControlHeight);
    m_categories->setStyleSheet(QStringLiteral("font-size: 13px;"));
    // activated fires when the user picks an entry, not when sync() refills the list, so no guard
    // is needed. Picking the current entry again is reported too.
    connect(m_categories, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_categories->itemData(index);
        // An entry without data counts as "all", the key of the first entry.
        Q_EMIT categoryChosen(value.isNull() || !value.isValid() ? QStringLiteral("all") : value.toString());
    });
    second->addWidget(m_categories);
    second->addStretch(1);
    m_custom = new QPushButton(QStringLiteral("Custom"), this);
    m_custom->setObjectName(QStringLiteral("customButton"));
    m_custom->setIcon(PosIcons::icon(PosIcons::Shape::Plus, Qt::white, 18));
    m_custom->setFixedHeight(kControlHeight);
    connect(m_custom, &QPushButton::clicked, this, &CatalogueToolbar::customRequested);
    second->addWidget(m_custom);
    outer->addLayout(second);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    outer->addWidget(divider);
    // Applies the default View, which sets the first icons, visibility and categories. It has to
    // come after all controls exist.
    sync(m_view);
}

// Sets the shared size, cursor and the posRole that the style sheet looks for. The toolbar owns
// the button; icon, connection and place in the row are up to the caller.
QPushButton *CatalogueToolbar::squareButton(const QString &objectName, const QString &tooltip)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setProperty("posRole", QStringLiteral("square"));
    button->setToolTip(tooltip);
    button->setFixedSize(kControlHeight, kControlHeight);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Changes the field without emitting searchEdited, so the caller has to act on the text itself.
// m_view keeps its old query, and a later sync() replaces this text unless its View carries the
// same one.
void CatalogueToolbar::setSearchText(const QString &text)
{
    m_syncing = true;
    m_search->setText(text);
    m_syncing = false;
    m_clear->setVisible(!text.isEmpty());
}

// Writes the complete View into the controls, so it can be repeated at any time with the same
// result. The click handlers pass m_view itself, which makes the copy below a harmless
// self-assignment.
void CatalogueToolbar::sync(const View &view)
{
    m_syncing = true;
    m_view = view;
    m_logo->setVisible(view.wide);
    // setText() moves the cursor to the end. Skipping it for equal text lets the cashier type in
    // the middle of a word while each edit comes back through sync().
    if (m_search->text() != view.searchQuery)
        m_search->setText(view.searchQuery);
    m_clear->setVisible(!view.searchQuery.isEmpty());
    m_rawMaterial->setVisible(view.canManageStock);
    m_segmentBox->setVisible(view.wide);
    m_cycle->setVisible(!view.wide);
    for (QToolButton *segment : std::as_const(m_segments)) {
        // Exactly the matching segment is checked. An unknown size leaves all of them unchecked,
        // although the cycle button still shows the fallback icon.
        const bool chosen = segment->property("gridSize").toString() == view.gridSize;
        segment->setChecked(chosen);
        segment->setIcon(PosIcons::icon(
            sizeIcon(segment->property("gridSize").toString()), chosen ? QColor(Qt::white) : kToolbarInk, 18));
    }
    m_cycle->setIcon(PosIcons::icon(sizeIcon(view.gridSize), kToolbarInk, 20));
    m_categoryToggle->setChecked(view.showCategoryGrid);
    m_categoryToggle->setIcon(
        PosIcons::icon(PosIcons::Shape::Category, view.showCategoryGrid ? kToolbarAccent : kToolbarInk, 20));

    m_categories->setFixedWidth(view.wide ? kWideDropDown : kNarrowDropDown);
    // The list is rebuilt from scratch on each call, with "all" first, so index 0 exists even when
    // there are no categories. A category without a name gets a blank entry that still carries its
    // id.
    m_categories->clear();
    m_categories->addItem(QStringLiteral("Semua Kategori"), QStringLiteral("all"));
    for (const CategoryRecord &category : view.categories)
        m_categories->addItem(category.name.value_or(QString()), category.id);
    const int shown = m_categories->findData(view.selectedCategoryId);
    // findData() returns -1 if the selected category is no longer in the list, and the first entry
    // is shown instead. This changes the display alone; m_view keeps the id, and categoryChosen is
    // not emitted.
    m_categories->setCurrentIndex(shown < 0 ? 0 : shown);
    m_custom->setVisible(view.allowCustomAmount);
    m_syncing = false;
}
