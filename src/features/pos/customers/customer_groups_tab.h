#pragma once

#include "features/pos/customers/crm_services.h"
#include "features/pos/customers/group_form_dialog.h"
#include "models/customer_group_record.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QVBoxLayout;

// The customer dialog's second tab: the customer groups of this till, with
// a form for a new group and a delete after a confirmation. Groups stay on
// this till; the cloud's groups come back with the next download.
class CustomerGroupsTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kWriteFailed = "Gagal menyimpan grup, coba lagi";
    static constexpr const char *kDeleteFailed = "Gagal menghapus grup";

    explicit CustomerGroupsTab(CrmServices services, QWidget *parent = nullptr);

    void load();
    void showAddGroup();
    void deleteGroup(const CustomerGroupRecord &group);
    // A group's colour text (QivTheme::indigo() when absent); text that is not
    // hexadecimal gives the accent colour.
    static QColor colorOf(const std::optional<QString> &text);

    const QList<CustomerGroupRecord> &groupRows() const { return m_groups; }
    bool isLoading() const { return m_loading; }
    bool showsEmptyState() const;
    GroupFormDialog *openForm() const { return m_form; }

private:
    void build();
    void redraw();

    CrmServices m_with;
    QList<CustomerGroupRecord> m_groups;
    bool m_loading = false;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPointer<GroupFormDialog> m_form;
};
