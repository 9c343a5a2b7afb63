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

namespace {

QString convertCapitalised(const QString &text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

} // namespace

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
    connect(m_note, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString capitalised = convertCapitalised(text);
        if (capitalised != text) {
            const int cursor = m_note->cursorPosition();
            m_note->setText(capitalised);
            m_note->setCursorPosition(cursor);
        }
    });
    card.column->addWidget(m_note);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *cancel = TableDialogParts::textButton(
        QStringLiteral("Batal"), QStringLiteral("cancelButton"), card.frame, QivTheme::textSecondary());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_move = TableDialogParts::filledButton(
        QStringLiteral("Pindahkan"), QStringLiteral("moveButton"), card.frame, QivTheme::primary());
    connect(m_move, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(m_move);
    card.column->addLayout(actions);
    setMaxCardWidth(440);
    setCard(card.frame);
    QTimer::singleShot(0, m_note, [field = m_note] {
        field->setFocus(Qt::OtherFocusReason);
        // The table's name stays unless removed on purpose: a first key adds to it.
        field->end(false);
    });
}

std::optional<QString> ConvertFreeTableDialog::note() const
{
    const QString trimmed = m_note->text().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
