/*
 * Builds the emoji grid from CategoryRules::palette(), one fixed-size button per entry, inside a
 * modal card. A click hands that button's emoji to the callback given at construction and then
 * closes the layer as accepted. The dialog keeps no selection of its own, so the callback is the
 * one way to learn the choice.
 */
#include "features/products/icon_palette_dialog.h"

#include "services/catalogue/category_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

IconPaletteDialog::IconPaletteDialog(QWidget *context, std::function<void(const QString &icon)> chosen)
    : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("iconPalette"));
    setMaxCardWidth(360);
    auto *card = CatalogueFormParts::card(QStringLiteral("iconPaletteCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    auto *title = new QLabel(QStringLiteral("Pilih Ikon"), card);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    column->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    const QStringList icons = CategoryRules::palette();
    for (int i = 0; i < icons.size(); ++i) {
        auto *button = new QPushButton(icons.at(i), card);
        button->setObjectName(QStringLiteral("paletteIcon%1").arg(i));
        button->setFixedSize(52, 52);
        button->setStyleSheet(QivTheme::css(QStringLiteral(
            "QPushButton { font-size: 24pt; background: @subtleFill; border: none; border-radius: @radiusButton; }")));
        const QString icon = icons.at(i);
        // The callback runs before done(); an empty one is skipped and the dialog still closes.
        connect(button, &QPushButton::clicked, this, [this, icon, chosen] {
            if (chosen)
                chosen(icon);
            done(Accepted);
        });
        // Fills row by row: with five columns, index 7 lands in row 1, column 2.
        grid->addWidget(button, i / kColumns, i % kColumns);
    }
    column->addLayout(grid);
    setCard(card);
}
