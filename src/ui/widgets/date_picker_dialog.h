#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QDate>
#include <QString>

#include <optional>

class QCalendarWidget;

// A calendar on a card: the cashier picks one day between two bounds and
// confirms it; any other way of closing answers nothing.
class DatePickerDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    struct Request
    {
        QString helpText;
        QDate first;
        QDate last;
        QDate initial;
    };

    DatePickerDialog(QWidget *context, const Request &request);

    QCalendarWidget *calendar() const { return m_calendar; }
    std::optional<QDate> answer() const { return m_answer; }

    // Modal over `context`'s window.
    static std::optional<QDate> pick(QWidget *context, const Request &request);

private:
    QCalendarWidget *m_calendar = nullptr;
    std::optional<QDate> m_answer;
};
