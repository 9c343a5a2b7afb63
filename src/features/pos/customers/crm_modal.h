#pragma once

#include "features/pos/customers/crm_services.h"
#include "features/pos/customers/customer_groups_tab.h"
#include "features/pos/customers/customer_list_tab.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

// "Manajemen Pelanggan": the customer list and the customer groups, each tab
// started afresh whenever it is shown. Choosing a customer closes the dialog
// first and then reports the choice; closing it otherwise changes nothing.
class CrmModal : public QivModalBarrier
{
    Q_OBJECT
public:
    using OnSelected = std::function<void(std::optional<QString> id, std::optional<QString> name)>;

    static constexpr int kWidth = 520;
    static constexpr qreal kHeight = 0.82;

    CrmModal(QWidget *context, CrmServices services, std::optional<QString> selectedCustomerId, OnSelected onSelected);

    // 0: "Data Pelanggan", 1: "Grup Pelanggan".
    void showTab(int tab);
    int currentTab() const { return m_tab; }
    CustomerListTab *listTab() const { return m_listTab; }
    CustomerGroupsTab *groupsTab() const { return m_groupsTab; }
    QPushButton *tabButton(int tab) const { return tab == 0 ? m_listButton : m_groupsButton; }

private:
    void choose(std::optional<QString> id, std::optional<QString> name);

    CrmServices m_with;
    std::optional<QString> m_selectedCustomerId;
    OnSelected m_onSelected;
    int m_tab = -1;
    QVBoxLayout *m_tabHost = nullptr;
    QPointer<CustomerListTab> m_listTab;
    QPointer<CustomerGroupsTab> m_groupsTab;
    QPushButton *m_listButton = nullptr;
    QPushButton *m_groupsButton = nullptr;
};
