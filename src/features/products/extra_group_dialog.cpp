/*
 * Edits an extra group through a draft: the controls write each change straight into m_draft, and
 * the store is touched only in save(). Options are the exception to the simple controls, since
 * they come from a second dialog and are drawn as chips that are rebuilt from the draft whenever
 * it changes. Saving checks the draft, combines it with the group the dialog was opened with and
 * stores the result. The dialog then closes and calls back to its opener, so the draft is the
 * single source for what is shown, checked and written.
 */
#include "features/products/extra_group_dialog.h"

#include "features/products/extra_option_dialog.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *extraDialogCaption(const QString &text, QWidget *parent)
{
    return CatalogueFormParts::label(text, parent);
}

} // namespace

// `micros` is kept as a reference and used again in save(), so its owner must outlive this dialog.
// The group and the products are copies, which lets the opener reload its own lists while the
// dialog is open.
ExtraGroupDialog::ExtraGroupDialog(QWidget *context, const std::optional<ExtraGroupRecord> &group,
    QList<ProductChoice> products, UniqueMicros &micros, std::function<void()> onSaved, Collaborators collaborators)
    : QivModalBarrier(context),
      m_with(std::move(collaborators)),
      m_group(group),
      m_products(std::move(products)),
      m_micros(micros),
      m_onSaved(std::move(onSaved)),
      m_draft(ExtraGroupRules::initial(group))
{
    setObjectName(QStringLiteral("extraGroupLayer"));
    setMaxCardWidth(520);
    auto *card = CatalogueFormParts::card(QStringLiteral("extraGroupCard"));
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(20, 18, 20, 14);
    outer->setSpacing(10);
    auto *title
        = new QLabel(m_group ? QStringLiteral("Ubah Master Ekstra") : QStringLiteral("Tambah Master Ekstra"), card);
    title->setObjectName(QStringLiteral("extraGroupTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    outer->addWidget(title);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("extraGroupBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(8);
    m_name = CatalogueFormParts::field(column, QStringLiteral("Nama Master Ekstra"), QStringLiteral("extraGroupName"),
        QStringLiteral("Contoh: Pilihan Suhu, Level Pedas..."));
    // The text is set before the signal is connected, so filling the field does not write back to
    // the draft. The controls below follow the same order.
    m_name->setText(m_draft.name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.name = text; });

    auto *rules = new QHBoxLayout;
    auto *modeColumn = new QVBoxLayout;
    modeColumn->addWidget(extraDialogCaption(QStringLiteral("Aturan Pilih"), body));
    m_mode = new QivComboBox(body);
    m_mode->setObjectName(QStringLiteral("extraGroupMode"));
    m_mode->addItem(QStringLiteral("Satu Pilihan"), QStringLiteral("single"));
    m_mode->addItem(QStringLiteral("Banyak Pilihan"), QStringLiteral("multiple"));
    // A mode other than "multiple" shows as the first entry. As the signal is connected
    // afterwards, the draft keeps the mode it came with until the user changes the selection.
    m_mode->setCurrentIndex(m_draft.selectionMode == QLatin1String("multiple") ? 1 : 0);
    connect(m_mode, &QComboBox::currentIndexChanged, this,
        [this](int) { m_draft.selectionMode = m_mode->currentData().toString(); });
    modeColumn->addWidget(m_mode);
    rules->addLayout(modeColumn, 1);
    auto *requiredColumn = new QVBoxLayout;
    requiredColumn->addWidget(extraDialogCaption(QStringLiteral("Wajib Dipilih"), body));
    m_required = new QivSwitch(body);
    m_required->setObjectName(QStringLiteral("extraGroupRequired"));
    m_required->setChecked(m_draft.isRequired);
    connect(m_required, &QCheckBox::toggled, this, [this](bool on) { m_draft.isRequired = on; });
    requiredColumn->addWidget(m_required);
    rules->addLayout(requiredColumn);
    column->addLayout(rules);

    auto *optionHeader = new QHBoxLayout;
    optionHeader->addWidget(extraDialogCaption(QStringLiteral("Sub Ekstra / Opsi"), body), 1);
    auto *addOptionButton
        = CatalogueFormParts::textButton(QStringLiteral("+ Tambah"), QStringLiteral("extraGroupAddOption"), body);
    connect(addOptionButton, &QPushButton::clicked, this, &ExtraGroupDialog::addOption);
    optionHeader->addWidget(addOptionButton);
    column->addLayout(optionHeader);
    m_optionBox = new QWidget(body);
    m_optionBox->setObjectName(QStringLiteral("extraGroupOptions"));
    m_optionFlow = new FlowLayout(m_optionBox, 6, 6);
    column->addWidget(m_optionBox);
    // Needs m_optionFlow, and draws the options the group already has.
    showOptions();

    column->addWidget(extraDialogCaption(QStringLiteral("Produk yang Menggunakan Ini"), body));
    if (m_products.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada produk."), body);
        none->setObjectName(QStringLiteral("extraGroupNoProducts"));
        QivTheme::setRole(none, QivTheme::Role::Caption, QivTheme::FontSize::Md);
        column->addWidget(none);
    }
    for (const ProductChoice &product : std::as_const(m_products)) {
        // A copy of its own for the handler below, which outlives this loop's reference.
        const QString id = product.id;
        auto *tick = new QivCheckBox(product.name, body);
        tick->setObjectName(QStringLiteral("extraGroupProduct"));
        tick->setProperty("productId", id);
        tick->setChecked(m_draft.linkedProductIds.contains(id));
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            // Removing before appending keeps an id from being listed twice, whatever the list
            // held before. With a and b linked, unticking a leaves b; ticking it again gives b, a,
            // so the order follows the ticking and not the list on screen.
            m_draft.linkedProductIds.removeAll(id);
            if (on)
                m_draft.linkedProductIds.append(id);
        });
        column->addWidget(tick);
    }
    column->addStretch(1);

    const auto [cancel, saveButton] = CatalogueFormParts::addBodyAndActions(outer, card, body, context, 200,
        QStringLiteral("extraGroupCancel"), QStringLiteral("Simpan"), QStringLiteral("extraGroupSave"));
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(saveButton, &QPushButton::clicked, this, &ExtraGroupDialog::save);
    setCard(card);
}

// Rebuilds the whole option area from the draft. Each chip remembers the position of its option,
// and those positions are valid only for the list they were built from, so code that changes
// m_draft.options has to have this run afterwards.
void ExtraGroupDialog::showOptions()
{
    // The layout gives back its items one by one until none is left; the chip or the empty notice
    // inside an item is a separate object and is deleted with it.
    while (QLayoutItem *item = m_optionFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_draft.options.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada opsi. Tekan \"+ Tambah\" untuk menambah."), m_optionBox);
        none->setObjectName(QStringLiteral("extraGroupNoOptions"));
        none->setStyleSheet(QivTheme::css(QStringLiteral("color: @textMuted; background: @subtleFill; border-radius: "
                                                         "@radiusChip; padding: 10px; font-size: @fontSm;")));
        m_optionFlow->addWidget(none);
        // The notice stands in place of chips; the next rebuild removes it like any other item.
        return;
    }
    for (int index = 0; index < m_draft.options.size(); ++index) {
        auto *chip = new QFrame(m_optionBox);
        chip->setObjectName(QStringLiteral("extraGroupOptionChip"));
        chip->setStyleSheet(QivTheme::css(
            QStringLiteral("QFrame#extraGroupOptionChip { background: @primaryFill; border-radius: @radiusCard; }")));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 2, 2);
        row->setSpacing(2);
        auto *text = new QLabel(ExtraGroupRules::optionText(m_draft.options.at(index)), chip);
        text->setObjectName(QStringLiteral("extraGroupOptionText"));
        text->setStyleSheet(QivTheme::css(QStringLiteral("color: @primary; font-size: @fontSm; border: none;")));
        row->addWidget(text);
        auto *remove = CatalogueFormParts::iconButton(
            CatalogueIcons::icon(CatalogueIcons::Shape::Close, QivTheme::primary(), 14),
            QStringLiteral("extraGroupOptionRemove"), QSize(22, 22), chip);
        // Until the queued rebuild runs, the chips still carry their old positions, hence the
        // bounds check. With three options, pressing the last one's button (index 2) twice in a
        // row removes it once: the second press finds a size of 2 and removes nothing.
        connect(remove, &QPushButton::clicked, this, [this, index] {
            if (index < m_draft.options.size())
                m_draft.options.removeAt(index);
            // Deferred: the button that was pressed is one of those rebuilt.
            QMetaObject::invokeMethod(this, &ExtraGroupDialog::showOptions, Qt::QueuedConnection);
        });
        row->addWidget(remove);
        m_optionFlow->addWidget(chip);
    }
}

// The new option joins the draft at the end and is not stored until the group itself is saved;
// cancelling the group dialog drops it too.
void ExtraGroupDialog::addOption()
{
    // The option dialog calls back after it has closed, so the group dialog is reached through a
    // guarded pointer.
    QPointer<ExtraGroupDialog> self(this);
    auto *dialog = new ExtraOptionDialog(this, [self](const ExtraOptionRecord &option) {
        if (!self)
            return;
        self->m_draft.options.append(option);
        // Can rebuild at once, unlike the remove button: the press that led here came from the
        // option dialog, so none of the chips being deleted is in the middle of its own signal.
        self->showOptions();
    });
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

// A refused draft and a failed store both return before done(), so the dialog stays open and the
// draft is untouched for another try.
void ExtraGroupDialog::save()
{
    if (const std::optional<QString> refused = ExtraGroupRules::refusal(m_draft)) {
        QivSnackBar::show(this, *refused, QivDialogType::error, 4000);
        return;
    }
    // The original group goes in next to the draft, and is empty for a new one; that is what tells
    // the rules a change from an addition. m_micros is shared with the opener, so dialogs opened
    // one after another draw on the same object.
    const ExtraGroupWrite write
        = ExtraGroupRules::write(m_group, m_draft, m_with.now ? m_with.now() : Clock::now(), m_micros);
    Result<void> saved = m_with.records->saveExtraGroup(write);
    if (!saved) {
        QIV_DEBUG("Extra") << "save failed: " + saved.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Gagal menyimpan: ") + saved.errorMessage(), QivDialogType::error);
        return;
    }
    // done() emits finished(), on which the opener may delete the dialog. The callback is
    // therefore copied first and called from the copy, and it runs with the dialog already closed,
    // so a notice shown by the opener is not covered by it.
    std::function<void()> onSaved = m_onSaved;
    done(Accepted);
    if (onSaved)
        onSaved();
}
