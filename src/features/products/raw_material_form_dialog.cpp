/*
 * Builds the card that adds or changes a raw material and turns its fields into one write. The
 * constructor fills the widgets from RawMaterialRules::initial, so a new and an existing material
 * share one path. save() reads the widgets back into the same Input struct, lets RawMaterialRules
 * refuse it or shape it, and hands the result to the records store. A refusal or a failed write
 * leaves the dialog open with the text as typed; a stored write closes it as Accepted and then
 * calls the caller back.
 */
#include "features/products/raw_material_form_dialog.h"

#include "services/catalogue/raw_material_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

RawMaterialFormDialog::RawMaterialFormDialog(QWidget *context, const std::optional<RawMaterialRecord> &material,
    std::function<void(const QString &)> onSaved, Collaborators collaborators)
    : QivModalBarrier(context), m_with(std::move(collaborators)), m_material(material), m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("rawMaterialFormLayer"));
    setMaxCardWidth(kWidth);
    // The rules give the starting text for both cases; an empty m_material means a new one.
    const RawMaterialRules::Input input = RawMaterialRules::initial(m_material);
    auto *card = CatalogueFormParts::card(QStringLiteral("rawMaterialFormCard"));
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    // Made without a parent, as scroll->setWidget() below takes ownership of it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    auto *title = new QLabel(
        m_material ? QStringLiteral("Ubah Bahan Baku") : QStringLiteral("Tambah Bahan Baku Baru"), content);
    title->setObjectName(QStringLiteral("rawMaterialFormTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    column->addWidget(title);
    m_name = CatalogueFormParts::field(
        column, QStringLiteral("Nama Bahan"), QStringLiteral("rawMaterialName"), QStringLiteral("Kopi Biji Arabica"));
    m_name->setText(input.name);
    m_sku = CatalogueFormParts::field(
        column, QStringLiteral("SKU / Kode"), QStringLiteral("rawMaterialSku"), QStringLiteral("BB-001"));
    m_sku->setText(input.sku);
    // field() fills a column, so unit and price each get a box with a column of its own; equal
    // stretch then sets the two side by side at the same width.
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    auto *unitBox = new QWidget(content);
    auto *priceBox = new QWidget(content);
    auto *unitColumn = new QVBoxLayout(unitBox);
    auto *priceColumn = new QVBoxLayout(priceBox);
    unitColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    m_unit = CatalogueFormParts::field(
        unitColumn, QStringLiteral("Satuan"), QStringLiteral("rawMaterialUnit"), QStringLiteral("kg/gr/pcs"));
    m_unit->setText(input.unit);
    m_price = CatalogueFormParts::field(priceColumn, QStringLiteral("Harga Beli"), QStringLiteral("rawMaterialPrice"),
        QStringLiteral("0"), QStringLiteral("Rp"));
    m_price->setText(input.price);
    pair->addWidget(unitBox, 1);
    pair->addWidget(priceBox, 1);
    column->addLayout(pair);
    m_stock = CatalogueFormParts::field(
        column, QStringLiteral("Stok Saat Ini"), QStringLiteral("rawMaterialStock"), QStringLiteral("0"));
    m_stock->setText(input.stock);
    // The stock of an existing material is shown but cannot be typed over. A disabled field still
    // returns its text, so save() passes on the stock it was opened with.
    if (m_material) {
        m_stock->setEnabled(false);
        auto *note = new QLabel(
            QStringLiteral("Stok bahan baku hanya bisa diubah dari Dashboard (Stok Masuk / Stok Opname)."), content);
        note->setObjectName(QStringLiteral("rawMaterialStockNote"));
        note->setWordWrap(true);
        QivTheme::setRole(note, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        column->addWidget(note);
    }
    m_tracking = new QCheckBox(QStringLiteral("Aktifkan Pelacakan Stok"), content);
    m_tracking->setObjectName(QStringLiteral("rawMaterialTracking"));
    m_tracking->setChecked(input.trackingActive);
    column->addWidget(m_tracking);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel
        = CatalogueFormParts::textButton(QStringLiteral("Batal"), QStringLiteral("rawMaterialCancel"), content);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    auto *saveButton
        = CatalogueFormParts::primaryButton(QStringLiteral("Simpan Bahan"), QStringLiteral("rawMaterialSave"), content);
    connect(saveButton, &QPushButton::clicked, this, &RawMaterialFormDialog::save);
    actions->addWidget(saveButton);
    column->addLayout(actions);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The whole form where the window allows, scrolling only on small windows.
    const int fits = content->sizeHint().height() + 2;
    // The height is taken once every row is in, and capped at nine tenths of the window. A form
    // that needs 702 pixels gets min(702, 900) = 702 in a window 1000 high, but min(702, 540) =
    // 540 in one 600 high, and then scrolls. Without a context there is no cap.
    QWidget *window = context ? context->window() : nullptr;
    card->setMinimumHeight(window ? qMin(fits, int(window->height() * 0.9)) : fits);
    setCard(card);
}

void RawMaterialFormDialog::save()
{
    RawMaterialRules::Input input;
    input.name = m_name->text();
    input.sku = m_sku->text();
    input.unit = m_unit->text();
    input.price = m_price->text();
    input.stock = m_stock->text();
    input.trackingActive = m_tracking->isChecked();
    // The refusal comes before anything is written, so write() below only sees input the rules
    // have let through.
    if (const std::optional<QString> refused = RawMaterialRules::refusal(m_material, input)) {
        QivSnackBar::show(this, *refused, QivDialogType::error);
        return;
    }
    // A clock among the collaborators takes the place of the system one; m_material goes along so
    // that the rules can tell a change from a new row.
    const RawMaterialWrite write = RawMaterialRules::write(m_material, input, m_with.now ? m_with.now() : Clock::now());
    Result<void> saved = m_with.records->saveRawMaterial(write);
    if (!saved) {
        QIV_DEBUG("RawMaterial") << "save failed: " + saved.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Gagal menyimpan: ") + saved.errorMessage(), QivDialogType::error);
        return;
    }
    // Asked for only after the row is stored, so a push never starts for a save that failed.
    // Without the collaborator the step is skipped.
    if (m_with.requestPush)
        m_with.requestPush();
    // Copied first, so that nothing after done() reads a member, whatever closing does to this
    // dialog.
    std::function<void(const QString &)> onSaved = m_onSaved;
    done(Accepted);
    if (onSaved)
        onSaved(input.name);
}
