#include "features/products/raw_material_screen.h"

#include "features/products/raw_material_form_dialog.h"
#include "services/catalogue/raw_material_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"
#include "utils/row_value.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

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
    empty->setStyleSheet(QivTheme::captionStyle(15));
    m_pages->addWidget(empty);
    m_list = CatalogueFormParts::addCardListPage(m_pages, QStringLiteral("rawMaterialList"));
    column->addWidget(m_pages);

    m_add = CatalogueFormParts::floatingButton(
        QStringLiteral("Tambah Bahan Baku"), QStringLiteral("rawMaterialAdd"), QStringLiteral("@success"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { showFormDialog(std::nullopt); });
    loadData();
}

void RawMaterialScreen::loadData()
{
    m_loading = true;
    m_pages->setCurrentIndex(RawLoadingPage);
    Result<QList<QVariantMap>> rows = m_with.records.rawMaterialRows();
    if (!rows) {
        QIV_DEBUG("RawMaterial") << "load failed: " + rows.errorMessage();
        return;
    }
    m_rows = rows.value();
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Who may do what is read at each load, as the signed-in user may change.
    const std::optional<User> user = m_with.signedInUser ? m_with.signedInUser() : std::nullopt;
    const bool mayManage = RawMaterialRules::mayManage(user);
    const bool mayDelete = RawMaterialRules::mayDelete(user);
    for (const QVariantMap &row : std::as_const(m_rows))
        m_list->addWidget(buildCard(row, mayManage, mayDelete));
    m_add->setVisible(mayManage);
    m_loading = false;
    m_pages->setCurrentIndex(m_rows.isEmpty() ? RawEmptyPage : RawListPage);
}

QWidget *RawMaterialScreen::buildCard(const QVariantMap &row, bool mayManage, bool mayDelete)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("rawMaterialCard"));
    card->setProperty("rawMaterialId", row.value(QStringLiteral("id")));
    card->setStyleSheet(QivTheme::css(QStringLiteral(
        "QFrame#rawMaterialCard { background: white; border: 1px solid @border; border-radius: 12px; }")));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 10, 10);
    line->setSpacing(12);
    auto *icon = new QLabel(card);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(CatalogueIcons::pixmap(CatalogueIcons::Shape::Box, QivTheme::success(), 26));
    icon->setStyleSheet(QivTheme::css(QStringLiteral("background: @successFill; border-radius: 10px; border: none;")));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(RowValue::text(row, QStringLiteral("name")).value_or(QString()), card);
    name->setObjectName(QStringLiteral("rawMaterialName"));
    name->setStyleSheet(
        QivTheme::css(QStringLiteral("font-weight: 700; font-size: 15px; color: @textOnSurface; border: none;")));
    auto *detail = new QLabel(RawMaterialRules::cardLine(row), card);
    detail->setObjectName(QStringLiteral("rawMaterialLine"));
    detail->setStyleSheet(QivTheme::captionStyle(12) + QStringLiteral(" border: none;"));
    texts->addWidget(name);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    if (mayManage) {
        auto *edit = CatalogueFormParts::iconButton(
            CatalogueIcons::icon(CatalogueIcons::Shape::Pencil, QivTheme::primary(), 20),
            QStringLiteral("rawMaterialEdit"), QSize(40, 40), card);
        connect(edit, &QPushButton::clicked, this, [this, row] { showFormDialog(row); });
        line->addWidget(edit);
    } else {
        auto *stock = new QLabel(RawMaterialRules::stockText(row), card);
        stock->setObjectName(QStringLiteral("rawMaterialStockText"));
        stock->setProperty("isOut", RawMaterialRules::isOut(row));
        stock->setStyleSheet(QivTheme::css(
            QStringLiteral("font-weight: 700; border: none; color: %1;")
                .arg(RawMaterialRules::isOut(row) ? QStringLiteral("@danger") : QStringLiteral("@successDeep"))));
        line->addWidget(stock);
    }
    if (mayDelete) {
        auto *remove
            = CatalogueFormParts::iconButton(CatalogueIcons::icon(CatalogueIcons::Shape::Bin, QivTheme::danger(), 20),
                QStringLiteral("rawMaterialDelete"), QSize(40, 40), card);
        connect(remove, &QPushButton::clicked, this, [this, row] { confirmDelete(row); });
        line->addWidget(remove);
    }
    return card;
}

void RawMaterialScreen::showFormDialog(const std::optional<QVariantMap> &row)
{
    QPointer<RawMaterialScreen> self(this);
    auto *form = new RawMaterialFormDialog(
        this, row,
        [self](const QString &typedName) {
            if (!self)
                return;
            self->loadData();
            QivSnackBar::show(self,
                QStringLiteral("\u2705 Bahan \"") + typedName + QStringLiteral("\" berhasil disimpan!"),
                QivDialogType::success);
        },
        m_with);
    connect(form, &QDialog::finished, form, &QObject::deleteLater);
    form->open();
}

void RawMaterialScreen::confirmDelete(const QVariantMap &row)
{
    const QString title = QStringLiteral("Hapus Bahan Baku?");
    const QString message = QStringLiteral("Hapus \"") + RowValue::text(row, QStringLiteral("name")).value_or(QString())
        + QStringLiteral("\" dari database?");
    if (!CatalogueFormParts::confirmDelete(this, m_with.confirm, title, message, QStringLiteral("RawMaterial"), [&] {
            return m_with.records.deleteRawMaterial(RowValue::text(row, QStringLiteral("id")).value_or(QString()));
        }))
        return;
    loadData();
}

void RawMaterialScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CatalogueFormParts::placeFloating(m_add, this);
}
