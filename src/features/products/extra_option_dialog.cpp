/*
 * Collects one option's name and price and hands it to the opener's callback without storing
 * anything itself. add() runs the checks in turn, and the first that fails leaves the dialog open
 * with the text as typed. When they pass, the dialog closes first and the callback gets the
 * finished option.
 */
#include "features/products/extra_option_dialog.h"

#include "services/catalogue/extra_group_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ExtraOptionDialog::ExtraOptionDialog(QWidget *context, std::function<void(const ExtraOptionRecord &option)> onAdded)
    : QivModalBarrier(context), m_onAdded(std::move(onAdded))
{
    setObjectName(QStringLiteral("extraOptionLayer"));
    setMaxCardWidth(380);
    auto *card = CatalogueFormParts::card(QStringLiteral("extraOptionCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Tambah Opsi"), card);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    column->addWidget(title);
    m_name = CatalogueFormParts::lineEdit(
        QStringLiteral("extraOptionName"), QStringLiteral("Nama opsi (Contoh: Panas, Level 1)"), card);
    column->addWidget(m_name);
    m_price = CatalogueFormParts::lineEdit(
        QStringLiteral("extraOptionPrice"), QStringLiteral("Harga tambahan (0 jika gratis)"), card);
    // This is a hint to on-screen keyboards and restricts nothing; letters can still be typed or
    // pasted, which is why add() checks the price text.
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_price);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = CatalogueFormParts::textButton(QStringLiteral("Batal"), QStringLiteral("extraOptionCancel"), card);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    auto *addButton
        = CatalogueFormParts::primaryButton(QStringLiteral("Tambah"), QStringLiteral("extraOptionAdd"), card);
    connect(addButton, &QPushButton::clicked, this, &ExtraOptionDialog::add);
    actions->addWidget(addButton);
    column->addLayout(actions);
    setCard(card);
}

void ExtraOptionDialog::add()
{
    // Tests the raw text without trimming, so a name of spaces gets past this line.
    if (m_name->text().isEmpty())
        return;
    if (const std::optional<QString> refused = ExtraGroupRules::priceRefusal(m_price->text())) {
        QivSnackBar::show(this, *refused, QivDialogType::error);
        return;
    }
    // The parsed option is itself optional and is dereferenced below, so an empty result has to
    // end here.
    const std::optional<ExtraOptionRecord> option = ExtraGroupRules::typedOption(m_name->text(), m_price->text());
    if (!option)
        return;
    // Copied because the dialog may be deleted as a result of closing; `option` is a local for the
    // same reason and stays valid through the call.
    std::function<void(const ExtraOptionRecord &)> onAdded = m_onAdded;
    done(Accepted);
    if (onAdded)
        onAdded(*option);
}
