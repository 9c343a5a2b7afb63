#pragma once

#include "features/products/catalogue_services.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

// Adds a raw material or changes one. The stock is typed only for a new
// material; a save marks the row for upload and asks for a push.
class RawMaterialFormDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;
    static constexpr int kWidth = 450;

    // `onSaved` gets the name as typed, for the notice.
    RawMaterialFormDialog(QWidget *context, const std::optional<RawMaterialRecord> &material,
        std::function<void(const QString &typedName)> onSaved, Collaborators collaborators);

    void save();

private:
    Collaborators m_with;
    std::optional<RawMaterialRecord> m_material;
    std::function<void(const QString &)> m_onSaved;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_sku = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_stock = nullptr;
    QCheckBox *m_tracking = nullptr;
};
