/*
 * Builds a scrolling list with one check box for each product it is given and reports each change
 * to the caller. The constructor does all the work: it fills a card from top to bottom and hands
 * it to the modal barrier at the end. No selection is kept apart from the boxes' own state, and
 * `chosen` only sets the starting ticks.
 */
#include "features/promos/promo_product_picker_dialog.h"

#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

PromoProductPickerDialog::PromoProductPickerDialog(QWidget *context, const QList<ProductChoice> &products,
    const QStringList &chosen, std::function<void(const QString &productId, bool ticked)> onToggled)
    : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("promoProductPickerLayer"));
    setMaxCardWidth(448);
    auto *card = CatalogueFormParts::card(QStringLiteral("promoProductPickerCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 14);
    auto *title = new QLabel(QStringLiteral("Pilih Produk"), card);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    column->addWidget(title);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const ProductChoice &product : products) {
        // Copied for the lambda below, which outlives both the loop and the `products` reference.
        const QString id = product.id;
        auto *tick = new QivCheckBox(product.name, list);
        tick->setObjectName(QStringLiteral("promoPickerProduct"));
        tick->setProperty("productId", id);
        // Set before the connect, so starting ticks are not reported: with "a" in `chosen`, its
        // box opens ticked in silence, and unticking it calls onToggled("a", false).
        tick->setChecked(chosen.contains(id));
        connect(tick, &QCheckBox::toggled, this, [onToggled, id](bool on) {
            if (onToggled)
                onToggled(id, on);
        });
        rows->addWidget(tick);
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    scroll->setWidget(list);
    // The width of 400 plus side margins of 20 each makes 440, within the card limit of 448. A
    // list taller than 300 scrolls.
    scroll->setFixedSize(400, 300);
    column->addWidget(scroll);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = CatalogueFormParts::textButton(QStringLiteral("Tutup"), QStringLiteral("promoPickerClose"), card);
    connect(close, &QPushButton::clicked, this, [this] { done(Accepted); });
    actions->addWidget(close);
    column->addLayout(actions);
    setCard(card);
}
