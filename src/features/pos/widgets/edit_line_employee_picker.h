#pragma once

#include "models/commission_group_employee.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QString>

#include <optional>

// Chooses the employee who earns a cart line's commission: a grid of the
// group's employees and "Lewati (tanpa komisi)". Closing or skipping answers
// none, which leaves an earlier choice as it was.
class EditLineEmployeePicker : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kWidth = 460;

    EditLineEmployeePicker(
        QWidget *context, const QList<CommissionGroupEmployee> &employees, const QString &productName);

    const std::optional<CommissionGroupEmployee> &answer() const { return m_answer; }

    // Modal over `context`'s window.
    static std::optional<CommissionGroupEmployee> pick(
        QWidget *context, const QList<CommissionGroupEmployee> &employees, const QString &productName);

private:
    std::optional<CommissionGroupEmployee> m_answer;
};
