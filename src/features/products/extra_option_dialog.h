#pragma once

#include "models/extra_option_record.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>

class QLineEdit;

// "Tambah Opsi": one option (name and extra price) for the group dialog.
// An empty name does nothing, a price that is no rupiah amount is refused
// with a notice; otherwise the option goes to `onAdded` and the dialog
// closes.
class ExtraOptionDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    ExtraOptionDialog(QWidget *context, std::function<void(const ExtraOptionRecord &option)> onAdded);

    void add();

private:
    std::function<void(const ExtraOptionRecord &)> m_onAdded;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_price = nullptr;
};
