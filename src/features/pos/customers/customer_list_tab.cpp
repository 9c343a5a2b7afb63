/*
 * Shows the customers matching a search text and a chosen group, and leads from a row to the edit
 * form, the history sheet or the selection callback. Loading and searching read through the api in
 * the same call, replace m_customers and finish in showCustomers(), which picks the empty page or
 * the list and builds the first batch of rows; scrolling towards the end builds more. The chosen
 * group lives in m_selectedGroupId, which the reads and the chips share. A saved edit loads the
 * list again, while a newly added customer goes straight to the callback.
 */
#include "features/pos/customers/customer_list_tab.h"

#include "cloud/api_sync_service.h"
#include "features/pos/customers/customer_form_dialog.h"
#include "features/pos/customers/customer_history_sheet.h"
#include "features/pos/customers/group_chip.h"
#include "services/customers/customer_history_format.h"
#include "services/customers/customer_records.h"
#include "ui/widgets/crm_icons.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/customer_row_card.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

CustomerListTab::CustomerListTab(
    CrmServices services, std::optional<QString> selectedCustomerId, OnSelected onSelected, QWidget *parent)
    : QWidget(parent),
      m_with(services.withDefaults()),
      m_selectedCustomerId(std::move(selectedCustomerId)),
      m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("customerListTab"));
    // Has to come first: loadAll() switches pages and fills layouts that build() creates.
    build();
    loadAll();
}

void CustomerListTab::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama atau telepon..."));
    m_search->addAction(
        CrmIcons::icon(CrmIcons::Shape::Search, QivTheme::textSecondary(), 16), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(
        QivTheme::css(QStringLiteral("QLineEdit { background: @subtleFill; border: none; border-radius: 10px; "
                                     "padding: 0 8px; }")));
    // Runs on each change of the text, with no delay in between, so the list follows the typing.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { search(text); });
    top->addWidget(m_search, 1);
    QPushButton *add
        = CrmParts::filledButton(QStringLiteral("Tambah"), QStringLiteral("addCustomerButton"), this, QColor(), true);
    connect(add, &QPushButton::clicked, this, [this] { showAddNew(); });
    top->addWidget(add);
    column->addLayout(top);

    m_chipStrip = new QScrollArea(this);
    m_chipStrip->setObjectName(QStringLiteral("chipStrip"));
    m_chipStrip->setFixedHeight(36);
    m_chipStrip->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(m_chipStrip, QivTheme::Role::WhiteScroll);
    m_chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setWidgetResizable(true);
    auto *chips = new QWidget;
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    m_chipStrip->setWidget(chips);
    // Stays hidden until rebuildChips() finds at least one group.
    m_chipStrip->hide();
    column->addWidget(m_chipStrip);
    column->addWidget(CrmParts::divider(this));

    m_body = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_body);
    auto *spinnerColumn = new QVBoxLayout(m_spinnerPage);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(CrmParts::spinner(m_spinnerPage), 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    m_body->addWidget(m_spinnerPage);

    m_emptyPage = new QWidget(m_body);
    m_emptyPage->setObjectName(QStringLiteral("emptyState"));
    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        CrmParts::iconLabel(CrmIcons::Shape::PersonSearch, QivTheme::textFaint(), 48, m_emptyPage), 0, Qt::AlignCenter);
    QLabel *emptyText = CrmParts::captionLabel(QStringLiteral("Pelanggan tidak ditemukan"), m_emptyPage);
    emptyText->setObjectName(QStringLiteral("emptyLabel"));
    emptyColumn->addWidget(emptyText, 0, Qt::AlignCenter);
    QPushButton *addNew = CrmParts::textButton(QStringLiteral("Tambah Pelanggan Baru"),
        QStringLiteral("addNewCustomerButton"), m_emptyPage, QivTheme::primary(), true);
    connect(addNew, &QPushButton::clicked, this, [this] { showAddNew(); });
    emptyColumn->addWidget(addNew, 0, Qt::AlignCenter);
    // With one part of stretch above and two below, the content sits a third of the way down the
    // free space: 300 spare pixels give 100 above and 200 below.
    emptyColumn->addStretch(2);
    m_body->addWidget(m_emptyPage);

    m_listScroll = new QScrollArea(m_body);
    m_listScroll->setObjectName(QStringLiteral("customerList"));
    m_listScroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(m_listScroll, QivTheme::Role::WhiteScroll);
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("customerListBody"));
    list->setStyleSheet(CustomerRowCard::listStyleSheet());
    m_listColumn = new QVBoxLayout(list);
    m_listColumn->setContentsMargins(0, 4, 0, 4);
    m_listColumn->setSpacing(2);
    // This stretch has to remain the last item, because buildMoreRows() inserts at count() - 1,
    // just before it. It also keeps a short list at the top of the view.
    m_listColumn->addStretch(1);
    m_listScroll->setWidget(list);
    // Rows are built as they come into view, a batch at a time.
    connect(m_listScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The next batch is built 200 pixels before the end: with a maximum of 1000, from value
        // 800 on. Once all rows exist the call does nothing.
        if (value + 200 >= m_listScroll->verticalScrollBar()->maximum())
            buildMoreRows();
    });
    m_body->addWidget(m_listScroll);
    column->addWidget(m_body, 1);
}

// Only the start of a load changes the page. Leaving the spinner is up to showCustomers(), which
// returns at once while m_loading is set, so callers clear the flag before calling it.
void CustomerListTab::setLoading(bool loading)
{
    m_loading = loading;
    if (loading)
        m_body->setCurrentWidget(m_spinnerPage);
}

// Reads customers and groups afresh. The chosen group still applies, but the text in the search
// field plays no part. This is the place where m_groups is refreshed; search() works with the
// groups already held.
void CustomerListTab::loadAll()
{
    setLoading(true);
    Result<QList<CustomerRecord>> customers = m_with.api->searchCustomersLocalByGroup(QString(), m_selectedGroupId);
    QList<CustomerGroupRecord> groups = m_with.api->getCustomerGroups();
    // After a failed read the previous customers and groups stay and are drawn again, so the
    // spinner does not remain. If nothing was loaded before, that means the empty page.
    if (!customers) {
        QIV_WARN("Customers") << "Customer list load failed: " + customers.errorMessage();
        m_loading = false;
        showCustomers();
        return;
    }
    m_customers = std::move(customers).value();
    // Must be set before showCustomers(), since buildRow() looks up the group badge in m_groups.
    m_groups = std::move(groups);
    m_loading = false;
    rebuildChips();
    showCustomers();
}

// Surrounding spaces are ignored, so "  ani " searches for "ani". A failed search is logged and
// leaves the previous rows in the list.
void CustomerListTab::search(const QString &text)
{
    setLoading(true);
    Result<QList<CustomerRecord>> customers
        = m_with.api->searchCustomersLocalByGroup(text.trimmed(), m_selectedGroupId);
    m_loading = false;
    if (!customers)
        QIV_WARN("Customers") << "Customer search failed: " + customers.errorMessage();
    else
        m_customers = std::move(customers).value();
    showCustomers();
}

// A group without a colour gets the theme's primary one.
QColor CustomerListTab::parseColor(const std::optional<QString> &text)
{
    if (!text)
        return QivTheme::primary();
    return CrmParts::colourFromHex(*text);
}

// Accepts a group id with or without its "srv_" prefix: group "srv_7" is found by "srv_7" and by
// "7". The first match in list order wins, and no match gives nullopt, which leaves a row without
// a badge.
std::optional<CustomerGroupRecord> CustomerListTab::groupOf(
    const QString &groupId, const QList<CustomerGroupRecord> &groups)
{
    static const QString prefix = QStringLiteral("srv_");
    for (const CustomerGroupRecord &group : groups) {
        const QString &id = group.id;
        QString withoutPrefix = id;
        if (const qsizetype at = id.indexOf(prefix); at >= 0)
            withoutPrefix.remove(at, prefix.size());
        if (id == groupId || withoutPrefix == groupId || id == prefix + groupId)
            return group;
    }
    return std::nullopt;
}

void CustomerListTab::selectGroup(const std::optional<QString> &groupId)
{
    // Set before anything else, because both the reads and rebuildChips() take the group from
    // here.
    m_selectedGroupId = groupId;
    if (!groupId) {
        // "Semua" lists everyone again, whatever the search field holds.
        loadAll();
        return;
    }
    // loadAll() rebuilds the chips itself, but search() does not, so the chosen mark has to be
    // moved here.
    rebuildChips();
    search(m_search->text());
}

// Each chip is told at construction whether it is chosen, so a new selection shows by building the
// row again. "Semua" is the chosen one when no group is set.
void CustomerListTab::rebuildChips()
{
    CrmParts::clearRows(m_chipRow);
    m_chipStrip->setVisible(!m_groups.isEmpty());
    if (m_groups.isEmpty())
        return;
    auto *all = new GroupChip(QStringLiteral("Semua"), !m_selectedGroupId, std::nullopt, m_chipStrip->widget());
    connect(all, &QPushButton::clicked, this, [this] { selectGroup(std::nullopt); });
    m_chipRow->addWidget(all);
    for (const CustomerGroupRecord &group : std::as_const(m_groups)) {
        // The click handler keeps its own copy of the id, as loadAll() replaces m_groups.
        const QString id = group.id;
        auto *chip = new GroupChip(group.name, m_selectedGroupId == id, parseColor(group.color), m_chipStrip->widget());
        connect(chip, &QPushButton::clicked, this, [this, id] { selectGroup(id); });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);
}

void CustomerListTab::showCustomers()
{
    if (m_loading)
        return;
    CrmParts::clearRows(m_listColumn, 1);
    // m_built is both the number of rows in the layout and the index of the next customer to
    // build, so it goes back to zero together with the cleared rows.
    m_built = 0;
    if (m_customers.isEmpty()) {
        m_body->setCurrentWidget(m_emptyPage);
        return;
    }
    buildMoreRows();
    m_listScroll->verticalScrollBar()->setValue(0);
    m_body->setCurrentWidget(m_listScroll);
}

// Continues from where the last batch stopped. With 70 customers and a batch size of 30, say,
// successive calls build rows 0 to 29, 30 to 59 and 60 to 69, and a fourth builds none.
void CustomerListTab::buildMoreRows()
{
    const int end = qMin(int(m_customers.size()), m_built + kRowsPerBatch);
    for (; m_built < end; ++m_built)
        m_listColumn->insertWidget(m_listColumn->count() - 1, buildRow(m_built));
}

// The index must lie within m_customers. Phone and group badge appear only when there is something
// to show; the points badge is on every row, even at zero.
CustomerRowCard *CustomerListTab::buildRow(int index)
{
    const CustomerRecord &row = m_customers.at(index);
    auto *card = new CustomerRowCard(row.name, { QString(), 36 });
    card->setChosen(m_selectedCustomerId && *m_selectedCustomerId == row.id);

    if (!row.phone.isEmpty()) {
        auto *label = new QLabel(row.phone, card);
        label->setObjectName(QStringLiteral("phoneLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(QivTheme::textFont(9, QFont::Normal));
        card->addDetail(label);
    }
    if (row.groupId) {
        const std::optional<CustomerGroupRecord> group = groupOf(*row.groupId, m_groups);
        if (group && !group->name.isEmpty())
            card->addDetail(CrmParts::badge(group->name, parseColor(group->color), QStringLiteral("groupBadge"), card));
    }
    auto *pointsBadge = new QLabel(QStringLiteral("★ %1 poin").arg(row.points), card);
    pointsBadge->setObjectName(QStringLiteral("pointsBadge"));
    pointsBadge->setFont(QivTheme::textFont(9, QFont::DemiBold));
    card->addDetail(pointsBadge);

    // The buttons take their look from the list's style sheet.
    const auto rowButton = [card](CrmIcons::Shape shape, const QColor &colour, const QString &name) {
        auto *button = new QPushButton(card);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(30, 30);
        button->setIcon(CrmIcons::icon(shape, colour, 18));
        return button;
    };
    QPushButton *edit = rowButton(CrmIcons::Shape::Pencil, CrmParts::kGreen, QStringLiteral("editButton"));
    // The edit and history handlers hold a copy of the record, while the row's own click passes an
    // index that chooseRow() checks against the current list.
    connect(edit, &QPushButton::clicked, this, [this, row] { showEditCustomer(row); });
    card->addTrailing(edit);
    QPushButton *history = rowButton(CrmIcons::Shape::Clock, CrmParts::kBlue, QStringLiteral("historyButton"));
    connect(history, &QPushButton::clicked, this, [this, row] { showHistory(row); });
    card->addTrailing(history);
    connect(card, &QPushButton::clicked, this, [this, index] { chooseRow(index); });
    return card;
}

void CustomerListTab::chooseRow(int index)
{
    if (index < 0 || index >= m_customers.size() || !m_onSelected)
        return;
    // A copy, so the record outlives a reload of the list that the callback might set off.
    const CustomerRecord row = m_customers.at(index);
    m_onSelected(row.id, row.name);
}

void CustomerListTab::showAddNew()
{
    openForm(std::nullopt);
}

void CustomerListTab::showEditCustomer(const CustomerRecord &customer)
{
    openForm(customer);
}

// Without a customer the form adds a new one, and saving reports it through m_onSelected. With a
// customer it edits, and saving reloads the list. Nothing happens while m_form still points to a
// dialog.
void CustomerListTab::openForm(const std::optional<CustomerRecord> &customer)
{
    if (m_form)
        return;
    // open() returns before the user has finished, so the callback may run after this tab is gone;
    // the guarded pointer then makes it do nothing. For the same reason it captures a bool instead
    // of the customer reference.
    QPointer<CustomerListTab> self(this);
    CustomerFormDialog::Done done = [self, editing = customer.has_value()](const CustomerRecord &saved) {
        if (!self)
            return;
        if (!editing) {
            if (self->m_onSelected)
                self->m_onSelected(saved.id, saved.name);
            return;
        }
        self->loadAll();
    };
    m_form = new CustomerFormDialog(this, m_with, customer, std::move(done));
    connect(m_form, &QDialog::finished, m_form, &QObject::deleteLater);
    m_form->open();
}

// Reads up to kFirstRows (50) sales first, under both forms of the customer's id, and hands them
// to the sheet as its starting rows. If the read fails the sheet still opens, with an empty list.
void CustomerListTab::showHistory(const CustomerRecord &customer)
{
    if (m_history)
        return;
    const QString &id = customer.id;
    const Result<QList<CustomerSaleRecord>> first = m_with.records->newestSales(
        CustomerHistoryFormat::serverForm(id), CustomerHistoryFormat::bareForm(id), CustomerHistorySheet::kFirstRows);
    if (!first)
        QIV_WARN("Customers") << "Customer history read failed: " + first.errorMessage();
    // No sheet is opened over a tab that is not on screen, which includes one whose parent is
    // hidden.
    if (!isVisible())
        return;
    m_history = new CustomerHistorySheet(this, m_with, customer, first.valueOr({}));
    connect(m_history, &QDialog::finished, m_history, &QObject::deleteLater);
    m_history->open();
}

QList<GroupChip *> CustomerListTab::chips() const
{
    QList<GroupChip *> out;
    for (int i = 0; i < m_chipRow->count(); ++i) {
        // The closing stretch has no widget, so the cast gives null and skips it. The result
        // starts with "Semua", so three groups give four chips.
        if (auto *chip = qobject_cast<GroupChip *>(m_chipRow->itemAt(i)->widget()))
            out.append(chip);
    }
    return out;
}

// Holds only the rows built so far, which can be fewer than m_customers.
QList<CustomerRowCard *> CustomerListTab::rowCards() const
{
    QList<CustomerRowCard *> out;
    for (int i = 0; i < m_listColumn->count(); ++i) {
        if (auto *card = qobject_cast<CustomerRowCard *>(m_listColumn->itemAt(i)->widget()))
            out.append(card);
    }
    return out;
}

bool CustomerListTab::showsEmptyState() const
{
    return m_body->currentWidget() == m_emptyPage;
}

bool CustomerListTab::showsChipStrip() const
{
    // isHidden() looks at the strip's own state, so the answer is right even before the tab itself
    // is shown, when isVisible() would be false.
    return !m_chipStrip->isHidden();
}
