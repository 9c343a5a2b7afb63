#pragma once

#include "features/products/catalogue_services.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>
#include <optional>

class QLineEdit;

// Adds a category or changes one's name and icon. A save stores it, sends
// it once to the cloud without waiting and closes.
class CategoryFormDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;

    CategoryFormDialog(QWidget *context, const std::optional<CategoryRecord> &category, std::function<void()> onSaved,
        Collaborators collaborators);

    void openPalette();
    void save();

private:
    Collaborators m_with;
    std::optional<CategoryRecord> m_category;
    std::function<void()> m_onSaved;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_icon = nullptr;
};
