#include "features/products/product_form_dialog.h"

#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProductFormDialog::ProductFormDialog(QWidget *context, const QVariantMap &product, std::function<void()> onSaved)
    : QivModalBarrier(context), m_product(product), m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("productFormLayer"));
    setMaxCardWidth(420);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("productFormCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#productFormCard { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Edit Produk"), card);
    title->setStyleSheet(QivTheme::titleStyle(17));
    column->addWidget(title);
    auto *name = new QLabel(product.value(QStringLiteral("name")).toString(), card);
    name->setObjectName(QStringLiteral("productFormName"));
    name->setStyleSheet(QivTheme::css(QStringLiteral("font-size: 15px; font-weight: 600; color: @primary;")));
    column->addWidget(name);
    auto *text = new QLabel(QStringLiteral("Form produk lengkap belum tersedia di perangkat ini. "
                                           "Ubah data produk dari Dashboard."),
        card);
    text->setWordWrap(true);
    text->setStyleSheet(QivTheme::secondaryTextStyle());
    column->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Tutup"), card);
    close->setObjectName(QStringLiteral("productFormClose"));
    close->setMinimumHeight(42);
    close->setProperty("qivRole", QStringLiteral("outlined"));
    connect(close, &QPushButton::clicked, this, [this] { done(Rejected); });
    column->addWidget(close);
    setCard(card);
}

void showProductFormDialog(QWidget *context, std::function<void()> onSaved, const QVariantMap &product)
{
    auto *dialog = new ProductFormDialog(context, product, std::move(onSaved));
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}
