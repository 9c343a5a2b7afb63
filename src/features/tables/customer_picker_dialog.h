#pragma once

#include "models/customer_record.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// Picks one of the customers it was given (by id, name and phone); the
// search matches name or phone in any case. Closed without a pick it
// answers nothing.
class CustomerPickerDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    CustomerPickerDialog(QWidget *context, QList<CustomerRecord> rows);

    // The rows a search text lets through, in the order given.
    static QList<CustomerRecord> filtered(const QList<CustomerRecord> &rows, const QString &search);

    const std::optional<CustomerRecord> &chosen() const { return m_chosen; }
    QLineEdit *searchField() const { return m_search; }
    // The rows listed now.
    const QList<CustomerRecord> &shown() const { return m_shown; }
    void choose(int shownIndex);

private:
    void redraw();

    QList<CustomerRecord> m_rows;
    QList<CustomerRecord> m_shown;
    std::optional<CustomerRecord> m_chosen;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
};
