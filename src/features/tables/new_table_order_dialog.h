#pragma once

#include "models/customer_record.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CustomerPickerDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// "Pesanan Baru — <table>": an optional guest name, typed or taken from the
// customer list. "Mulai" accepts, "Batal" and a tap outside do not.
class NewTableOrderDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    // The customers for the picker; an error leaves the picker closed.
    using CustomerRows = std::function<std::optional<QList<CustomerRecord>>()>;

    NewTableOrderDialog(QWidget *context, const QString &tableName, CustomerRows customers);

    QLineEdit *nameField() const { return m_name; }
    const std::optional<QString> &customerId() const { return m_customerId; }
    bool showsCustomerChosen() const;
    CustomerPickerDialog *openPicker() const { return m_picker; }
    QPushButton *startButton() const { return m_start; }

    // Reads the customers and opens the picker; a pick fills the name and id.
    QCoro::Task<void> pickCustomer();

private:
    CustomerRows m_customers;
    QLineEdit *m_name = nullptr;
    QLabel *m_chosenLine = nullptr;
    QPushButton *m_start = nullptr;
    std::optional<QString> m_customerId;
    CustomerPickerDialog *m_picker = nullptr;
};
