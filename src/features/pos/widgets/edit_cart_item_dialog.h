/*
 * Keeps the working state of a cart line's edit in members of its own: the line by value, the
 * bounds, the quantity, the commission group and the chosen employee. The looking up of a group,
 * the choice of an employee and the saving come in as callables, so the dialog's owner decides
 * what stands behind them. The group comes from a coroutine and is optional, so code that reads it
 * has to allow for none.
 */
#pragma once

#include "models/commission_group.h"
#include "models/commission_group_employee.h"
#include "models/order_item.h"
#include "services/pos/cart_rules.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Edits one cart line: its quantity, its note and the employee who earns its
// commission. Nothing reaches the order before "SIMPAN", which hands the
// edit to the caller; a sent line can only be lowered, through a void.
class EditCartItemDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 460;

    using CommissionLookup = std::function<QCoro::Task<std::optional<CommissionGroup>>(QString productId)>;
    using EmployeePicker = std::function<std::optional<CommissionGroupEmployee>(
        QWidget *context, const QList<CommissionGroupEmployee> &employees, const QString &productName)>;

    // Passed to Save by value, so the receiver owns its copy and can keep it after the dialog is
    // gone.
    struct Edit
    {
        double quantity = 1;
        // Trimmed; empty for no note.
        QString notes;
        // Both set when an employee was chosen.
        std::optional<CommissionGroup> group;
        std::optional<CommissionGroupEmployee> employee;
    };
    using Save = std::function<void(Edit edit)>;

    // An omitted `picker` is an empty std::function; calling one throws std::bad_function_call, so
    // it needs a test or a replacement before use.
    EditCartItemDialog(QWidget *context, OrderItem line, bool sentLine, CommissionLookup lookup, Save onSave,
        EmployeePicker picker = {});

    // --- state -----------------------------------------------------------------
    double workingQuantity() const { return m_working; }
    double total() const;
    const CartRules::EditBounds &bounds() const { return m_bounds; }
    // Refers to the member itself, so a copy is needed to keep the value beyond the dialog.
    const std::optional<CommissionGroup> &commissionGroup() const { return m_group; }
    const std::optional<CommissionGroupEmployee> &chosenEmployee() const { return m_employee; }
    bool showsCommission() const;
    QLineEdit *quantityField() const { return m_quantityField; }
    QPlainTextEdit *notesField() const { return m_notes; }

    // --- actions ---------------------------------------------------------------
    void adjustQty(int step);
    void pickEmployee();
    // "SIMPAN".
    void saveItem();

private:
    void build();
    void redraw();
    void onQuantityTyped(const QString &text);
    void showQuantityRefusal(const std::optional<QString> &refusal);
    // Static with by-value parameters, so the coroutine's frame owns them across a suspension.
    // `self` turns null when the dialog is destroyed meanwhile and has to be tested after each
    // wait before a member is touched.
    static QCoro::Task<void> runLookup(QPointer<EditCartItemDialog> self, CommissionLookup lookup, QString productId);

    OrderItem m_line;
    bool m_sentLine = false;
    Save m_onSave;
    EmployeePicker m_picker;
    CartRules::EditBounds m_bounds;
    double m_working = 1;
    std::optional<CommissionGroup> m_group;
    std::optional<CommissionGroupEmployee> m_employee;

    QLabel *m_totalTop = nullptr;
    QLabel *m_totalBottom = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QLineEdit *m_quantityField = nullptr;
    QLabel *m_quantityError = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_commission = nullptr;
    QPushButton *m_employeeRow = nullptr;
};
