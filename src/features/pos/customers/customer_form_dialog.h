#pragma once

#include "features/pos/customers/crm_services.h"
#include "models/customer_record.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class BirthDateBox;
class NumericKeypadField;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TextController;

// "Pelanggan Baru" and "Edit Pelanggan". A new customer is written and
// handed on at once; an edit keeps the customer's group, points and totals.
// A write that fails keeps the form open for another try.
class CustomerFormDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    // Called with the stored customer (new) or the customer as it was before
    // the edit (edit) once the form has closed after a successful save.
    using Done = std::function<void(const CustomerRecord &customer)>;

    static constexpr const char *kSaveFailed = "Gagal menyimpan pelanggan, coba lagi";

    CustomerFormDialog(QWidget *context, CrmServices services, std::optional<CustomerRecord> editRow, Done done);

    bool isEdit() const { return m_row.has_value(); }
    QLineEdit *nameField() const { return m_name; }
    TextController *phone() const { return m_phone; }
    NumericKeypadField *phoneField() const { return m_phoneField; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *addressField() const { return m_address; }
    QPlainTextEdit *notesField() const { return m_notes; }
    BirthDateBox *birthDateBox() const { return m_birthDate; }
    QPushButton *saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

public Q_SLOTS:
    void save();

private:
    static QCoro::Task<void> runSave(QPointer<CustomerFormDialog> self);
    void setSaving(bool saving);

    CrmServices m_with;
    std::optional<CustomerRecord> m_row;
    Done m_done;
    bool m_saving = false;
    bool m_dateChanged = false;
    QLineEdit *m_name = nullptr;
    TextController *m_phone = nullptr;
    NumericKeypadField *m_phoneField = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_address = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    BirthDateBox *m_birthDate = nullptr;
    QPushButton *m_save = nullptr;
};
