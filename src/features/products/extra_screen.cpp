/*
 * Shows the extra groups as expandable cards, with ways to add, change and, for permitted users,
 * delete one. A load reads the groups and the product choices together, rebuilds every card and
 * then picks the empty or the list page. Both saving and deleting end in a new load followed by a
 * notice, so the cards are not patched in place. The product choices read by the load are kept for
 * the group dialog, which receives them as they were at that time.
 */
#include "features/products/extra_screen.h"

#include "features/products/extra_group_dialog.h"
#include "services/catalogue/extra_group_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/flow_layout.h"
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

// The values are used as page numbers in m_pages, so they must stay in the order in which the
// constructor adds the pages.
enum ExtraPage { ExtraLoadingPage, ExtraEmptyPage, ExtraListPage };

QWidget *extraEmptyPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("extraEmpty"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(CatalogueIcons::pixmap(CatalogueIcons::Shape::PlusCircle, QivTheme::borderStrong(), 64));
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Belum ada master ekstra"), page);
    title->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Tekan tombol di bawah untuk menambah"), page);
    hint->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(hint, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    column->addWidget(hint);
    column->addStretch(1);
    return page;
}

} // namespace

ExtraScreen::ExtraScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("extraScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    CatalogueFormParts::addLoadingPage(m_pages, QStringLiteral("extraLoading"));
    // Second on purpose, between the loading page and the list, to match ExtraPage.
    m_pages->addWidget(extraEmptyPage(m_pages));
    m_list = CatalogueFormParts::addCardListPage(m_pages, QStringLiteral("extraList"));
    column->addWidget(m_pages);
    m_add = CatalogueFormParts::floatingButton(
        QStringLiteral("Master Ekstra Baru"), QStringLiteral("extraAdd"), QStringLiteral("@primary"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { showMainDialog(std::nullopt); });
    // Comes after the pages and the list layout, which it fills.
    loadData();
}

void ExtraScreen::loadData()
{
    m_loading = true;
    m_pages->setCurrentIndex(ExtraLoadingPage);
    // Both reads are done before a member is replaced. If either fails, m_groups, m_products and
    // the cards stay as they were, and groups from one load are not paired with products from
    // another.
    Result<QList<ExtraGroupRecord>> groups = m_with.records->extraGroups();
    Result<QList<ProductChoice>> products = m_with.records->extraProductChoices();
    if (!groups || !products) {
        // Names the error of the groups if that read failed, even when both did; otherwise that of
        // the products.
        QIV_DEBUG("Extra") << "load failed: " + (groups ? products.errorMessage() : groups.errorMessage());
        return;
    }
    m_groups = groups.value();
    m_products = products.value();
    // The list also holds the spacing added at its end by the previous load. That item has no
    // widget, so the first delete gets a null pointer and does nothing; taking it out as well
    // keeps the gaps from piling up with each load.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The role is read at each load, as the signed-in user may change.
    const bool mayDelete = ExtraGroupRules::mayDelete(m_with.signedInUser ? m_with.signedInUser() : std::nullopt);
    for (const ExtraGroupRecord &group : std::as_const(m_groups))
        m_list->addWidget(buildCard(group, mayDelete));
    // Room under the last card for the floating button.
    m_list->addSpacing(72);
    m_loading = false;
    m_pages->setCurrentIndex(m_groups.isEmpty() ? ExtraEmptyPage : ExtraListPage);
}

// `mayDelete` is worked out once per load and passed in, so all cards of one load agree. A change
// of user shows only after the next load.
QWidget *ExtraScreen::buildCard(const ExtraGroupRecord &group, bool mayDelete)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("extraCard"));
    card->setProperty("groupId", group.id);
    QivTheme::setRole(card, QivTheme::Role::Card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 10, 10);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *name = new QLabel(group.name, card);
    name->setObjectName(QStringLiteral("extraName"));
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    texts->addWidget(name);
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    // Colours are picked by comparing the chip's wording, so these texts must match what
    // ExtraGroupRules::chips() returns. A reworded chip would still appear, but in the muted
    // default. Note that "Pilih Satu" here is not the "Satu Pilihan" of the group dialog's
    // selector.
    for (const QString &text : ExtraGroupRules::chips(group)) {
        QString colour = QStringLiteral("@textMuted");
        QString fill = QStringLiteral("@subtleFill");
        if (text == QLatin1String("Banyak Pilihan")) {
            colour = QStringLiteral("@blue");
            fill = QStringLiteral("@blueFill");
        } else if (text == QLatin1String("Pilih Satu")) {
            colour = QStringLiteral("@primary");
            fill = QStringLiteral("@primaryFill");
        } else if (text == QLatin1String("Wajib")) {
            colour = QStringLiteral("@amberDeep");
            fill = QStringLiteral("@amberFill");
        }
        chipRow->addWidget(CatalogueFormParts::chip(text, colour, fill, QStringLiteral("extraChip"), card));
    }
    chipRow->addStretch(1);
    texts->addLayout(chipRow);
    header->addLayout(texts, 1);

    auto *edit
        = CatalogueFormParts::iconButton(CatalogueIcons::icon(CatalogueIcons::Shape::Pencil, QivTheme::primary(), 20),
            QStringLiteral("extraEdit"), QSize(40, 40), card);
    edit->setToolTip(QStringLiteral("Edit"));
    // The handlers hold their own copy of the group, since m_groups is replaced by each load.
    connect(edit, &QPushButton::clicked, this, [this, group] { showMainDialog(group); });
    header->addWidget(edit);
    // Without the right to delete, the button is not created at all, so the card offers no way to
    // reach confirmDelete().
    if (mayDelete) {
        auto *remove
            = CatalogueFormParts::iconButton(CatalogueIcons::icon(CatalogueIcons::Shape::Bin, QivTheme::danger(), 20),
                QStringLiteral("extraDelete"), QSize(40, 40), card);
        remove->setToolTip(QStringLiteral("Hapus"));
        connect(remove, &QPushButton::clicked, this, [this, group] { confirmDelete(group); });
        header->addWidget(remove);
    }
    auto *expand = CatalogueFormParts::iconButton(
        CatalogueIcons::icon(CatalogueIcons::Shape::Chevron, QivTheme::textMuted(), 18), QStringLiteral("extraExpand"),
        QSize(36, 40), card);
    // Only a checkable button emits toggled(), which drives the option area below. It starts
    // unchecked, matching the hidden options.
    expand->setCheckable(true);
    header->addWidget(expand);
    column->addLayout(header);

    auto *options = new QWidget(card);
    options->setObjectName(QStringLiteral("extraOptions"));
    auto *flow = new FlowLayout(options, 6, 6);
    if (group.options.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada opsi"), options);
        none->setObjectName(QStringLiteral("extraNoOptions"));
        QivTheme::setRole(none, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        flow->addWidget(none);
    }
    for (const ExtraOptionRecord &option : group.options) {
        flow->addWidget(CatalogueFormParts::chip(ExtraGroupRules::optionText(option), QStringLiteral("@textStrong"),
            QStringLiteral("@subtleFill"), QStringLiteral("extraOptionChip"), options));
    }
    // Hidden explicitly before the connection is made, because toggled() fires on changes and
    // would not set the first state. The chips are built even while hidden, so expanding a card
    // reads nothing from storage.
    options->setVisible(false);
    column->addWidget(options);
    connect(expand, &QPushButton::toggled, options, &QWidget::setVisible);
    return card;
}

// Without a group the dialog adds a new one, otherwise it changes the given one. It keeps a
// reference to m_micros, so this screen has to outlive it.
void ExtraScreen::showMainDialog(const std::optional<ExtraGroupRecord> &group)
{
    QPointer<ExtraScreen> self(this);
    auto *dialog = new ExtraGroupDialog(
        this, group, m_products, m_micros,
        [self] {
            if (!self)
                return;
            // The reload comes first, so the notice appears over a list that already contains the
            // saved group.
            self->loadData();
            QivSnackBar::show(self, QStringLiteral("Master Ekstra berhasil disimpan!"), QivDialogType::confirm, 4000);
        },
        m_with);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

void ExtraScreen::confirmDelete(const ExtraGroupRecord &group)
{
    const QString &name = group.name;
    const QString title = QStringLiteral("Hapus Master Ekstra");
    const QString message = QStringLiteral("Yakin ingin menghapus \"") + name
        + QStringLiteral("\"? Semua sub-ekstra yang terhubung juga akan dihapus.");
    // The question and the deletion both go through the shared helper, and a false answer ends
    // here without a reload or a notice. The lambda captures by reference, so it must be run
    // before the helper returns and may not be kept for later.
    if (!CatalogueFormParts::confirmDelete(this, m_with.confirm, title, message, QStringLiteral("Extra"),
            [&] { return m_with.records->deleteExtraGroup(group.id); }))
        return;
    loadData();
    QivSnackBar::show(this, QLatin1Char('"') + name + QStringLiteral("\" dihapus"), QivDialogType::error, 4000);
}

void ExtraScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating button belongs to no layout, so nothing else moves it when the screen changes
    // size.
    CatalogueFormParts::placeFloating(m_add, this);
}
