/*
 * Builds a modal card with a four-line note field and hands the trimmed text to the callback given
 * at construction. Cancelling goes straight to QDialog::reject, so the callback runs only through
 * save(), which ignores blank notes and clicks while busy, closes the dialog and then calls back.
 */
#include "features/customers/add_note_dialog.h"

#include "features/customers/crm_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

AddNoteDialog::AddNoteDialog(QWidget *context, Save save) : QivModalBarrier(context), m_onSave(std::move(save))
{
    setObjectName(QStringLiteral("addNoteDialog"));
    const CrmParts::Card card = CrmParts::makeCard(QStringLiteral("addNoteCard"));
    card.column->addWidget(CrmParts::titleLabel(QStringLiteral("Tambah Catatan"), card.frame));
    m_text = new QPlainTextEdit(card.frame);
    m_text->setObjectName(QStringLiteral("noteField"));
    m_text->setPlaceholderText(QStringLiteral("Tulis catatan pelanggan..."));
    // Height follows the field's font: with a line spacing of 17 it is 17 * 4 + 16 = 84 px.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 16);
    m_text->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid #D1D5DB; border-radius: 8px; background: white; }"));
    card.column->addWidget(m_text);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *cancel = CrmParts::textButton(
        QStringLiteral("Batal"), QStringLiteral("cancelButton"), card.frame, QColor::fromRgba(0xFF6B7280));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_save = CrmParts::filledButton(QStringLiteral("Simpan"), QStringLiteral("saveButton"), card.frame);
    connect(m_save, &QPushButton::clicked, this, &AddNoteDialog::save);
    actions->addWidget(m_save);
    card.column->addLayout(actions);

    setMaxCardWidth(420);
    setCard(card.frame);
    // Focus waits for the next turn of the event loop; with m_text as context, the call is dropped
    // if the field is destroyed first.
    QTimer::singleShot(0, m_text, [field = m_text] { field->setFocus(Qt::OtherFocusReason); });
}

void AddNoteDialog::save()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty() || CrmParts::isBusy(m_save))
        return;
    CrmParts::setBusy(m_save, true, QStringLiteral("Simpan"));
    // Local copies of the callback and text outlive whatever accept() does to the dialog's
    // members.
    const Save onSave = m_onSave;
    accept();
    if (onSave)
        onSave(text);
}
