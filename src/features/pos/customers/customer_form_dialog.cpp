/*
 * Builds the form for a new or an existing customer and writes it through the cloud client's
 * coroutines. Whether a row was handed in decides the title, the prefilled fields, the notes box
 * and which write is used. Saving passes from save, which refuses empty names and repeated taps,
 * to runSave, which gathers the fields, waits for the write, and then either closes the form and
 * calls the done handler or unlocks it with an error message. The form can disappear during that
 * wait, so whatever is needed afterwards is copied out first.
 */
#include "features/pos/customers/customer_form_dialog.h"

#include "cloud/api_sync_service.h"
#include "features/pos/customers/birth_date_box.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/numeric_keypad_field.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/text_controller.h"
#include "ui/widgets/word_capitaliser.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Turns blank input into nothing instead of an empty string: "  " gives nullopt, while " Budi "
// gives "Budi".
std::optional<QString> givenOrNothing(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

CustomerFormDialog::CustomerFormDialog(
    QWidget *context, CrmServices services, std::optional<CustomerRecord> editRow, Done done)
    : QivModalBarrier(context), m_with(services.withDefaults()), m_row(std::move(editRow)), m_done(std::move(done))
{
    setObjectName(QStringLiteral("customerFormDialog"));
    const CrmParts::Card card = CrmParts::makeCard(QStringLiteral("customerFormCard"));
    card.column->addWidget(CrmParts::titleLabel(
        isEdit() ? QStringLiteral("Edit Pelanggan") : QStringLiteral("Pelanggan Baru"), card.frame, 17));

    m_name = CrmParts::formField(QStringLiteral("Nama *"), QStringLiteral("nameField"), card.frame);
    WordCapitaliser::attach(m_name);
    card.column->addWidget(m_name);

    auto *contact = new QHBoxLayout;
    m_phone = new TextController(this);
    NumericKeypadFieldOptions phoneOptions;
    phoneOptions.maxLength = 15;
    m_phoneField = new NumericKeypadField(m_phone, QStringLiteral("Telepon"), phoneOptions, card.frame);
    m_phoneField->setObjectName(QStringLiteral("phoneField"));
    contact->addWidget(m_phoneField, 1);
    m_email = CrmParts::formField(QStringLiteral("Email"), QStringLiteral("emailField"), card.frame);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    contact->addWidget(m_email, 1);
    card.column->addLayout(contact);

    std::optional<QDate> birthDate;
    if (m_row) {
        const QString &stored = m_row->birthDate;
        const QDate read = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
        // Stored text that is empty or does not read as yyyy-MM-dd leaves the box without a date;
        // the text itself stays in m_row and is still used when saving.
        if (!stored.isEmpty() && read.isValid())
            birthDate = read;
    }
    auto *more = new QHBoxLayout;
    m_birthDate = new BirthDateBox(m_with, birthDate, card.frame);
    // Remembers that the cashier touched the date, which is how runSave tells a cleared date from
    // stored text the box could not show.
    connect(m_birthDate, &BirthDateBox::dateChanged, this, [this] { m_dateChanged = true; });
    more->addWidget(m_birthDate, 1);
    m_address = CrmParts::formField(QStringLiteral("Alamat"), QStringLiteral("addressField"), card.frame);
    more->addWidget(m_address, 1);
    card.column->addLayout(more);

    // The notes box exists for edits alone. For a new customer m_notes stays null, so it may be
    // read only behind isEdit().
    if (isEdit()) {
        m_notes = new QPlainTextEdit(card.frame);
        m_notes->setObjectName(QStringLiteral("notesField"));
        m_notes->setPlaceholderText(QStringLiteral("Catatan"));
        m_notes->setFixedHeight(64);
        m_notes->setStyleSheet(QivTheme::css(QStringLiteral(
            "QPlainTextEdit { border: 1px solid @borderStrong; border-radius: 8px; background: white; }")));
        card.column->addWidget(m_notes);
        m_name->setText(m_row->name);
        m_phone->setText(m_row->phone);
        m_email->setText(m_row->email);
        m_address->setText(m_row->address);
        m_notes->setPlainText(m_row->notes);
    }

    m_save = CrmParts::addCancelSaveRow(this, card);
    connect(m_save, &QPushButton::clicked, this, &CustomerFormDialog::save);

    setMaxCardWidth(480);
    setCard(card.frame);
    // Focus waits for the next pass of the event loop, once the form has had a chance to be shown.
    // With the field as context, the timer is dropped if the field is destroyed first.
    if (!isEdit())
        QTimer::singleShot(0, m_name, [field = m_name] { field->setFocus(Qt::OtherFocusReason); });
}

void CustomerFormDialog::setSaving(bool saving)
{
    m_saving = saving;
    CrmParts::setBusy(m_save, saving, QStringLiteral("Simpan"));
}

void CustomerFormDialog::save()
{
    // A second tap during a running write would store the customer twice, so it is ignored, as is
    // a name made of spaces alone.
    if (m_saving || m_name->text().trimmed().isEmpty())
        return;
    runSave(this);
}

// A static coroutine that takes the form as a guarded pointer by value: the pointer lives in the
// coroutine's own frame and turns null if the form is destroyed while the write is awaited. Before
// the co_await the form is known to exist; after it, each use needs a check of self.
QCoro::Task<void> CustomerFormDialog::runSave(QPointer<CustomerFormDialog> self)
{
    self->setSaving(true);
    // The client, the handler and the field texts are copied now because the members behind them
    // may be gone when the write returns.
    ApiSyncService *api = self->m_with.api;
    const Done done = self->m_done;
    const QString name = self->m_name->text().trimmed();
    const std::optional<QString> phone = givenOrNothing(self->m_phone->text());
    const std::optional<QString> email = givenOrNothing(self->m_email->text());
    const std::optional<QString> address = givenOrNothing(self->m_address->text());
    std::optional<QString> birthDate;
    // A new customer, or a date that was touched, takes what the box holds, and a cleared box
    // gives nothing. For example, a stored "1990-02-30" shows as no date, yet saving without
    // touching the box writes "1990-02-30" back; tapping clear first writes nothing.
    if (!self->isEdit() || self->m_dateChanged) {
        if (const std::optional<QDate> date = self->m_birthDate->date())
            birthDate = date->toString(QStringLiteral("yyyy-MM-dd"));
    } else {
        // An untouched date keeps the stored text, even one that does not
        // read as a date.
        birthDate = givenOrNothing(self->m_row->birthDate);
    }

    std::optional<CustomerRecord> saved;
    if (!self->isEdit()) {
        saved = co_await api->createCustomer(name, phone, email, birthDate, address);
    } else {
        // The row is copied for the same reason as the fields: it is handed on after the wait,
        // still with the values from before the edit.
        const CustomerRecord row = *self->m_row;
        const std::optional<QString> notes = givenOrNothing(self->m_notes->toPlainText());
        const bool written = co_await api->updateCustomer(row.id, name, phone, email, birthDate, address, notes);
        if (written)
            saved = row;
    }

    // Both kinds of write meet here: a failed create gives no record, and a failed update leaves
    // saved empty. The form is unlocked with its input intact so that the cashier can try again.
    if (!saved) {
        if (self) {
            self->setSaving(false);
            QivSnackBar::show(self, QString::fromLatin1(kSaveFailed), QivDialogType::error);
        }
        co_return;
    }
    // A form closed by a tap outside while saving still hands the customer
    // on; the list decides whether anyone still listens.
    if (self)
        self->accept();
    // The handler is the local copy and runs even when self is null, so it must not rely on the
    // form.
    if (done)
        done(*saved);
}
