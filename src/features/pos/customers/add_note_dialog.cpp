/*
 * Shows a modal card with one text field and, on saving, closes it and passes the trimmed text to
 * the callback.
 */
#include "features/pos/customers/add_note_dialog.h"

#include "ui/widgets/crm_parts.h"
#include "ui/widgets/qiv_theme.h"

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
    // Room for four lines of the field's font plus 16 pixels: a line spacing of 18 gives 88.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 16);
    m_text->setStyleSheet(QivTheme::css(
        QStringLiteral("QPlainTextEdit { border: 1px solid @borderStrong; border-radius: 8px; background: white; }")));
    card.column->addWidget(m_text);

    m_save = CrmParts::addCancelConfirmRow(this, card, QStringLiteral("Simpan"), QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, &AddNoteDialog::save);

    setMaxCardWidth(420);
    setCard(card.frame);
    // Focus is set on the next pass of the event loop, after construction; with m_text as context
    // the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_text, [field = m_text] { field->setFocus(Qt::OtherFocusReason); });
}

void AddNoteDialog::save()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty() || CrmParts::isBusy(m_save))
        return;
    CrmParts::setBusy(m_save, true, QStringLiteral("Simpan"));
    // Callback and text are locals by now, so nothing after accept() touches a member, even if
    // closing destroys the dialog.
    const Save onSave = m_onSave;
    accept();
    if (onSave)
        onSave(text);
}
