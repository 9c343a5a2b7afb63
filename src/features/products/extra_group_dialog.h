#pragma once

#include "features/products/catalogue_services.h"
#include "services/catalogue/extra_group_rules.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>
#include <optional>

class FlowLayout;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class QivSwitch;

// "Tambah Master Ekstra" / "Ubah Master Ekstra": a group's name, selection
// rule, required flag, options and products. Nothing leaves the dialog
// before "Simpan"; a failed save keeps it open with what was typed.
class ExtraGroupDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;

    ExtraGroupDialog(QWidget *context, const std::optional<ExtraGroupRecord> &group, QList<ProductChoice> products,
        UniqueMicros &micros, std::function<void()> onSaved, Collaborators collaborators);

    void addOption();
    void save();
    const ExtraGroupRules::Draft &draft() const { return m_draft; }

private:
    void showOptions();

    Collaborators m_with;
    std::optional<ExtraGroupRecord> m_group;
    QList<ProductChoice> m_products;
    UniqueMicros &m_micros;
    std::function<void()> m_onSaved;
    ExtraGroupRules::Draft m_draft;
    QLineEdit *m_name = nullptr;
    QComboBox *m_mode = nullptr;
    QivSwitch *m_required = nullptr;
    QWidget *m_optionBox = nullptr;
    FlowLayout *m_optionFlow = nullptr;
};
