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
#include "utils/row_value.h"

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

enum PromoPage { PromoLoadingPage, PromoTabsPage };

QVBoxLayout *promoTabPage(QStackedWidget *pages, const QString &objectName)
{
    auto *scroll = new QScrollArea(pages);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QivTheme::transparentScrollStyle());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(content);
    pages->addWidget(scroll);
    return column;
}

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
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("promoTabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#promoTabStrip { background: white; }"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 0, 12, 0);
    m_tabs = new QTabBar(strip);
    m_tabs->setObjectName(QStringLiteral("promoTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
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
    connect(m_tabs, &QTabBar::currentChanged, m_tabPages, &QStackedWidget::setCurrentIndex);

    m_add = CatalogueFormParts::floatingButton(
        QStringLiteral("Tambah Promo"), QStringLiteral("promoAdd"), QStringLiteral("@amber"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { showFormDialog(std::nullopt); });
    loadProducts();
    loadPromos();
}

void PromoScreen::loadProducts()
{
    if (!m_with.productChoices)
        return;
    Result<QList<QVariantMap>> products = m_with.productChoices();
    if (!products) {
        // The choice list stays empty; chosen ids then read "Unknown".
        QIV_DEBUG("Promo") << "products not read: " + products.errorMessage();
        return;
    }
    m_products = products.value();
}

void PromoScreen::loadPromos()
{
    m_loading = true;
    m_pages->setCurrentIndex(PromoLoadingPage);
    Result<QList<QVariantMap>> rows = m_with.rows ? m_with.rows() : Result<QList<QVariantMap>>(QList<QVariantMap> {});
    if (!rows) {
        QIV_DEBUG("Promo") << "load failed: " + rows.errorMessage();
        return;
    }
    m_rows = rows.value();
    // Who may change promos is read at each load, as the user may change.
    const bool mayChange
        = PromoRules::mayChange(m_with.signedInUser ? m_with.signedInUser() : std::nullopt, m_with.permissions);
    const QList<QVariantMap> transaction = PromoRules::transactionPromos(m_rows);
    const QList<QVariantMap> product = PromoRules::productPromos(m_rows);
    m_tabs->setTabText(0, QStringLiteral("Per Transaksi (%1)").arg(transaction.size()));
    m_tabs->setTabText(1, QStringLiteral("Per Produk (%1)").arg(product.size()));
    buildPromoList(m_transactionList, transaction, mayChange);
    buildPromoList(m_productList, product, mayChange);
    m_add->setVisible(mayChange);
    m_loading = false;
    m_pages->setCurrentIndex(PromoTabsPage);
}

void PromoScreen::buildPromoList(QVBoxLayout *list, const QList<QVariantMap> &rows, bool mayChange)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (rows.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("promoEmpty"));
        auto *column = new QVBoxLayout(empty);
        column->addStretch(1);
        auto *icon = new QLabel(QStringLiteral("%"), empty);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QivTheme::css(QStringLiteral("color: @borderStrong; font-size: 56px; font-weight: 300;")));
        column->addWidget(icon);
        auto *title = new QLabel(QStringLiteral("Belum ada promo"), empty);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QivTheme::titleStyle(16));
        column->addWidget(title);
        auto *hint = new QLabel(QStringLiteral("Tap tombol + untuk tambah promo"), empty);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QivTheme::captionStyle(13));
        column->addWidget(hint);
        column->addStretch(1);
        list->addWidget(empty, 1);
        return;
    }
    for (const QVariantMap &row : rows)
        list->addWidget(buildCard(row, mayChange));
    // Room under the last card for the floating button.
    list->addSpacing(72);
    list->addStretch(1);
}

QWidget *PromoScreen::buildCard(const QVariantMap &row, bool mayChange)
{
    const PromoRules::Status status = PromoRules::status(row, m_with.now ? m_with.now() : Clock::now());
    const bool current = status == PromoRules::Status::Active;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("promoCard"));
    card->setProperty("promoId", row.value(QStringLiteral("id")));
    card->setProperty("current", current);
    card->setStyleSheet(QivTheme::css(
        QStringLiteral("QFrame#promoCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(current ? QStringLiteral("@amber") : QStringLiteral("@border"))));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 10, 10);
    line->setSpacing(12);
    auto *badge = new QLabel(PromoRules::isPercent(row) ? QStringLiteral("%") : QStringLiteral("Rp"), card);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QivTheme::css(QStringLiteral("color: @amberDeep; background: @amberFill; border-radius: 10px; "
                                                      "border: none; font-weight: 800; font-size: 16px;")));
    line->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *name = new QLabel(RowValue::text(row, QStringLiteral("name")).value_or(QString()), card);
    name->setObjectName(QStringLiteral("promoName"));
    name->setStyleSheet(
        QivTheme::css(QStringLiteral("font-weight: 700; font-size: 15px; color: @textOnSurface; border: none;")));
    titleRow->addWidget(name);
    titleRow->addWidget(CatalogueFormParts::chip(PromoRules::statusText(status),
        current ? QStringLiteral("@emerald") : QStringLiteral("@textMuted"),
        current ? QStringLiteral("@successFill") : QStringLiteral("@subtleFill"), QStringLiteral("promoStatus"), card));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(promoLine(QStringLiteral("Diskon: ") + PromoRules::valueText(row),
        QStringLiteral("promoValueLine"), QStringLiteral("@amberDeep"), card));
    if (const std::optional<QString> count = PromoRules::productCountText(row)) {
        texts->addWidget(promoLine(
            QStringLiteral("Produk: ") + *count, QStringLiteral("promoProductLine"), QStringLiteral("@primary"), card));
    }
    if (const std::optional<QString> period = PromoRules::periodText(row))
        texts->addWidget(promoLine(*period, QStringLiteral("promoPeriodLine"), QStringLiteral("@danger"), card));
    if (const std::optional<QString> minimum = PromoRules::minimumText(row))
        texts->addWidget(promoLine(*minimum, QStringLiteral("promoMinimumLine"), QStringLiteral("@textFaint"), card));
    const QString description = RowValue::text(row, QStringLiteral("description")).value_or(QString());
    if (!description.isEmpty()) {
        texts->addWidget(
            promoLine(description, QStringLiteral("promoDescriptionLine"), QStringLiteral("@textMuted"), card));
    }
    line->addLayout(texts, 1);

    if (mayChange) {
        auto *edit = CatalogueFormParts::iconButton(
            CatalogueIcons::icon(CatalogueIcons::Shape::Pencil, QivTheme::primary(), 20), QStringLiteral("promoEdit"),
            QSize(40, 40), card);
        connect(edit, &QPushButton::clicked, this, [this, row] { showFormDialog(row); });
        line->addWidget(edit, 0, Qt::AlignTop);
        auto *remove
            = CatalogueFormParts::iconButton(CatalogueIcons::icon(CatalogueIcons::Shape::Bin, QivTheme::danger(), 20),
                QStringLiteral("promoDelete"), QSize(40, 40), card);
        connect(remove, &QPushButton::clicked, this, [this, row] { confirmDelete(row); });
        line->addWidget(remove, 0, Qt::AlignTop);
    }
    return card;
}

void PromoScreen::showFormDialog(const std::optional<QVariantMap> &row)
{
    QPointer<PromoScreen> self(this);
    auto *dialog = new PromoFormDialog(
        this, row, m_products,
        [self](const QString &savedName) {
            if (!self)
                return;
            self->loadPromos();
            QivSnackBar::show(self,
                QStringLiteral("\u2705 Promo \"") + savedName + QStringLiteral("\" berhasil disimpan"),
                QivDialogType::success);
        },
        m_with);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

void PromoScreen::confirmDelete(const QVariantMap &row)
{
    const QString title = QStringLiteral("Hapus Promo");
    const QString message = QStringLiteral("Hapus promo \"")
        + RowValue::text(row, QStringLiteral("name")).value_or(QString()) + QStringLiteral("\"?");
    std::function<Result<void>()> remove;
    if (m_with.remove)
        remove = [&] { return m_with.remove(RowValue::text(row, QStringLiteral("id")).value_or(QString())); };
    if (!CatalogueFormParts::confirmDelete(this, m_with.confirm, title, message, QStringLiteral("Promo"), remove))
        return;
    loadPromos();
    QivSnackBar::show(this, QStringLiteral("Promo dihapus"), QivDialogType::error, 4000);
}

void PromoScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CatalogueFormParts::placeFloating(m_add, this);
}
