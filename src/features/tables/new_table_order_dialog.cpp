/*
 * Collects an optional guest name for a new order, typed or picked from the customer list.
 * pickCustomer() is a coroutine: it fetches the customers through the callback, opens the picker,
 * suspends until that closes and then copies the pick into the name field and m_customerId. The
 * caller reads both once the dialog has been accepted.
 */
#include "features/tables/new_table_order_dialog.h"

#include "features/tables/customer_picker_dialog.h"
#include "features/tables/table_dialog_parts.h"
#include "features/tables/table_icons.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

NewTableOrderDialog::NewTableOrderDialog(QWidget *context, const QString &tableName, CustomerRows customers)
    : QivModalBarrier(context), m_customers(std::move(customers))
{
    setObjectName(QStringLiteral("newTableOrderDialog"));
    const TableDialogParts::Card card = TableDialogParts::makeCard(QStringLiteral("newOrderCard"), 16);
    card.column->addWidget(TableDialogParts::titleLabel(QStringLiteral("Pesanan Baru — ") + tableName, card.frame));

    auto *label = new QLabel(QStringLiteral("Nama Tamu / Pelanggan"), card.frame);
    label->setObjectName(QStringLiteral("nameCaption"));
    label->setFont(QivTheme::textFont(13, QFont::DemiBold));
    card.column->addWidget(label);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_name = new QLineEdit(card.frame);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("Contoh: Pak Budi... (opsional)"));
    m_name->setMinimumHeight(40);
    TableDialogParts::capitaliseWordsAsTyped(m_name);
    row->addWidget(m_name, 1);
    auto *pick = new QPushButton(card.frame);
    pick->setObjectName(QStringLiteral("pickCustomerButton"));
    pick->setToolTip(QStringLiteral("Pilih Pelanggan"));
    pick->setIcon(TableIcons::icon(TableIcons::Shape::PersonSearch, QivTheme::primary(), 22));
    pick->setFixedSize(40, 40);
    pick->setCursor(Qt::PointingHandCursor);
    pick->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @primaryFill; border: none; border-radius: 8px; }")));
    // The task runs at once up to its first suspension and is not awaited here, so it has to cope
    // with the dialog going away in the meantime.
    connect(pick, &QPushButton::clicked, this, [this] { pickCustomer(); });
    row->addWidget(pick);
    card.column->addLayout(row);

    m_chosenLine = new QLabel(card.frame);
    m_chosenLine->setObjectName(QStringLiteral("chosenLine"));
    m_chosenLine->setTextFormat(Qt::RichText);
    m_chosenLine->setText(
        QStringLiteral("<span style='color:%1'>✔</span> Pelanggan terpilih").arg(TableDialogParts::kAvailable.name()));
    m_chosenLine->setStyleSheet(QStringLiteral("color: %1;").arg(TableDialogParts::kAvailable.name()));
    m_chosenLine->hide();
    card.column->addWidget(m_chosenLine);

    m_start = TableDialogParts::addCancelConfirmRow(this, card, QStringLiteral("Mulai"), QStringLiteral("startButton"));

    setMaxCardWidth(420);
    setCard(card.frame);
    QTimer::singleShot(0, m_name, [field = m_name] { field->setFocus(Qt::OtherFocusReason); });
}

// Asks whether the line was hidden explicitly. isVisible() would also be false whenever the dialog
// itself is not on screen.
bool NewTableOrderDialog::showsCustomerChosen() const
{
    return !m_chosenLine->isHidden();
}

QCoro::Task<void> NewTableOrderDialog::pickCustomer()
{
    // One picker at a time: further clicks do nothing while one is open.
    if (m_picker)
        co_return;
    const std::optional<QList<CustomerRecord>> rows = m_customers ? m_customers() : std::nullopt;
    // Only a missing result stops here; an empty list still opens the picker. The visibility is
    // checked after the callback because the dialog may have been closed while it ran.
    if (!rows || !isVisible())
        co_return;
    QPointer<NewTableOrderDialog> self(this);
    QPointer<CustomerPickerDialog> picker = new CustomerPickerDialog(this, *rows);
    m_picker = picker;
    picker->open();
    co_await DialogWait::finished(picker);
    // Either dialog may have been destroyed during the wait, and no member may be touched without
    // self.
    if (!self || !picker)
        co_return;
    // Copied out before the picker is scheduled for deletion.
    const std::optional<CustomerRecord> chosen = picker->chosen();
    picker->deleteLater();
    m_picker = nullptr;
    if (!chosen)
        co_return;
    m_name->setText(chosen->name);
    // A customer without an id still supplies the name. The reset matters after an earlier pick,
    // whose id would otherwise stay attached to the new name.
    if (chosen->id.isEmpty())
        m_customerId.reset();
    else
        m_customerId = chosen->id;
    m_chosenLine->setVisible(m_customerId.has_value());
}
