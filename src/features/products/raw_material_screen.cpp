/*
 * Shows the raw materials as cards on a stack of three pages: loading, empty and list. loadData()
 * is the one path by which rows reach the screen: it reads the store, drops the old cards, looks
 * up the user's rights and builds a card for each row. The buttons lead to showFormDialog() and
 * confirmDelete(), and both come back to loadData() after a success, so a card is rebuilt and
 * never patched in place.
 */
#include "features/products/raw_material_screen.h"

#include "features/products/raw_material_form_dialog.h"
#include "services/catalogue/raw_material_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These values are page indexes of m_pages, so they must follow the order in which the constructor
// adds the pages: loading 0, empty 1, list 2.
enum RawMaterialPage { RawLoadingPage, RawEmptyPage, RawListPage };

} // namespace

RawMaterialScreen::RawMaterialScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("rawMaterialScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    CatalogueFormParts::addLoadingPage(m_pages, QStringLiteral("rawMaterialLoading"));
    auto *empty = new QLabel(QStringLiteral("Belum ada data bahan baku."), m_pages);
    empty->setObjectName(QStringLiteral("rawMaterialEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(empty, QivTheme::Role::Caption, QivTheme::FontSize::Lg);
    m_pages->addWidget(empty);
    m_list = CatalogueFormParts::addCardListPage(m_pages, QStringLiteral("rawMaterialList"));
    column->addWidget(m_pages);

    // Kept out of the column so that it can float over the pages; resizeEvent() puts it in its
    // place.
    m_add = CatalogueFormParts::floatingButton(
        QStringLiteral("Tambah Bahan Baku"), QStringLiteral("rawMaterialAdd"), QStringLiteral("@success"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { showFormDialog(std::nullopt); });
    // Last, because loading switches pages, fills m_list and shows or hides m_add, which must all
    // exist by now.
    loadData();
}

// Reads and rebuilds in one go. When the read fails it returns early: m_loading stays true, the
// loading page stays up, and m_rows and the old cards remain untouched until a later load
// succeeds.
void RawMaterialScreen::loadData()
{
    m_loading = true;
    m_pages->setCurrentIndex(RawLoadingPage);
    Result<QList<RawMaterialRecord>> rows = m_with.records->rawMaterials();
    if (!rows) {
        QIV_DEBUG("RawMaterial") << "load failed: " + rows.errorMessage();
        return;
    }
    m_rows = rows.value();
    // takeAt() hands over the layout item, and the item does not own its card, so both are deleted
    // here.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Who may do what is read at each load, as the signed-in user may change.
    const std::optional<User> user = m_with.signedInUser ? m_with.signedInUser() : std::nullopt;
    // Worked out once for the whole load, so the cards and the add button agree on what the user
    // may do.
    const bool mayManage = RawMaterialRules::mayManage(user);
    const bool mayDelete = RawMaterialRules::mayDelete(user);
    for (const RawMaterialRecord &material : std::as_const(m_rows))
        m_list->addWidget(buildCard(material, mayManage, mayDelete));
    m_add->setVisible(mayManage);
    m_loading = false;
    m_pages->setCurrentIndex(m_rows.isEmpty() ? RawEmptyPage : RawListPage);
}

// The card has no parent until loadData() adds it to the list. A user who may manage gets the
// pencil where others see the stock text; the bin depends on its own right and can stand beside
// either.
QWidget *RawMaterialScreen::buildCard(const RawMaterialRecord &material, bool mayManage, bool mayDelete)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("rawMaterialCard"));
    card->setProperty("rawMaterialId", material.id);
    QivTheme::setRole(card, QivTheme::Role::Card);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 10, 10);
    line->setSpacing(12);
    auto *icon = new QLabel(card);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(CatalogueIcons::pixmap(CatalogueIcons::Shape::Box, QivTheme::success(), 26));
    icon->setStyleSheet(
        QivTheme::css(QStringLiteral("background: @successFill; border-radius: @radiusButton; border: none;")));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(material.name.value_or(QString()), card);
    name->setObjectName(QStringLiteral("rawMaterialName"));
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    auto *detail = new QLabel(RawMaterialRules::cardLine(material), card);
    detail->setObjectName(QStringLiteral("rawMaterialLine"));
    QivTheme::setRole(detail, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    texts->addWidget(name);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    if (mayManage) {
        auto *edit = CatalogueFormParts::iconButton(
            CatalogueIcons::icon(CatalogueIcons::Shape::Pencil, QivTheme::primary(), 20),
            QStringLiteral("rawMaterialEdit"), QSize(40, 40), card);
        // The button holds its own copy of the record, as the next load replaces m_rows. The form
        // therefore opens with the values of the last load.
        connect(edit, &QPushButton::clicked, this, [this, material] { showFormDialog(material); });
        line->addWidget(edit);
    } else {
        auto *stock = new QLabel(RawMaterialRules::stockText(material), card);
        stock->setObjectName(QStringLiteral("rawMaterialStockText"));
        stock->setProperty("isOut", RawMaterialRules::isOut(material));
        // The colour token replaces %1 before the text reaches css(), so it is handled there like
        // a token written in the sheet itself.
        stock->setStyleSheet(QivTheme::css(
            QStringLiteral("font-weight: 700; border: none; color: %1;")
                .arg(RawMaterialRules::isOut(material) ? QStringLiteral("@danger") : QStringLiteral("@successDeep"))));
        line->addWidget(stock);
    }
    if (mayDelete) {
        auto *remove
            = CatalogueFormParts::iconButton(CatalogueIcons::icon(CatalogueIcons::Shape::Bin, QivTheme::danger(), 20),
                QStringLiteral("rawMaterialDelete"), QSize(40, 40), card);
        connect(remove, &QPushButton::clicked, this, [this, material] { confirmDelete(material); });
        line->addWidget(remove);
    }
    return card;
}

// Opens the form and returns at once; the result arrives later through the callback. With no
// material the form adds a new one.
void RawMaterialScreen::showFormDialog(const std::optional<RawMaterialRecord> &material)
{
    // The callback may run after this screen is gone, so it holds a guarded pointer and checks it
    // before use.
    QPointer<RawMaterialScreen> self(this);
    auto *form = new RawMaterialFormDialog(
        this, material,
        [self](const QString &typedName) {
            if (!self)
                return;
            // Reloads first, so the notice appears with the new row already in the list.
            self->loadData();
            QivSnackBar::show(self,
                QStringLiteral("\u2705 Bahan \"") + typedName + QStringLiteral("\" berhasil disimpan!"),
                QivDialogType::success);
        },
        m_with);
    // open() does not wait, so the form lives on the heap and frees itself once finished, whether
    // saved or cancelled.
    connect(form, &QDialog::finished, form, &QObject::deleteLater);
    form->open();
}

void RawMaterialScreen::confirmDelete(const RawMaterialRecord &material)
{
    const QString title = QStringLiteral("Hapus Bahan Baku?");
    const QString message
        = QStringLiteral("Hapus \"") + material.name.value_or(QString()) + QStringLiteral("\" dari database?");
    // The deletion is passed in as a step for the helper to run. It captures by reference, which
    // holds because it is used within this call; a false answer skips the reload.
    if (!CatalogueFormParts::confirmDelete(this, m_with.confirm, title, message, QStringLiteral("RawMaterial"),
            [&] { return m_with.records->deleteRawMaterial(material.id); }))
        return;
    loadData();
}

void RawMaterialScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CatalogueFormParts::placeFloating(m_add, this);
}
