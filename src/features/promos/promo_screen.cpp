/*
 * Shows the stored promos as cards in two tabs, with a floating button for adding. The constructor
 * builds the fixed frame once, then reads the products and the promos. After that loadPromos is
 * the one way to renew the screen: it refills m_rows, checks again whether the user may change
 * promos and rebuilds both card lists from scratch. The add and edit buttons lead to the form
 * dialog, the delete button to a question, and a successful save or delete comes back to
 * loadPromos, so cards are not patched in place.
 */
#include "features/promos/promo_screen.h"

#include "features/promos/promo_form_dialog.h"
#include "services/promos/promo_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Indexes into m_pages, so they have to follow the order in which the constructor adds the pages:
// loading first, tabs second.
enum PromoPage { PromoLoadingPage, PromoTabsPage };

// Adds a scrollable page to `pages` and returns the layout inside it, which buildPromoList fills
// later. Pages are matched to tabs by position alone, so the order of the calls decides which tab
// shows which list.
QVBoxLayout *promoTabPage(QStackedWidget *pages, const QString &objectName)
{
    auto *scroll = new QScrollArea(pages);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // Comes after the layout is installed, as QScrollArea needs, and gives the scroll area
    // ownership of `content`.
    scroll->setWidget(content);
    pages->addWidget(scroll);
    return column;
}

// `colourRole` is a theme token, put into the rule before QivTheme::css receives it: "@danger"
// gives "color: @danger; font-size: 12px; border: none;".
QLabel *promoLine(const QString &text, const QString &objectName, const QString &colourRole, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QivTheme::css(QStringLiteral("color: %1; font-size: 12px; border: none;").arg(colourRole)));
    return label;
}

} // namespace

PromoScreen::PromoScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("promoScreen"));
    // These rules match by object name and reach children created later, so the badges and the
    // empty-list icon made on each load need no sheet of their own. Renaming one of those objects
    // loses its style.
    setStyleSheet(QivTheme::css(QStringLiteral("#emptyListIcon { color: @borderStrong; font-size: 56px;"
                                               " font-weight: 300; }"
                                               "#discountKindBadge { color: @amberDeep; background: @amberFill;"
                                               " border-radius: @radiusButton; border: none; font-weight: 800;"
                                               " font-size: @fontXl; }"
                                               "#promoTabStrip { background: white; }")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("promoTabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 0, 12, 0);
    m_tabs = new QTabBar(strip);
    m_tabs->setObjectName(QStringLiteral("promoTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    // The titles stay blank here; loadPromos writes them together with the counts.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_tabs->setStyleSheet(QivTheme::css(
        QStringLiteral("QTabBar::tab { color: @textMuted; padding: 12px 16px; border: none; "
                       "border-bottom: 2px solid transparent; background: transparent; font-weight: 600; }"
                       "QTabBar::tab:selected { color: @amber; border-bottom: 2px solid @amber; }")));
    stripRow->addWidget(m_tabs, 1);
    column->addWidget(strip);

    m_pages = new QStackedWidget(this);
    CatalogueFormParts::addLoadingPage(m_pages, QStringLiteral("promoLoading"));
    m_tabPages = new QStackedWidget(m_pages);
    m_transactionList = promoTabPage(m_tabPages, QStringLiteral("promoTransactionPage"));
    m_productList = promoTabPage(m_tabPages, QStringLiteral("promoProductPage"));
    m_pages->addWidget(m_tabPages);
    column->addWidget(m_pages, 1);
    // Adding the first tab has already selected index 0, which is also where m_tabPages starts, so
    // the two agree before the first signal arrives.
    connect(m_tabs, &QTabBar::currentChanged, m_tabPages, &QStackedWidget::setCurrentIndex);

    // Kept out of the layout so that it can float over the lists; resizeEvent places it. It has to
    // exist before loadPromos runs, as that sets its visibility.
    m_add = CatalogueFormParts::floatingButton(
        QStringLiteral("Tambah Promo"), QStringLiteral("promoAdd"), QStringLiteral("@amber"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { showFormDialog(std::nullopt); });
    loadProducts();
    loadPromos();
}

// Runs once, from the constructor. loadPromos does not repeat it, so the form dialog offers the
// choices read at that time.
void PromoScreen::loadProducts()
{
    if (!m_with.records)
        return;
    Result<QList<ProductChoice>> products = m_with.records->productChoices();
    if (!products) {
        // The choice list stays empty; chosen ids then read "Unknown".
        QIV_DEBUG("Promo") << "products not read: " + products.errorMessage();
        return;
    }
    m_products = products.value();
}

// Without `records` an empty list takes the normal path, so both tabs count 0 and show the empty
// notice.
void PromoScreen::loadPromos()
{
    m_loading = true;
    m_pages->setCurrentIndex(PromoLoadingPage);
    Result<QList<PromoRecord>> rows
        = m_with.records ? m_with.records->promos() : Result<QList<PromoRecord>>(QList<PromoRecord> {});
    if (!rows) {
        QIV_DEBUG("Promo") << "load failed: " + rows.errorMessage();
        return;
    }
    m_rows = rows.value();
    // Who may change promos is read at each load, as the user may change.
    const bool mayChange
        = PromoRules::mayChange(m_with.signedInUser ? m_with.signedInUser() : std::nullopt, m_with.permissions);
    // Both lists are drawn from the same m_rows, and each supplies its tab's count as well as its
    // cards: three transaction promos give "Per Transaksi (3)" and three cards.
    const QList<PromoRecord> transaction = PromoRules::transactionPromos(m_rows);
    const QList<PromoRecord> product = PromoRules::productPromos(m_rows);
    m_tabs->setTabText(0, QStringLiteral("Per Transaksi (%1)").arg(transaction.size()));
    m_tabs->setTabText(1, QStringLiteral("Per Produk (%1)").arg(product.size()));
    buildPromoList(m_transactionList, transaction, mayChange);
    buildPromoList(m_productList, product, mayChange);
    m_add->setVisible(mayChange);
    // Cleared only after the titles and both lists are rebuilt, so isLoading() does not turn false
    // while old cards are still in place.
    m_loading = false;
    m_pages->setCurrentIndex(PromoTabsPage);
}

// Replaces the whole content of `list`, so it can run on the same layout at every load.
void PromoScreen::buildPromoList(QVBoxLayout *list, const QList<PromoRecord> &promos, bool mayChange)
{
    // Deleting a layout item does not delete its widget, so the widget goes first, while the item
    // can still name it. Spacings and stretches have a null widget, and deleting null does
    // nothing.
    while (QLayoutItem *item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (promos.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("promoEmpty"));
        auto *column = new QVBoxLayout(empty);
        column->addStretch(1);
        auto *icon = new QLabel(QStringLiteral("%"), empty);
        icon->setAlignment(Qt::AlignCenter);
        icon->setObjectName(QStringLiteral("emptyListIcon"));
        column->addWidget(icon);
        auto *title = new QLabel(QStringLiteral("Belum ada promo"), empty);
        title->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
        column->addWidget(title);
        auto *hint = new QLabel(QStringLiteral("Tap tombol + untuk tambah promo"), empty);
        hint->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(hint, QivTheme::Role::Caption, QivTheme::FontSize::Md);
        column->addWidget(hint);
        column->addStretch(1);
        // The stretch factor lets the notice fill the page, and the stretches inside it centre the
        // text vertically.
        list->addWidget(empty, 1);
        return;
    }
    for (const PromoRecord &promo : promos)
        list->addWidget(buildCard(promo, mayChange));
    // Room under the last card for the floating button.
    list->addSpacing(72);
    // Takes up the spare height, so that a few cards stay together at the top.
    list->addStretch(1);
}

// Returns a card without a parent; adding it to the layout in buildPromoList gives it one. The
// product count, period, minimum and description lines appear only when there is text for them.
QWidget *PromoScreen::buildCard(const PromoRecord &promo, bool mayChange)
{
    // Worked out once, as the card is built, and used for the border, the chip and the "current"
    // property. A promo that starts or ends while the screen is open shows its new status after
    // the next loadPromos.
    const PromoRules::Status status = PromoRules::status(promo, m_with.now ? m_with.now() : Clock::now());
    const bool current = status == PromoRules::Status::Active;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("promoCard"));
    card->setProperty("promoId", promo.id);
    card->setProperty("current", current);
    card->setStyleSheet(QivTheme::css(
        QStringLiteral("QFrame#promoCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(current ? QStringLiteral("@amber") : QStringLiteral("@border"))));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 10, 10);
    line->setSpacing(12);
    auto *badge = new QLabel(PromoRules::isPercent(promo) ? QStringLiteral("%") : QStringLiteral("Rp"), card);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setObjectName(QStringLiteral("discountKindBadge"));
    line->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *name = new QLabel(promo.name, card);
    name->setObjectName(QStringLiteral("promoName"));
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    titleRow->addWidget(name);
    titleRow->addWidget(CatalogueFormParts::chip(PromoRules::statusText(status),
        current ? QStringLiteral("@emerald") : QStringLiteral("@textMuted"),
        current ? QStringLiteral("@successFill") : QStringLiteral("@subtleFill"), QStringLiteral("promoStatus"), card));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(promoLine(QStringLiteral("Diskon: ") + PromoRules::valueText(promo),
        QStringLiteral("promoValueLine"), QStringLiteral("@amberDeep"), card));
    if (const std::optional<QString> count = PromoRules::productCountText(promo)) {
        texts->addWidget(promoLine(
            QStringLiteral("Produk: ") + *count, QStringLiteral("promoProductLine"), QStringLiteral("@primary"), card));
    }
    if (const std::optional<QString> period = PromoRules::periodText(promo))
        texts->addWidget(promoLine(*period, QStringLiteral("promoPeriodLine"), QStringLiteral("@danger"), card));
    if (const std::optional<QString> minimum = PromoRules::minimumText(promo))
        texts->addWidget(promoLine(*minimum, QStringLiteral("promoMinimumLine"), QStringLiteral("@textFaint"), card));
    const QString &description = promo.description;
    if (!description.isEmpty()) {
        texts->addWidget(
            promoLine(description, QStringLiteral("promoDescriptionLine"), QStringLiteral("@textMuted"), card));
    }
    // The text column takes the spare width, which keeps the buttons at the right edge.
    line->addLayout(texts, 1);

    if (mayChange) {
        auto *edit = CatalogueFormParts::iconButton(
            CatalogueIcons::icon(CatalogueIcons::Shape::Pencil, QivTheme::primary(), 20), QStringLiteral("promoEdit"),
            QSize(40, 40), card);
        // `promo` is captured by value, here and for the delete button: the parameter refers into
        // a list local to loadPromos, which is gone by the time of a click.
        connect(edit, &QPushButton::clicked, this, [this, promo] { showFormDialog(promo); });
        line->addWidget(edit, 0, Qt::AlignTop);
        auto *remove
            = CatalogueFormParts::iconButton(CatalogueIcons::icon(CatalogueIcons::Shape::Bin, QivTheme::danger(), 20),
                QStringLiteral("promoDelete"), QSize(40, 40), card);
        connect(remove, &QPushButton::clicked, this, [this, promo] { confirmDelete(promo); });
        line->addWidget(remove, 0, Qt::AlignTop);
    }
    return card;
}

// An empty `promo` opens the form for a new record. The dialog's open() returns at once, so
// whatever depends on the outcome belongs in the callback and not after the call.
void PromoScreen::showFormDialog(const std::optional<PromoRecord> &promo)
{
    QPointer<PromoScreen> self(this);
    auto *dialog = new PromoFormDialog(
        this, promo, m_products,
        [self](const QString &savedName) {
            // The callback can come long after this method has returned; the QPointer reads null
            // if the screen has been destroyed by then.
            if (!self)
                return;
            self->loadPromos();
            QivSnackBar::show(self,
                QStringLiteral("\u2705 Promo \"") + savedName + QStringLiteral("\" berhasil disimpan"),
                QivDialogType::success);
        },
        m_with);
    // The dialog lives on the heap because it outlasts this call. deleteLater waits for the event
    // loop, so the dialog still exists while it finishes closing.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

void PromoScreen::confirmDelete(const PromoRecord &promo)
{
    const QString title = QStringLiteral("Hapus Promo");
    const QString message = QStringLiteral("Hapus promo \"") + promo.name + QStringLiteral("\"?");
    // Stays empty when there are no `records`. The lambda holds references to this call's
    // arguments, so it must not be kept beyond the call.
    std::function<Result<void>()> remove;
    if (m_with.records)
        remove = [&] { return m_with.records->remove(promo.id); };
    // A false result ends here, with the rows and cards left as they are and no message from this
    // screen.
    if (!CatalogueFormParts::confirmDelete(this, m_with.confirm, title, message, QStringLiteral("Promo"), remove))
        return;
    loadPromos();
    QivSnackBar::show(this, QStringLiteral("Promo dihapus"), QivDialogType::error, 4000);
}

void PromoScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Needed at each resize, since no layout moves the button when the screen's edges move.
    CatalogueFormParts::placeFloating(m_add, this);
}
