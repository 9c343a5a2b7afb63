/*
 * Builds the form for adding or changing a promo around one draft, m_draft. The text fields and
 * the switch write to it as they change; scope, discount type, dates and products change it and
 * then have refresh() redraw whatever depends on it. save() reads the draft and not the widgets:
 * PromoRules refuses it or turns it into a write for the store, and a stored write closes the form
 * and reports the name. Dates come from a dialog that is waited for, products from a picker that
 * changes the draft through a callback.
 */
#include "features/promos/promo_form_dialog.h"

#include "features/promos/promo_date_dialog.h"
#include "features/promos/promo_product_picker_dialog.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/date_formatter.h"
#include "utils/log.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The range offered for both the start and the end, first and last day included. A promo whose
// stored date is later, say in 2032, opens the calendar at 1 January 2030.
const QDate kPromoFirstDay(2020, 1, 1);
const QDate kPromoLastDay(2030, 1, 1);

// A checkable button with title and subtitle on two lines of one text. It knows nothing of its
// neighbour: the two scope cards exclude each other only because refresh() sets both from the
// draft.
QPushButton *promoScopeCard(const QString &title, const QString &subtitle, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(title + QLatin1Char('\n') + subtitle, parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setMinimumHeight(58);
    button->setStyleSheet(QivTheme::css(
        QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border-radius: 10px; font-size: 12px; "
                       "color: @textSecondary; background: white; border: 1px solid @border; }"
                       "QPushButton:checked { color: @amberDeep; background: @amberFill; border: 1.5px solid @amber; "
                       "font-weight: 600; }")));
    return button;
}

// A button and not a text field, so a date can only come from the calendar. It starts without
// text; refresh() writes the date or "Pilih..." on it.
QPushButton *promoDateField(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(42);
    button->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { text-align: left; padding: 0 10px;"
                                                       " background: @inputFill; border: none; border-radius: 10px; "
                                                       "font-size: 14px; color: @textOnSurface; }")));
    return button;
}

} // namespace

// An empty `promo` means a new one. The draft is filled first and the widgets take their values
// from it before their signals are connected, so filling them does not write back. m_promo keeps
// the record as it was, for save().
PromoFormDialog::PromoFormDialog(QWidget *context, const std::optional<PromoRecord> &promo,
    QList<ProductChoice> products, std::function<void(const QString &savedName)> onSaved, Collaborators collaborators)
    : QivModalBarrier(context),
      m_with(std::move(collaborators)),
      m_promo(promo),
      m_products(std::move(products)),
      m_onSaved(std::move(onSaved)),
      m_draft(PromoRules::initial(promo))
{
    setObjectName(QStringLiteral("promoFormLayer"));
    // Set on the dialog and matched by object name, so the chips that refresh() builds later are
    // styled without a sheet of their own.
    setStyleSheet(QivTheme::css(QStringLiteral("QFrame#promoProductChip { background: @amberFill;"
                                               " border-radius: @radiusCard; }"
                                               "#promoProductChipText { color: @amberDeep; font-size: @fontXs;"
                                               " border: none; }"
                                               "#promoFormDialogTag { color: @amber; font-weight: 800;"
                                               " font-size: @fontXxxl; }")));
    setMaxCardWidth(500);
    auto *card = CatalogueFormParts::card(QStringLiteral("promoFormCard"));
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(20, 18, 20, 14);
    outer->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    auto *tag = new QLabel(QStringLiteral("%"), card);
    tag->setObjectName(QStringLiteral("promoFormDialogTag"));
    titleRow->addWidget(tag);
    auto *title = new QLabel(m_promo ? QStringLiteral("Ubah Promo") : QStringLiteral("Tambah Promo Baru"), card);
    title->setObjectName(QStringLiteral("promoFormTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);

    // Has no parent yet; addBodyAndActions() below receives it together with the card.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(8);

    column->addWidget(CatalogueFormParts::label(QStringLiteral("Berlaku Untuk"), body));
    auto *scopes = new QHBoxLayout;
    m_scopeTransaction = promoScopeCard(QStringLiteral("Per Transaksi"), QStringLiteral("Diskon untuk total order"),
        QStringLiteral("promoScopeTransaction"), body);
    m_scopeProduct = promoScopeCard(QStringLiteral("Per Produk"), QStringLiteral("Diskon untuk 1 produk"),
        QStringLiteral("promoScopeProduct"), body);
    // clicked, unlike toggled, does not fire when refresh() sets the checked state, so the two
    // cannot call each other in a loop.
    connect(m_scopeTransaction, &QPushButton::clicked, this, [this] { setScope(QStringLiteral("per_transaksi")); });
    connect(m_scopeProduct, &QPushButton::clicked, this, [this] { setScope(QStringLiteral("per_produk")); });
    scopes->addWidget(m_scopeTransaction, 1);
    scopes->addWidget(m_scopeProduct, 1);
    column->addLayout(scopes);

    // Hidden as a whole when the promo applies to the transaction. The chosen products stay in the
    // draft, so switching back brings them up again.
    m_productSection = new QWidget(body);
    auto *productColumn = new QVBoxLayout(m_productSection);
    productColumn->setContentsMargins(0, 0, 0, 0);
    auto *productHeader = new QHBoxLayout;
    productHeader->addWidget(CatalogueFormParts::label(QStringLiteral("Pilih Produk Promosi"), m_productSection), 1);
    auto *pick = CatalogueFormParts::textButton(
        QStringLiteral("Pilih Produk"), QStringLiteral("promoPickProducts"), m_productSection);
    connect(pick, &QPushButton::clicked, this, &PromoFormDialog::openProductPicker);
    productHeader->addWidget(pick);
    productColumn->addLayout(productHeader);
    m_productChips = new QWidget(m_productSection);
    m_productChips->setObjectName(QStringLiteral("promoProductChips"));
    m_productFlow = new FlowLayout(m_productChips, 6, 6);
    productColumn->addWidget(m_productChips);
    column->addWidget(m_productSection);

    m_name = CatalogueFormParts::field(
        column, QStringLiteral("Nama Promo"), QStringLiteral("promoName"), QStringLiteral("Contoh: Promo Weekend"));
    m_name->setText(m_draft.name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.name = text; });
    m_description = CatalogueFormParts::field(
        column, QStringLiteral("Keterangan (opsional)"), QStringLiteral("promoDescription"), QString());
    m_description->setText(m_draft.description);
    connect(m_description, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.description = text; });

    column->addWidget(CatalogueFormParts::label(QStringLiteral("Masa Berlaku (Opsional)"), body));
    auto *dates = new QHBoxLayout;
    auto *startColumn = new QVBoxLayout;
    auto *startCaption = new QLabel(QStringLiteral("Tanggal Mulai"), body);
    QivTheme::setRole(startCaption, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    startColumn->addWidget(startCaption);
    m_start = promoDateField(QStringLiteral("promoStartDate"), body);
    connect(m_start, &QPushButton::clicked, this, &PromoFormDialog::pickStartDate);
    startColumn->addWidget(m_start);
    dates->addLayout(startColumn, 1);
    auto *endColumn = new QVBoxLayout;
    auto *endCaption = new QLabel(QStringLiteral("Tanggal Selesai"), body);
    QivTheme::setRole(endCaption, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    endColumn->addWidget(endCaption);
    m_end = promoDateField(QStringLiteral("promoEndDate"), body);
    connect(m_end, &QPushButton::clicked, this, &PromoFormDialog::pickEndDate);
    endColumn->addWidget(m_end);
    dates->addLayout(endColumn, 1);
    column->addLayout(dates);
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch(1);
    m_clearDates
        = CatalogueFormParts::textButton(QStringLiteral("Hapus Tanggal"), QStringLiteral("promoClearDates"), body);
    connect(m_clearDates, &QPushButton::clicked, this, &PromoFormDialog::clearDates);
    clearRow->addWidget(m_clearDates);
    column->addLayout(clearRow);

    column->addWidget(CatalogueFormParts::label(QStringLiteral("Jenis Diskon"), body));
    auto *types = new QHBoxLayout;
    m_percent = new QRadioButton(QStringLiteral("Persen (%)"), body);
    m_percent->setObjectName(QStringLiteral("promoTypePercent"));
    m_nominal = new QRadioButton(QStringLiteral("Rupiah (Rp)"), body);
    m_nominal->setObjectName(QStringLiteral("promoTypeNominal"));
    // Ticking one type clears the other, so only the click of the new one has to be handled.
    auto *typeGroup = new QButtonGroup(this);
    typeGroup->addButton(m_percent);
    typeGroup->addButton(m_nominal);
    // A draft type that is neither of the two leaves both buttons unticked.
    m_percent->setChecked(m_draft.type == QLatin1String("percent"));
    m_nominal->setChecked(m_draft.type == QLatin1String("nominal"));
    // The type changes the label and the example of the value field, hence the refresh. The typed
    // value stays: 10 percent becomes 10 rupiah until it is edited.
    connect(m_percent, &QRadioButton::clicked, this, [this] {
        m_draft.type = QStringLiteral("percent");
        refresh();
    });
    connect(m_nominal, &QRadioButton::clicked, this, [this] {
        m_draft.type = QStringLiteral("nominal");
        refresh();
    });
    types->addWidget(m_percent, 1);
    types->addWidget(m_nominal, 1);
    column->addLayout(types);

    auto *numbers = new QHBoxLayout;
    auto *valueColumn = new QVBoxLayout;
    // Created empty, as its wording depends on the discount type; refresh() fills it in, and
    // likewise the label of the minimum.
    m_valueLabel = CatalogueFormParts::label(QString(), body);
    valueColumn->addWidget(m_valueLabel);
    m_value = CatalogueFormParts::lineEdit(QStringLiteral("promoValue"), QString(), body);
    // Only a hint for the keyboard. The draft keeps the raw text, and PromoRules sees it when the
    // form is saved.
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_value->setText(m_draft.value);
    connect(m_value, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.value = text; });
    valueColumn->addWidget(m_value);
    numbers->addLayout(valueColumn, 1);
    auto *minimumColumn = new QVBoxLayout;
    m_minimumLabel = CatalogueFormParts::label(QString(), body);
    minimumColumn->addWidget(m_minimumLabel);
    m_minimum = CatalogueFormParts::lineEdit(QStringLiteral("promoMinimum"), QStringLiteral("0"), body);
    m_minimum->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_minimum->setText(m_draft.minimum);
    connect(m_minimum, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.minimum = text; });
    minimumColumn->addWidget(m_minimum);
    numbers->addLayout(minimumColumn, 1);
    column->addLayout(numbers);

    auto *activeRow = new QHBoxLayout;
    activeRow->addWidget(CatalogueFormParts::label(QStringLiteral("Aktif"), body), 1);
    m_active = new QivSwitch(body);
    m_active->setObjectName(QStringLiteral("promoActive"));
    m_active->setChecked(m_draft.isActive);
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_draft.isActive = on; });
    activeRow->addWidget(m_active);
    column->addLayout(activeRow);
    column->addStretch(1);

    // The buttons come back in the order cancel, save; swapping the two names would swap what they
    // do. The save button's text tells whether a promo is changed or added.
    const auto [cancel, saveButton]
        = CatalogueFormParts::addBodyAndActions(outer, card, body, context, 240, QStringLiteral("promoCancel"),
            m_promo ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Tambah Promo"), QStringLiteral("promoSave"));
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(saveButton, &QPushButton::clicked, this, &PromoFormDialog::save);
    setCard(card);
    // Must stay last, as it touches widgets made all through this constructor.
    refresh();
}

// Brings the widgets in line with the draft and can be called any number of times. It leaves the
// typed fields and the switch alone, since they already write to the draft themselves; setting
// them again here would disturb the cursor while typing.
void PromoFormDialog::refresh()
{
    const bool perProduct = m_draft.scope == QLatin1String("per_produk");
    // A click toggles a checkable button by itself, so pressing the card already chosen would
    // untick it. Setting both cards from the draft puts that right.
    m_scopeTransaction->setChecked(m_draft.scope == QLatin1String("per_transaksi"));
    m_scopeProduct->setChecked(perProduct);
    m_productSection->setVisible(perProduct);
    // The chips are rebuilt from nothing each time. takeAt() gives up the layout item but not its
    // widget, so both are deleted.
    while (QLayoutItem *item = m_productFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An id without a match among the products still gets a chip, named "Unknown". With ids a and
    // x and only a known, the chips read the name of a and "Unknown"; x stays in the draft until
    // its chip is removed.
    for (const QString &id : std::as_const(m_draft.productIds)) {
        QString name = QStringLiteral("Unknown");
        for (const ProductChoice &product : std::as_const(m_products)) {
            if (product.id == id) {
                name = product.name;
                break;
            }
        }
        auto *chip = new QFrame(m_productChips);
        chip->setObjectName(QStringLiteral("promoProductChip"));
        chip->setProperty("productId", id);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 2, 2);
        auto *text = new QLabel(name, chip);
        text->setObjectName(QStringLiteral("promoProductChipText"));
        row->addWidget(text);
        auto *remove = CatalogueFormParts::iconButton(
            CatalogueIcons::icon(CatalogueIcons::Shape::Close, QivTheme::amberDeep(), 14),
            QStringLiteral("promoProductChipRemove"), QSize(22, 22), chip);
        // The id is captured by copy, as the loop variable refers into the very list the click
        // changes.
        connect(remove, &QPushButton::clicked, this, [this, id] {
            m_draft.productIds.removeAll(id);
            // Deferred: the pressed button is one of those rebuilt.
            QMetaObject::invokeMethod(this, &PromoFormDialog::refresh, Qt::QueuedConnection);
        });
        row->addWidget(remove);
        m_productFlow->addWidget(chip);
    }
    m_start->setText(m_draft.startDate ? DateFormatter::formatDate(*m_draft.startDate) : QStringLiteral("Pilih..."));
    m_end->setText(m_draft.endDate ? DateFormatter::formatDate(*m_draft.endDate) : QStringLiteral("Pilih..."));
    // Offered as soon as one of the two dates is set.
    m_clearDates->setVisible(m_draft.startDate || m_draft.endDate);
    // A type other than "percent" gets the rupiah wording.
    const bool percent = m_draft.type == QLatin1String("percent");
    m_valueLabel->setText(percent ? QStringLiteral("Nilai (%)") : QStringLiteral("Nilai (Rp)"));
    m_value->setPlaceholderText(percent ? QStringLiteral("Misal: 10") : QStringLiteral("Misal: 15000"));
    // The same field counts pieces for a product promo and rupiah for a transaction promo. Its
    // text is kept when the scope changes, so a minimum of 50000 rupiah would then read as 50000
    // pieces until it is edited.
    m_minimumLabel->setText(perProduct ? QStringLiteral("Min Qty Produk") : QStringLiteral("Min Transaksi (Rp)"));
}

// Takes the values refresh() compares with, "per_transaksi" or "per_produk"; another value would
// leave both cards unticked.
void PromoFormDialog::setScope(const QString &scope)
{
    m_draft.scope = scope;
    refresh();
}

// The picker starts from the products in the draft, and each call of its callback changes the
// draft at once. Nothing here takes those changes back when the picker closes, however it is
// closed.
void PromoFormDialog::openProductPicker()
{
    QPointer<PromoFormDialog> self(this);
    auto *picker = new PromoProductPickerDialog(
        this, m_products, m_draft.productIds, [self](const QString &productId, bool ticked) {
            if (!self)
                return;
            // Removed before it is added, so an id ticked twice is still held once. A repeated
            // tick moves it to the end: with a and b in the list, ticking a gives b, a.
            self->m_draft.productIds.removeAll(productId);
            if (ticked)
                self->m_draft.productIds.append(productId);
            self->refresh();
        });
    // open() returns at once, so the picker frees itself when it is finished.
    connect(picker, &QDialog::finished, picker, &QObject::deleteLater);
    picker->open();
}

// A date picker among the collaborators takes the place of the built-in calendar; both get the
// same range. The answer is nothing when no day was chosen.
std::optional<QDate> PromoFormDialog::askDate(const QDate &initial)
{
    if (m_with.pickDate)
        return m_with.pickDate(this, initial, kPromoFirstDay, kPromoLastDay);
    return PromoDateDialog::ask(this, initial, kPromoFirstDay, kPromoLastDay);
}

void PromoFormDialog::pickStartDate()
{
    const QDate today = (m_with.now ? m_with.now() : Clock::now()).date();
    // The form may be destroyed while askDate() waits, so no member is touched afterwards until
    // `self` has been checked. Choosing no day leaves the old date as it was.
    QPointer<PromoFormDialog> self(this);
    const std::optional<QDate> day = askDate(m_draft.startDate ? m_draft.startDate->date() : today);
    if (!self || !day)
        return;
    m_draft.startDate = PromoRules::startOfDay(*day);
    refresh();
}

void PromoFormDialog::pickEndDate()
{
    const QDate today = (m_with.now ? m_with.now() : Clock::now()).date();
    // The calendar opens at the end date already set, else at the start date, else today. With a
    // start of 10 May and no end it opens at 10 May, near the likely answer.
    QDate initial = today;
    if (m_draft.endDate)
        initial = m_draft.endDate->date();
    else if (m_draft.startDate)
        initial = m_draft.startDate->date();
    QPointer<PromoFormDialog> self(this);
    const std::optional<QDate> day = askDate(initial);
    if (!self || !day)
        return;
    m_draft.endDate = PromoRules::endOfDay(*day);
    refresh();
}

// Clears both dates together; refresh() then shows "Pilih..." on both fields and hides the button
// that was pressed.
void PromoFormDialog::clearDates()
{
    m_draft.startDate.reset();
    m_draft.endDate.reset();
    refresh();
}

// Checks, writes, then closes, in that order. A refusal or a failed write shows its message and
// returns with the form open and the draft unchanged, so the user can correct it and try again.
void PromoFormDialog::save()
{
    if (const std::optional<QString> refused = PromoRules::refusal(m_draft)) {
        QivSnackBar::show(this, *refused, QivDialogType::error);
        return;
    }
    // Gets the original record beside the draft, so the rules can tell a change from a new promo.
    // The time comes from the collaborators' clock when there is one.
    const PromoWrite write = PromoRules::write(m_promo, m_draft, m_with.now ? m_with.now() : Clock::now());
    // Having no store is treated as a failed save, so it takes the same path as an error from the
    // store itself.
    Result<void> saved
        = m_with.records ? m_with.records->save(write) : Result<void>(Error { QStringLiteral("no store") });
    if (!saved) {
        QIV_DEBUG("Promo") << "save failed: " + saved.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Gagal menyimpan: ") + saved.errorMessage(), QivDialogType::error);
        return;
    }
    // The callback is copied and `write` is a local, so nothing after done() depends on this form
    // still existing.
    std::function<void(const QString &)> onSaved = m_onSaved;
    done(Accepted);
    // Reports the name from the write and not from the draft, so the notice matches what was
    // stored.
    if (onSaved)
        onSaved(write.name);
}
