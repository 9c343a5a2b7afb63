#pragma once

#include "models/raw_material_record.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// Chooses a raw material and the quantity one unit of the product uses.
// "Tambah" does nothing until a material is chosen and a quantity typed; a
// quantity the form refuses is said on the picker, which stays open.
class RawMaterialPickerDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    // The refusal of the quantity, or nothing when the line was added.
    using Add = std::function<std::optional<QString>(const RawMaterialRecord &material, const QString &quantityText)>;

    RawMaterialPickerDialog(QWidget *context, QList<RawMaterialRecord> materials, Add add);

private:
    void chooseMaterial(int index);
    void tryAdd();

    QList<RawMaterialRecord> m_materials;
    Add m_add;
    std::optional<RawMaterialRecord> m_chosen;
    QComboBox *m_choice = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_unit = nullptr;
};
