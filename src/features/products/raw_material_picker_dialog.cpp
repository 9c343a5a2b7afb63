/*
 * Lets the user choose one raw material and type a quantity, then offers both to the callback
 * given at construction. The constructor builds either a notice, when there are no materials, or
 * the choice, the quantity field and the unit label; with the notice those three pointers stay
 * null. chooseMaterial() keeps a copy of the chosen record and shows its unit. tryAdd() passes
 * that record and the typed text on, and closes the dialog unless the callback refuses.
 */
#include "features/products/raw_material_picker_dialog.h"

#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPickerRefusalMs = 4000;

} // namespace

RawMaterialPickerDialog::RawMaterialPickerDialog(QWidget *context, QList<RawMaterialRecord> materials, Add add)
    : QivModalBarrier(context), m_materials(std::move(materials)), m_add(std::move(add))
{
    setObjectName(QStringLiteral("rawMaterialPicker"));
    setMaxCardWidth(420);
    auto *card = CatalogueFormParts::card(QStringLiteral("rawMaterialPickerCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Pilih Bahan Baku"), card);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    column->addWidget(title);
    if (m_materials.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada bahan baku. Tambah dulu di menu Bahan Baku."), card);
        none->setObjectName(QStringLiteral("pickerNoMaterials"));
        none->setWordWrap(true);
        none->setStyleSheet(QivTheme::css(QStringLiteral(
            "background: @orangeTint; color: @orangeDeep; border: 1px solid @orangeBorder; border-radius: @radiusChip; "
            "padding: 10px;")));
        column->addWidget(none);
    } else {
        m_choice = new QivComboBox(card);
        m_choice->setObjectName(QStringLiteral("pickerMaterial"));
        m_choice->setPlaceholderText(QStringLiteral("Pilih Bahan..."));
        // Items go in by the order of m_materials, so a row of the choice is also an index into
        // that list; sorting only one of them would pick the wrong material. A missing unit leaves
        // the brackets empty, as in "Gula ()".
        for (const RawMaterialRecord &material : std::as_const(m_materials)) {
            m_choice->addItem(material.name.value_or(QString()) + QStringLiteral(" (")
                + material.unit.value_or(QString()) + QStringLiteral(")"));
        }
        // Nothing is chosen at the start, which agrees with the empty m_chosen and lets the
        // placeholder show.
        m_choice->setCurrentIndex(-1);
        // activated comes from the user's choice only, so setting the index in code does not fill
        // m_chosen.
        connect(m_choice, &QComboBox::activated, this, &RawMaterialPickerDialog::chooseMaterial);
        column->addWidget(m_choice);
        column->addWidget(CatalogueFormParts::label(QStringLiteral("Takaran (jumlah yang dipakai)"), card));
        auto *row = new QHBoxLayout;
        m_quantity = CatalogueFormParts::lineEdit(QStringLiteral("pickerQuantity"), QStringLiteral("0"), card);
        // The hint only suggests a keyboard; other text can still be typed and reaches the
        // callback as it is.
        m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(m_quantity, 1);
        m_unit = new QLabel(card);
        m_unit->setObjectName(QStringLiteral("pickerUnit"));
        QivTheme::setRole(m_unit, QivTheme::Role::Caption, QivTheme::FontSize::Base);
        row->addWidget(m_unit);
        column->addLayout(row);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = CatalogueFormParts::textButton(QStringLiteral("Batal"), QStringLiteral("pickerCancel"), card);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    auto *addButton = CatalogueFormParts::primaryButton(QStringLiteral("Tambah"), QStringLiteral("pickerAdd"), card);
    connect(addButton, &QPushButton::clicked, this, &RawMaterialPickerDialog::tryAdd);
    actions->addWidget(addButton);
    column->addLayout(actions);
    setCard(card);
}

void RawMaterialPickerDialog::chooseMaterial(int index)
{
    if (index < 0 || index >= m_materials.size())
        return;
    m_chosen = m_materials.at(index);
    m_unit->setText(m_chosen->unit.value_or(QString()));
}

void RawMaterialPickerDialog::tryAdd()
{
    // Without materials there is no quantity field, so the null check covers the notice. Only
    // empty text stops here: "0" goes on to the callback, which judges the number.
    if (!m_chosen || !m_quantity || m_quantity->text().isEmpty())
        return;
    // Without a callback the picker simply closes as Accepted.
    if (m_add) {
        if (const std::optional<QString> refused = m_add(*m_chosen, m_quantity->text())) {
            QivSnackBar::show(this, *refused, QivDialogType::error, kPickerRefusalMs);
            return;
        }
    }
    done(Accepted);
}
