#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QString>

class QPushButton;

// "Pilih Role Printer": the first step of adding a printer.
class PrinterRoleDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    explicit PrinterRoleDialog(QWidget *parent = nullptr);

    // Empty until a role tile was picked.
    QString chosenRole() const { return m_role; }

private:
    QString m_role;
    QPushButton *m_next = nullptr;
};
