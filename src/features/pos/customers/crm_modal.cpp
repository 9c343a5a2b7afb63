/*
 * Builds the two-tab customer dialog. The constructor lays out the header, the two tab buttons and
 * an empty host layout, and showTab then fills that host with a freshly built tab and restyles the
 * buttons. A customer picked in the list tab comes back through a callback into choose, which
 * closes the dialog and then calls the handler given by the opener. The groups tab reports nothing
 * back here.
 */
#include "features/pos/customers/crm_modal.h"

#include "features/pos/customers/customer_groups_tab.h"
#include "features/pos/customers/customer_list_tab.h"
#include "features/pos/customers/fraction_card.h"
#include "ui/widgets/crm_icons.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CrmModal::CrmModal(
    QWidget *context, CrmServices services, std::optional<QString> selectedCustomerId, OnSelected onSelected)
    : QivModalBarrier(context),
      m_with(services.withDefaults()),
      m_selectedCustomerId(std::move(selectedCustomerId)),
      m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("crmModal"));
    auto *card = new FractionCard(kHeight);
    card->setObjectName(QStringLiteral("crmCard"));
    card->setStyleSheet(QStringLiteral("QFrame#crmCard { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 10, 0);
    header->addWidget(CrmParts::iconLabel(CrmIcons::Shape::People, QivTheme::primary(), 24, card));
    header->addWidget(CrmParts::titleLabel(QStringLiteral("Manajemen Pelanggan"), card, 16), 1);
    QPushButton *close = CrmParts::closeButton(card);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(16, 0, 16, 0);
    tabs->setSpacing(8);
    m_listButton = new QPushButton(QStringLiteral("Data Pelanggan"), card);
    m_listButton->setObjectName(QStringLiteral("customersTabButton"));
    m_groupsButton = new QPushButton(QStringLiteral("Grup Pelanggan"), card);
    m_groupsButton->setObjectName(QStringLiteral("groupsTabButton"));
    for (QPushButton *button : { m_listButton, m_groupsButton }) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(36);
        tabs->addWidget(button, 1);
    }
    connect(m_listButton, &QPushButton::clicked, this, [this] { showTab(0); });
    connect(m_groupsButton, &QPushButton::clicked, this, [this] { showTab(1); });
    column->addLayout(tabs);
    column->addWidget(CrmParts::divider(card));
    m_tabHost = new QVBoxLayout;
    m_tabHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_tabHost, 1);

    setMaxCardWidth(kWidth);
    setCard(card);
    // This comes last because showTab reads the card back through card() and needs both buttons
    // and the host layout to exist.
    showTab(0);
}

void CrmModal::showTab(int tab)
{
    // Any number other than 1 means the list, so showTab(5) and showTab(-1) both open tab 0.
    tab = tab == 1 ? 1 : 0;
    // Asking for the tab already shown keeps it with its state. m_tab starts at -1, so the
    // constructor's showTab(0) gets past this check and builds the first tab.
    if (tab == m_tab)
        return;
    m_tab = tab;
    // A tab lives only while it is shown: coming back starts it afresh.
    delete m_listTab.data();
    // One of the two pointers is null here, and on the first call both are; deleting null does
    // nothing. The QPointers clear themselves when their tab dies, so listTab() gives null while
    // the groups are shown.
    delete m_groupsTab.data();
    QWidget *card = this->card();
    if (tab == 0) {
        // The callback may outlive the dialog, so it holds a guarded pointer and drops a choice
        // that arrives too late.
        const QPointer<CrmModal> self(this);
        m_listTab = new CustomerListTab(
            m_with, m_selectedCustomerId,
            [self](std::optional<QString> id, std::optional<QString> name) {
                if (self)
                    self->choose(std::move(id), std::move(name));
            },
            card);
        m_tabHost->addWidget(m_listTab);
    } else {
        m_groupsTab = new CustomerGroupsTab(m_with, card);
        m_tabHost->addWidget(m_groupsTab);
    }
    const QString chosen = QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                          "border-radius: 18px; font-weight: 600; }")
                               .arg(QivTheme::primary().name());
    const QString other = QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                         "border-radius: 18px; }")
                              .arg(QivTheme::textSecondary().name());
    m_listButton->setStyleSheet(tab == 0 ? chosen : other);
    m_groupsButton->setStyleSheet(tab == 1 ? chosen : other);
}

// Closes before reporting, so the handler may open another dialog without this one still being in
// front.
void CrmModal::choose(std::optional<QString> id, std::optional<QString> name)
{
    // The handler is copied to the stack because closing can lead to the dialog's destruction;
    // after accept() no member is touched.
    const OnSelected onSelected = m_onSelected;
    accept();
    if (onSelected)
        onSelected(std::move(id), std::move(name));
}
