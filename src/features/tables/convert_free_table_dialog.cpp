/*
 * Asks for confirmation before a table's orders are moved off it, with an optional note. The
 * dialog moves nothing: the caller waits for it to be accepted and then reads note(). Left
 * untouched, the field yields the table's name, because it starts out with it.
 */
#include "features/tables/convert_free_table_dialog.h"

#include "features/tables/table_dialog_parts.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ConvertFreeTableDialog::ConvertFreeTableDialog(QWidget *context, const QString &tableName) : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("convertFreeTableDialog"));
    const TableDialogParts::Card card = TableDialogParts::makeCard(QStringLiteral("convertCard"), 16);
    card.column->addWidget(TableDialogParts::titleLabel(QStringLiteral("Pindah ke Free Table"), card.frame));
    card.column->addWidget(TableDialogParts::bodyLabel(QStringLiteral("Pesanan di ") + tableName
            + QStringLiteral(" akan dipindah jadi order Free Table (tidak terkait meja manapun). Meja akan langsung "
                             "kosong, pesanan tidak hilang."),
        card.frame));
    auto *caption = new QLabel(QStringLiteral("Catatan (opsional)"), card.frame);
    caption->setObjectName(QStringLiteral("noteCaption"));
    caption->setFont(QivTheme::textFont(12, QFont::DemiBold));
    card.column->addWidget(caption);
    m_note = new QLineEdit(tableName, card.frame);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("cth: nama tamu, nomor meja lama..."));
    m_note->setMinimumHeight(40);
    TableDialogParts::capitaliseWordsAsTyped(m_note);
    card.column->addWidget(m_note);

    m_move
        = TableDialogParts::addCancelConfirmRow(this, card, QStringLiteral("Pindahkan"), QStringLiteral("moveButton"));
    setMaxCardWidth(440);
    setCard(card.frame);
    // Runs once control is back in the event loop, after the constructor has finished. With m_note
    // as the context object, the call is dropped if the field is destroyed before that.
    QTimer::singleShot(0, m_note, [field = m_note] {
        field->setFocus(Qt::OtherFocusReason);
        // The table's name stays unless removed on purpose: a first key adds to it.
        field->end(false);
    });
}

// Tells a blank note from a real one: "  " gives nullopt, while " Meja 4 " gives "Meja 4". Callers
// never receive an empty string.
std::optional<QString> ConvertFreeTableDialog::note() const
{
    const QString trimmed = m_note->text().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
