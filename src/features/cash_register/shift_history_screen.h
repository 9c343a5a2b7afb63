#pragma once

#include "services/shifts/shift_history_rules.h"
#include "ui/widgets/date_picker_dialog.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ShiftHistory;

// "Riwayat Shift": the stored shifts of the signed-in cashier (every
// cashier's for owners and managers), of today at first, of a chosen day
// or of all days. A row opens its detail, from which its report reprints.
// The list reloads only when the day changes.
class ShiftHistoryScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        ShiftHistory *history = nullptr;
        // A day from the calendar, or nothing; DatePickerDialog::pick when empty.
        std::function<std::optional<QDate>(QWidget *context, const DatePickerDialog::Request &request)> pickDate;
    };

    explicit ShiftHistoryScreen(Collaborators collaborators, QWidget *parent = nullptr);

    std::optional<QDate> selectedDay() const { return m_day; }

public Q_SLOTS:
    void pickDate();
    void clearDate();
    void showDetail(const ShiftRecord &shift);

private:
    void load();
    void render();
    QWidget *rowWidget(const ShiftRecord &shift, int index);
    QCoro::Task<> reprint(ShiftRecord shift, ShiftHistoryRules::ReprintOptions options);

    Collaborators m_with;
    std::optional<QDate> m_day;
    bool m_loading = true;
    QList<ShiftRecord> m_shifts;

    QPushButton *m_clear = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_dayLabel = nullptr;
    QLabel *m_empty = nullptr;
};
