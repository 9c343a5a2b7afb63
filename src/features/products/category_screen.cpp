/*
 * Lists the stored categories as cards and opens the category form for a new or an existing one.
 * Each load reads the rows afresh, throws away the old cards and builds one for each row. The form
 * does not hand its result back: its callback triggers another load, so what is shown comes from
 * storage and not from what was typed.
 */
#include "features/products/category_screen.h"

#include "features/products/category_form_dialog.h"
#include "services/catalogue/category_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

CategoryScreen::CategoryScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("categoryScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    // The order of these two calls fixes the page numbers loadData() switches between: 0 is the
    // loading page, 1 the list.
    CatalogueFormParts::addLoadingPage(m_pages, QStringLiteral("categoryLoading"));
    m_list = CatalogueFormParts::addCardListPage(m_pages, QStringLiteral("categoryList"));
    column->addWidget(m_pages);

    // The button is in no layout, so that it can float over the list; resizeEvent() has to place
    // it.
    m_add = CatalogueFormParts::floatingButton(
        QStringLiteral("Kategori Baru"), QStringLiteral("categoryAdd"), QStringLiteral("@primary"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { showFormDialog(std::nullopt); });
    // Must come last: loading uses the page stack and the list layout made above.
    loadData();
}

void CategoryScreen::loadData()
{
    m_loading = true;
    m_pages->setCurrentIndex(0);
    Result<QList<CategoryRecord>> rows = m_with.records->categoriesByName();
    if (!rows) {
        QIV_DEBUG("Category") << "load failed: " + rows.errorMessage();
        return;
    }
    m_rows = rows.value();
    // takeAt() gives up the layout item but does not delete the card it holds, so both are deleted
    // here. Without the first delete the old cards would stay behind under the new ones.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const CategoryRecord &category : std::as_const(m_rows))
        m_list->addWidget(buildCard(category));
    m_loading = false;
    m_pages->setCurrentIndex(1);
}

// The card is made without a parent; adding it to the list's layout gives it one, and with that an
// owner.
QWidget *CategoryScreen::buildCard(const CategoryRecord &category)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("categoryCard"));
    card->setProperty("categoryId", category.id);
    QivTheme::setRole(card, QivTheme::Role::Card);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(16, 10, 10, 10);
    line->setSpacing(12);
    auto *icon = new QLabel(CategoryRules::listIcon(category), card);
    icon->setObjectName(QStringLiteral("categoryIcon"));
    icon->setFixedWidth(40);
    icon->setStyleSheet(QStringLiteral("font-size: 24pt; border: none;"));
    line->addWidget(icon);
    auto *name = new QLabel(category.name.value_or(QString()), card);
    name->setObjectName(QStringLiteral("categoryName"));
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    line->addWidget(name, 1);
    auto *edit
        = CatalogueFormParts::iconButton(CatalogueIcons::icon(CatalogueIcons::Shape::Pencil, QivTheme::primary(), 20),
            QStringLiteral("categoryEdit"), QSize(40, 40), card);
    // The record is captured by value, since m_rows is replaced at the next load and a reference
    // into it would dangle.
    connect(edit, &QPushButton::clicked, this, [this, category] { showFormDialog(category); });
    line->addWidget(edit);
    return card;
}

void CategoryScreen::showFormDialog(const std::optional<CategoryRecord> &category)
{
    // The callback may run after this screen has gone, so it checks a guarded pointer and not a
    // bare `this`.
    QPointer<CategoryScreen> self(this);
    auto *form = new CategoryFormDialog(
        this, category,
        [self] {
            if (self)
                self->loadData();
        },
        m_with);
    connect(form, &QDialog::finished, form, &QObject::deleteLater);
    form->open();
}

void CategoryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CatalogueFormParts::placeFloating(m_add, this);
}
