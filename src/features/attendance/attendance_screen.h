#pragma once

#include "models/user.h"
#include "services/staff/attendance_records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MockData;
class Preferences;
class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SyncManagerService;

// Clock-in and clock-out by PIN on the till, beside the attendance of one
// day (one line per employee: the last clock-in with the clock-out after it).
// Rows are stored locally as pending and pushed to the cloud at once.
class AttendanceScreen : public QWidget
{
    Q_OBJECT

public:
    struct AttendanceRecord
    {
        QString userId;
        QString userName;
        QString roleLabel; // empty for lines read from the database
        QDateTime clockIn;
        std::optional<QDateTime> clockOut;
        std::optional<QString> photoPath;
    };

    // The PIN pad: answers the 4-digit PIN, or nothing when dismissed.
    using PinPrompt = std::function<std::optional<QString>(
        QWidget *context, const QString &title, const QString &subtitle, const QString &errorText)>;

    struct Collaborators
    {
        // The stored clock-ins and clock-outs; required.
        AttendanceRecords records;
        // Asks for an immediate push of the stored row; the engine's when empty.
        std::function<void()> pushNow;
        // The shared PIN pad dialog when empty.
        PinPrompt pinPrompt;
        // The staff to choose from (the auth provider's list); nobody when null.
        const MockData *staff = nullptr;
    };

    // The page is 700 wide or wider: camera area and input side by side.
    static constexpr int kWideLayoutWidth = 700;

    // The sync engine's broadcast reloads the list.
    AttendanceScreen(
        Preferences &preferences, SyncManagerService &sync, Collaborators collaborators, QWidget *parent = nullptr);
    ~AttendanceScreen() override;

    const QList<AttendanceRecord> &records() const { return m_records; }
    const std::optional<User> &selectedUser() const { return m_selectedUser; }
    const std::optional<QString> &pinError() const { return m_pinError; }
    QString pinText() const;
    QDate selectedDate() const { return m_selectedDate.date(); }
    bool isProcessing() const { return m_isProcessing; }
    bool isWideLayout() const { return m_wide; }

    // True when the chosen employee's next action on the listed day is a clock-out.
    bool isClockOut() const;
    void loadAttendanceFromDb();
    void openPinDialog();
    void submitAttendance();

    // As a choice in the drop-down: index into the staff list, -1 for none.
    void chooseEmployee(int index);
    // As a day picked on the date chip.
    void setSelectedDate(const QDate &date);
    // Rebuilds the drop-down from the shared employee list.
    void reloadEmployees();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildCameraArea();
    QWidget *buildInput();
    QWidget *buildList();
    void applyLayout();
    void refresh();
    void refreshList();
    QWidget *recordLine(const AttendanceRecord &record);
    void pickDate();
    void showPhoto(const QString &path);
    void clearInput();
    std::optional<QString> selectedOutlet() const;
    const QList<User> &staff() const;

    Collaborators m_with;
    Preferences &m_preferences;
    QMetaObject::Connection m_syncSubscription;

    std::optional<User> m_selectedUser;
    QString m_pin;
    std::optional<QString> m_pinError;
    bool m_isProcessing = false;
    QList<AttendanceRecord> m_records;
    QDateTime m_selectedDate;
    bool m_wide = true;

    QBoxLayout *m_split = nullptr;
    QWidget *m_camera = nullptr;
    QWidget *m_right = nullptr;
    QComboBox *m_employees = nullptr;
    QLineEdit *m_pinField = nullptr;
    QLabel *m_pinErrorLabel = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_dateChip = nullptr;
    QLabel *m_countBadge = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QLabel *m_todayLabel = nullptr;
};
