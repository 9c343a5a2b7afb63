#pragma once

#include "models/employee_record.h"

#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TextController;

// The add or edit form of one employee. It holds its own state (fields,
// chosen role, photo, the employee number fixed at opening, the saving mark)
// and writes nothing itself: the page saves on saveRequested().
class EmployeeFormDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPinLength = 4;

    // `employee` empty: the add form. `nip`: the number shown and sent.
    EmployeeFormDialog(const std::optional<EmployeeRecord> &employee, const QString &nip, QWidget *parent = nullptr);

    bool isEdit() const { return m_employee.has_value(); }
    const std::optional<EmployeeRecord> &employee() const { return m_employee; }
    QString nip() const { return m_nip; }
    QString name() const;
    QString phone() const;
    QString pin() const;
    QString role() const { return m_role; }
    std::optional<QString> photoPath() const { return m_photoPath; }
    void setPhotoPath(const QString &path);
    bool isSaving() const { return m_saving; }
    void setSaving(bool saving);

    // The form's role choices: stored value and label.
    static const QList<std::pair<QString, QString>> &roleChoices();

Q_SIGNALS:
    void saveRequested();
    void photoRequested();

private:
    void build();
    void showPhoto();

    std::optional<EmployeeRecord> m_employee;
    QString m_nip;
    QString m_role;
    std::optional<QString> m_photoPath;
    bool m_saving = false;

    QLineEdit *m_name = nullptr;
    TextController *m_phone = nullptr;
    QLineEdit *m_pin = nullptr;
    QButtonGroup *m_roles = nullptr;
    QToolButton *m_avatar = nullptr;
    QPushButton *m_save = nullptr;
};
