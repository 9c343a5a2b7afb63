#pragma once

#include "features/pos/customers/crm_services.h"
#include "features/pos/customers/customer_form_dialog.h"
#include "features/pos/customers/customer_history_sheet.h"
#include "models/customer_group_record.h"
#include "models/customer_record.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CustomerRowCard;
class GroupChip;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The customer dialog's first tab: finds customers by name or phone, narrows
// them to a group, opens the add and edit forms and a customer's history,
// and reports the customer the cashier taps.
class CustomerListTab : public QWidget
{
    Q_OBJECT
public:
    using OnSelected = std::function<void(std::optional<QString> id, std::optional<QString> name)>;

    static constexpr int kRowsPerBatch = 12;

    CustomerListTab(CrmServices services, std::optional<QString> selectedCustomerId, OnSelected onSelected,
        QWidget *parent = nullptr);

    // Customers for an empty search in the chosen group, and the groups again.
    void loadAll();
    // Customers for `text` (trimmed) in the chosen group.
    void search(const QString &text);
    // A group colour text: "#RRGGBB" reads opaque; no text or text that is
    // not hexadecimal gives the accent colour.
    static QColor parseColor(const std::optional<QString> &text);
    // The first group whose id is `groupId`, its "srv_" form or its bare form.
    static std::optional<CustomerGroupRecord> groupOf(const QString &groupId, const QList<CustomerGroupRecord> &groups);

    // A chip tap: a group id, or nothing for "Semua".
    void selectGroup(const std::optional<QString> &groupId);
    // A row tap, by its place in the list.
    void chooseRow(int index);
    void showAddNew();
    void showEditCustomer(const CustomerRecord &customer);
    void showHistory(const CustomerRecord &customer);

    QLineEdit *searchField() const { return m_search; }
    const QList<CustomerRecord> &customerRows() const { return m_customers; }
    const QList<CustomerGroupRecord> &groupRows() const { return m_groups; }
    const std::optional<QString> &selectedGroupId() const { return m_selectedGroupId; }
    bool isLoading() const { return m_loading; }
    QList<GroupChip *> chips() const;
    // The rows built so far; more are built as the list scrolls.
    QList<CustomerRowCard *> rowCards() const;
    bool showsEmptyState() const;
    bool showsChipStrip() const;
    CustomerFormDialog *openForm() const { return m_form; }
    CustomerHistorySheet *openHistory() const { return m_history; }

private:
    void build();
    void setLoading(bool loading);
    void showCustomers();
    void rebuildChips();
    void buildMoreRows();
    CustomerRowCard *buildRow(int index);
    void openForm(const std::optional<CustomerRecord> &customer);

    CrmServices m_with;
    std::optional<QString> m_selectedCustomerId;
    OnSelected m_onSelected;
    QList<CustomerRecord> m_customers;
    QList<CustomerGroupRecord> m_groups;
    std::optional<QString> m_selectedGroupId;
    bool m_loading = false;
    int m_built = 0;

    QLineEdit *m_search = nullptr;
    QScrollArea *m_chipStrip = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QScrollArea *m_listScroll = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    QPointer<CustomerFormDialog> m_form;
    QPointer<CustomerHistorySheet> m_history;
};
