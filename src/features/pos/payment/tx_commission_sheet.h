#pragma once

#include "models/commission_group.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <optional>

// The employee list of the transaction commission group: a tap on an
// employee chooses them, "Lewati (tanpa komisi)" chooses nobody, a tap
// outside keeps the choice as it was.
class TxCommissionSheet : public QivModalBarrier
{
    Q_OBJECT
public:
    enum class Outcome { Dismissed, Chosen, Skipped };

    TxCommissionSheet(QWidget *context, const CommissionGroup &group, std::optional<qint64> chosenUserId);

    Outcome outcome() const { return m_outcome; }
    const std::optional<CommissionGroupEmployee> &chosen() const { return m_chosen; }

    void choose(const CommissionGroupEmployee &employee);
    void skip();

private:
    Outcome m_outcome = Outcome::Dismissed;
    std::optional<CommissionGroupEmployee> m_chosen;
};
