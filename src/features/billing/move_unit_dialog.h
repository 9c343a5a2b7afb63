#pragma once

#include "models/billing_unit.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>

#include <optional>

class QPushButton;

// "Pindah ke Unit mana?": one entry per free unit; closing it chooses none.
class MoveUnitDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    MoveUnitDialog(QWidget *context, QList<BillingUnit> targets);

    std::optional<BillingUnit> answer() const { return m_answer; }
    const QList<QPushButton *> &entries() const { return m_entries; }

private:
    QList<BillingUnit> m_targets;
    QList<QPushButton *> m_entries;
    std::optional<BillingUnit> m_answer;
};
