/*
 * Shows a searchable list of customers and keeps the one that is clicked. Every change of the
 * search text runs redraw(), which filters m_rows into m_shown and builds one row per entry. A
 * click passes the row's position to choose(), which stores a copy of that record and accepts the
 * dialog. The positions hold only as long as m_shown and the rows on screen come from the same
 * redraw().
 */
#include "features/tables/customer_picker_dialog.h"

#include "ui/widgets/customer_row_card.h"

#include "features/tables/table_dialog_parts.h"
#include "features/tables/table_icons.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kListHeight = 300;

} // namespace

CustomerPickerDialog::CustomerPickerDialog(QWidget *context, QList<CustomerRecord> rows)
    : QivModalBarrier(context), m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("customerPickerDialog"));
    const TableDialogParts::Card card = TableDialogParts::makeCard(QStringLiteral("customerPickerCard"), 16);

    auto *header = new QHBoxLayout;
    header->addWidget(TableDialogParts::titleLabel(QStringLiteral("Pilih Pelanggan"), card.frame), 1);
    auto *close = new QPushButton(card.frame);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 18));
    close->setFlat(true);
    close->setFixedSize(32, 32);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    card.column->addLayout(header);

    m_search = new QLineEdit(card.frame);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama atau telepon..."));
    m_search->addAction(
        TableIcons::icon(TableIcons::Shape::Search, QivTheme::textSecondary(), 16), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this] { redraw(); });
    card.column->addWidget(m_search);

    auto *listWidget = new QWidget;
    listWidget->setStyleSheet(CustomerRowCard::listStyleSheet());
    m_list = new QVBoxLayout(listWidget);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    auto *scroll = new QScrollArea(card.frame);
    scroll->setWidget(listWidget);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kListHeight);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    card.column->addWidget(scroll);

    m_empty = new QLabel(QStringLiteral("Tidak ada pelanggan"), card.frame);
    m_empty->setObjectName(QStringLiteral("emptyLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(m_empty, QivTheme::Role::Faint);

    setMaxCardWidth(420);
    setCard(card.frame);
    // Needs m_search, m_list and m_empty, so it comes after all three. It also places or hides
    // m_empty, which has not been added to a layout until now.
    redraw();
    QTimer::singleShot(0, m_search, [field = m_search] { field->setFocus(Qt::OtherFocusReason); });
}

// Finds the text anywhere in the name or phone, not just at the start: "AN" becomes "an" and
// matches "Andi" as well as "Iwan". An empty search returns all rows.
QList<CustomerRecord> CustomerPickerDialog::filtered(const QList<CustomerRecord> &rows, const QString &search)
{
    if (search.isEmpty())
        return rows;
    const QString needle = search.toLower();
    QList<CustomerRecord> out;
    for (const CustomerRecord &row : rows) {
        if (row.name.toLower().contains(needle) || row.phone.toLower().contains(needle))
            out.append(row);
    }
    return out;
}

// The index counts within m_shown, not m_rows. One outside the list is ignored and the dialog
// stays open.
void CustomerPickerDialog::choose(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_shown.size())
        return;
    // Set before accept(), because code waiting for the dialog to finish reads chosen()
    // afterwards.
    m_chosen = m_shown[shownIndex];
    accept();
}

void CustomerPickerDialog::redraw()
{
    m_shown = filtered(m_rows, m_search->text());
    // takeAt() hands over the layout item only, so the item and its widget are freed separately.
    // The stretch has no widget, and m_empty is spared because it is used again.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && widget != m_empty)
            widget->deleteLater();
        delete item;
    }
    if (m_shown.isEmpty()) {
        m_list->addWidget(m_empty);
        m_empty->show();
        // Leaves out the stretch, so the label can fill the list and centre its text in it.
        return;
    }
    m_empty->hide();
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        const QString &name = m_shown[i].name;
        const QString &phone = m_shown[i].phone;
        auto *row = new CustomerRowCard(name, { QStringLiteral("-"), 32 });
        if (!phone.isEmpty()) {
            auto *sub = new QLabel(phone, row);
            sub->setObjectName(QStringLiteral("phoneLabel"));
            sub->setTextFormat(Qt::PlainText);
            row->addDetail(sub);
        }
        row->setMinimumHeight(44);
        // i is captured by value and matches m_shown until the next redraw() replaces both the
        // list and the rows.
        connect(row, &QPushButton::clicked, this, [this, i] { choose(int(i)); });
        m_list->addWidget(row);
    }
    // Takes up the spare height, so that a few rows stay at the top.
    m_list->addStretch(1);
}
