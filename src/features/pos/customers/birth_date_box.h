#pragma once

#include "features/pos/customers/crm_services.h"

#include <QDate>
#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;

// The birth-date box of the customer forms: "Tgl Lahir" or the date as
// dd/MM/yyyy, a clear control while a date is set, and the calendar on a tap.
class BirthDateBox : public QFrame
{
    Q_OBJECT
public:
    BirthDateBox(CrmServices services, std::optional<QDate> date, QWidget *parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    QLabel *textLabel() const { return m_text; }
    QPushButton *clearButton() const { return m_clear; }

public Q_SLOTS:
    void openPicker();
    void clear();

Q_SIGNALS:
    // The cashier picked or cleared the date.
    void dateChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void redraw();

    CrmServices m_with;
    std::optional<QDate> m_date;
    QLabel *m_text = nullptr;
    QPushButton *m_clear = nullptr;
};
