/*
 * Collects a manual cash movement and stores it through CashDrawer. chooseType() keeps the
 * direction in m_type, and save() reads the fields, has CashEntryRules check them and then waits
 * for the drawer without blocking the window. A failed store leaves the dialog open with its
 * fields and its drafted entry, so the next try goes on with the same one. A successful store
 * emits saved() first and closes the dialog after it. The drawer and the outlet are held by
 * reference and must outlive the dialog.
 */
#include "features/cash_register/cash_entry_dialog.h"

#include "printing/outlet_info.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/cash_entry_rules.h"
#include "ui/widgets/dialog_card.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The colour marks the checked state: %1 is used for both border and text, %2 for the tinted fill.
// An unchecked choice looks the same for both directions.
QString cashChoiceStyle(const QColor &colour)
{
    return QivTheme::css(QStringLiteral("QPushButton { border: 1px solid @borderStrong; border-radius: 8px; "
                                        "background: white; color: @textStrong; font-weight: 600; }"
                                        "QPushButton:checked { border: 2px solid %1; color: %1; background: %2; }"))
        .arg(QivTheme::hex(colour), QivTheme::sheetColour(QivTheme::withAlpha(colour, 24)));
}

} // namespace

CashEntryDialog::CashEntryDialog(QWidget *context, CashDrawer &drawer, const OutletInfo &outlet)
    : QivModalBarrier(context), m_drawer(drawer), m_outlet(outlet)
{
    setObjectName(QStringLiteral("cashEntryDialog"));
    const DialogCard card = DialogCard::make(QStringLiteral("cashEntryCard"), 16, 16);
    auto *title = new QLabel(QStringLiteral("Tambah Kas"), card.frame);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxxl);
    card.column->addWidget(title);

    auto *choices = new QHBoxLayout;
    m_in = new QPushButton(QStringLiteral("Kas Masuk"), card.frame);
    m_in->setObjectName(QStringLiteral("inChoice"));
    m_in->setStyleSheet(cashChoiceStyle(QivTheme::success()));
    m_out = new QPushButton(QStringLiteral("Kas Keluar"), card.frame);
    m_out->setObjectName(QStringLiteral("outChoice"));
    m_out->setStyleSheet(cashChoiceStyle(QivTheme::danger()));
    for (QPushButton *choice : { m_in, m_out }) {
        choice->setCheckable(true);
        choice->setMinimumHeight(40);
        choice->setCursor(Qt::PointingHandCursor);
        choices->addWidget(choice, 1);
    }
    // The two buttons are checkable but not in an exclusive group, so a click flips just the one
    // pressed. chooseType() sets both from the type, which also keeps the chosen one checked when
    // it is clicked again.
    connect(m_in, &QPushButton::clicked, this, [this] { chooseType(CashEntryRules::kIn); });
    connect(m_out, &QPushButton::clicked, this, [this] { chooseType(CashEntryRules::kOut); });
    card.column->addLayout(choices);

    const QString fieldStyle = QivTheme::css(
        QStringLiteral("border: 1px solid @borderStrong; border-radius: 8px; padding: 6px 10px; background: white;"));
    m_amount = new QLineEdit(card.frame);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(QStringLiteral("Nominal (Rp)"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setMinimumHeight(44);
    m_amount->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle));
    card.column->addWidget(m_amount);
    m_notes = new QPlainTextEdit(card.frame);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setPlaceholderText(QStringLiteral("Catatan Keterangan"));
    // Without this, Tab would insert a tab character into the note instead of moving on to the
    // buttons.
    m_notes->setTabChangesFocus(true);
    // Room for two lines of text plus 24 pixels for the frame and padding: a line spacing of 17
    // gives 58.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 24);
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(fieldStyle));
    card.column->addWidget(m_notes);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card.frame);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setMinimumHeight(40);
    QivTheme::setRole(cancel, QivTheme::Role::TextButton);
    connect(cancel, &QPushButton::clicked, this, &CashEntryDialog::reject);
    actions->addWidget(cancel);
    // Button text treats a lone "&" as the mark of a shortcut key, so the label goes through
    // LiteralText. setSaving() has to do the same when it restores the label.
    m_save = new QPushButton(LiteralText::forButton(QStringLiteral("Simpan & Kirim")), card.frame);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setMinimumHeight(40);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: @primary; border: none; color: "
                                                       "white; font-weight: 600; padding: 0 16px; border-radius: 8px; }"
                                                       "QPushButton:disabled { background: @primaryMuted; }")));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    card.column->addLayout(actions);

    // Cash out is the starting choice. This runs after both buttons exist, since chooseType() sets
    // their checked state.
    chooseType(CashEntryRules::kOut);
    setMaxCardWidth(420);
    setCard(card.frame);
}

void CashEntryDialog::chooseType(const QString &type)
{
    m_type = type;
    m_in->setChecked(type == CashEntryRules::kIn);
    m_out->setChecked(type == CashEntryRules::kOut);
}

// Keeps the flag, the button and the spinner together. The label is removed while saving to make
// room for the spinner, and comes back when a failed save calls this with false.
void CashEntryDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : LiteralText::forButton(QStringLiteral("Simpan & Kirim")));
    QivSpinner::setBusy(m_save, m_spin, saving, Qt::white, QIcon());
}

// A coroutine: it runs up to the co_await within the click and goes on once the drawer answers.
// The flag set before that wait turns away a second click in between.
QCoro::Task<> CashEntryDialog::save()
{
    if (m_saving)
        co_return;
    const QString notes = m_notes->toPlainText();
    // The rules get the amount as raw text and give back the number in check.amount, used below
    // for the draft. The outlet's cash-out limit is part of the check.
    const CashEntryRules::Check check = CashEntryRules::check(m_type, m_amount->text(), notes, m_outlet.cashOutLimit);
    // What was typed stays in the fields, for the cashier to mend.
    if (check.verdict != CashEntryRules::Verdict::Save) {
        QivSnackBar::show(this, check.message, QivDialogType::error);
        co_return;
    }
    setSaving(true);
    // The first try fixes the id and the time; a later one stores the same entry.
    if (!m_entry)
        m_entry = m_drawer.draft(m_type, check.amount, notes);
    // On a retry the fields may have been edited, so the kept entry takes their present values. If
    // 50000 failed and the cashier changes it to 45000, the same entry is sent again with 45000.
    m_entry->type = m_type;
    m_entry->amount = check.amount;
    m_entry->notes = notes;
    // The dialog can be destroyed while the save is pending. The QPointer then turns null, and the
    // code after the wait returns before it touches a member.
    QPointer<CashEntryDialog> self(this);
    const Result<CashEntry> stored = co_await m_drawer.save(*m_entry);
    if (!self)
        co_return;
    if (!stored) {
        QIV_DEBUG("CashRegister") << "Save error: " + stored.errorMessage();
        setSaving(false);
        QivSnackBar::show(this, QStringLiteral("Kas gagal disimpan. Data yang diisi masih ada, coba simpan lagi."),
            QivDialogType::error);
        co_return;
    }
    // A receiver of saved() may delete the dialog, hence the second test before accept(). The
    // saving state is not cleared on success, so the button stays disabled until the dialog
    // closes.
    Q_EMIT saved(*stored);
    if (self)
        accept();
}
