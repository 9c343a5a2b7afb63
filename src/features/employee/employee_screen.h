#pragma once

#include "models/employee_record.h"
#include "models/user.h"
#include "services/staff/employee_rules.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ApiSyncService;
class EmployeeFormDialog;
class EmployeeRecords;
class MockData;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The outlet's employees on this device: list, search, add, edit, delete.
// Additions and changes go to the cloud at once (queued for the sync engine
// when that fails); deletions go through the sync queue.
class EmployeeScreen : public QWidget
{
    Q_OBJECT

public:
    using Upload = std::function<QCoro::Task<bool>(OrderedJson item, QString type)>;
    using Confirm = std::function<bool(QWidget *context, const QString &title, const QString &message)>;
    // The image file the user chose, or an empty text.
    using ChooseImage = std::function<QString(QWidget *context)>;
    using SignedInUser = std::function<std::optional<User>()>;

    struct Collaborators
    {
        // The stored employees; required.
        EmployeeRecords *records = nullptr;
        // The signed-in employee (the app's AuthProvider's); nobody when empty.
        SignedInUser signedInUser;
        // The upload of `cloud` when empty.
        ApiSyncService *cloud = nullptr;
        Upload upload;
        // The shared dialog when empty.
        Confirm confirmDelete;
        // An open-file dialog for images when empty.
        ChooseImage chooseImage;
        // The shared staff list (the auth provider's) a load refills; none when null.
        MockData *staff = nullptr;
    };

    // The local part of generated e-mails is followed by "@" and this.
    static constexpr QLatin1StringView kMailDomain = EmployeeRules::kMailDomain;
    static constexpr int kCardMaxWidth = 300;
    static constexpr int kCardHeight = 100;
    static constexpr int kCardSpacing = 16;

    explicit EmployeeScreen(Collaborators collaborators, QWidget *parent = nullptr);

    // "QIV-yyyyMMdd-<count + 1>".
    static QString proposedNip(int count, const QDate &today);
    static QString generatedEmail(const QString &name);
    static QString roleLabel(const QString &role);

    const QList<EmployeeRecord> &employees() const { return m_employees; }
    // Only owners, administrators and managers may work on this page.
    bool isRefused() const { return m_refused; }
    bool mayEdit(const EmployeeRecord &employee) const;
    bool mayDelete(const EmployeeRecord &employee) const;

    Result<void> loadUsers();
    // The open form, or null when the signed-in user may not edit this row.
    EmployeeFormDialog *showEmployeeFormDialog(const std::optional<EmployeeRecord> &employee = std::nullopt);
    void confirmDelete(const EmployeeRecord &employee);
    std::optional<QString> pickImage();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void redraw();
    int columnCount() const;
    QWidget *card(const EmployeeRecord &employee);
    QString signedInRole() const;
    QCoro::Task<void> save(QPointer<EmployeeFormDialog> form);
    Result<void> writeEmployee(const EmployeeFormDialog &form, const QString &id, const QString &email);
    void queueUpload(const OrderedJson &item);
    Result<void> deleteEmployee(const QString &id);
    void notify(const QString &message, bool success);

    Collaborators m_with;
    bool m_refused = false;
    QList<EmployeeRecord> m_employees;
    int m_columns = 0;

    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_searchController = nullptr;
    QGridLayout *m_grid = nullptr;
};
