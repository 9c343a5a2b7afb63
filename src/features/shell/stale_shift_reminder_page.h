#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;

// Takes the place of the pages while the open shift's business day is over:
// close the shift now, or carry on for the rest of this session.
class StaleShiftReminderPage : public QWidget
{
    Q_OBJECT

public:
    explicit StaleShiftReminderPage(QWidget *parent = nullptr);

    void setShiftStart(const std::optional<QDateTime> &start);

Q_SIGNALS:
    void closeShiftRequested();
    void continueRequested();

private:
    QLabel *m_shiftChip = nullptr;
};
