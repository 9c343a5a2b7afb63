#pragma once

#include "features/pos/widgets/availability_panel.h"
#include "models/product.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>

class EditMenuPanel;
class QTabBar;

// The long-press menu of a product: everyone may switch its availability;
// owners and managers also get a tab leading to the full product form.
class ProductQuickMenuDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kWidth = 440;
    static constexpr int kPanelHeight = 190;

    ProductQuickMenuDialog(QWidget *context, const Product &product, bool canEdit,
        AvailabilityPanel::ToggleAvailability onToggleAvailability, std::function<void()> onEdit);

    const Product &product() const { return m_product; }
    bool canEdit() const { return m_canEdit; }
    // Only with canEdit.
    QTabBar *tabController() const { return m_tabs; }
    AvailabilityPanel *availabilityPanel() const { return m_availability; }
    EditMenuPanel *editPanel() const { return m_edit; }

private:
    Product m_product;
    bool m_canEdit = false;
    QTabBar *m_tabs = nullptr;
    AvailabilityPanel *m_availability = nullptr;
    EditMenuPanel *m_edit = nullptr;
};
