#pragma once

#include "models/mock_data.h"
#include "models/user.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ApiSyncService;
class KnownSecrets;
class LocalDatabase;
class OutletInfo;
class PermissionStore;
class RolePermissions;
class Preferences;
class SecretStore;
class StaffStore;

// Who works on this till: the outlet's employees, the employee signed in,
// the outlets of the owner's cloud account, the open cash shift and whether
// the cloud session has expired. Readers listen to changed(). The shift and
// the outlet choice live in the preferences so they survive a restart.
class AuthProvider : public QObject
{
    Q_OBJECT

public:
    // The decoded cloud sign-in answer, or nullopt on any failure.
    using CloudLogin = std::function<QCoro::Task<std::optional<OrderedJson>>(QString email, QString password)>;
    using CloudLogout = std::function<QCoro::Task<void>()>;

    struct Collaborators
    {
        // Required: the till's secret store, which also holds the cloud token.
        SecretStore *secrets = nullptr;
        // PINs that opened a sign-in or an authorisation are added here, so
        // no logged cloud answer shows them; none when null.
        KnownSecrets *knownSecrets = nullptr;
        // The till's cloud client: its session expiries reach this provider,
        // and its sign-in and sign-out serve when the two below are empty.
        ApiSyncService *cloud = nullptr;
        // Its closing hour ends the business day of a shift; without it the
        // day ends at midnight.
        const OutletInfo *outlet = nullptr;
        // The role rules behind the employees' flags; when null the provider
        // keeps its own over its database.
        RolePermissions *permissions = nullptr;
        // The employees and the stored role rules; when null the provider
        // keeps its own over its database.
        StaffStore *staff = nullptr;
        PermissionStore *permissionStore = nullptr;
        // Sign-in and sign-out of the cloud; the cloud client's own when empty.
        CloudLogin cloudLogin;
        CloudLogout cloudLogout;
        // Pauses before a PIN comparison; they slow down guessing at the pad.
        std::chrono::milliseconds signInDelay { 500 };
        std::chrono::milliseconds pinCheckDelay { 300 };
    };

    AuthProvider(
        LocalDatabase &database, Preferences &preferences, Collaborators collaborators, QObject *parent = nullptr);
    ~AuthProvider() override;

    // --- state -------------------------------------------------------------
    const std::optional<User> &currentUser() const { return m_currentUser; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<OrderedJson> &outlets() const { return m_outlets; }
    bool deviceNameConfirmed() const { return m_deviceNameConfirmed; }
    bool sessionExpired() const { return m_sessionExpired; }
    const std::optional<QDateTime> &shiftStartTime() const { return m_shiftStartTime; }
    double initialCash() const { return m_initialCash; }
    const std::optional<QString> &shiftUserId() const { return m_shiftUserId; }
    const std::optional<double> &pendingCloseShiftCash() const { return m_pendingCloseShiftCash; }
    const QList<User> &users() const { return m_users; }
    // The staff list of screens that show sample staff until the real ones
    // are loaded; every employee load here refills it.
    MockData &mockData() { return m_mockData; }

    // Start-up loading (shift, employees, the employee of the last run) is done.
    bool isReady() const { return m_ready; }
    QCoro::Task<> ready();

    // --- operations --------------------------------------------------------
    void reloadUsers();
    QCoro::Task<bool> login(QString email, QString password);
    void setAvailableOutlets(QList<OrderedJson> outlets);
    void selectOutlet(const QString &outletId, const QString &outletName);
    QCoro::Task<bool> loginSelectedUser(User user, QString pin);

    void openShift(double initialCash);
    void closeShift();
    void setPendingCloseShiftCash(double amount);
    bool isShiftOpenToday() const;
    bool hasStaleShift() const;
    // The name of the employee whose shift of the current business day is
    // open when it is not the signed-in employee's: that shift holds a
    // drawer's opening cash and takings, and only closing it ends it.
    std::optional<QString> openShiftOfAnother() const;

    // The first employee (name order) who may authorise and whose PIN this is.
    QCoro::Task<std::optional<User>> verifyPin(QString pin);
    // That employee, when they may authorise and the PIN is theirs.
    QCoro::Task<std::optional<User>> verifyPinForUser(QString userId, QString pin);
    // Whether `entered` is the PIN of `user`, whatever their role: their own
    // PIN trimmed, else the fallback PIN; compared in constant time, with no
    // pause and no lock-out of its own.
    QCoro::Task<bool> pinMatches(const User &user, const QString &entered);

    // Signs the device out of the cloud; the shift stays.
    QCoro::Task<> logout();
    // Signs the employee out; the device stays signed in and the shift open.
    // The sign-out outlives a restart: the next start asks for a PIN instead
    // of restoring the shift's employee (a crash or plain close still restores).
    void logoutUser();
    // After a successful cloud sign-in.
    void dismissSessionExpiredWarningOnReauth();
    // Stops listening for expired sessions.
    void dispose();

    // --- rules -------------------------------------------------------------
    // The end of the business day of a shift that started at `shiftStart`:
    // midnight of its date plus the closing hour (0 or less counts as 24),
    // one day later when that is not after the start.
    static QDateTime shiftDeadline(const QDateTime &shiftStart, int closingHour);
    // `now` up to and including the deadline still belongs to the shift's day.
    static bool isWithinBusinessDay(const QDateTime &shiftStart, const QDateTime &now, int closingHour);
    // Owner, manager or admin.
    static bool mayAuthorise(const User &user);

Q_SIGNALS:
    void changed();

private:
    void startupLoading();
    void loadShift();
    void restoreSignedInUser();
    void rememberSignOut();
    void onSessionExpired();
    void storePermissions(const QString &role, const OrderedJson &permissions);
    User userFromCloud(const OrderedJson &user, const QString &role) const;
    User withRoleFlags(User user) const;
    // The PIN an employee must type: their own, trimmed, or the fallback PIN.
    QCoro::Task<std::optional<QString>> expectedPin(const User &user);
    int closingHour() const;
    RolePermissions &rolePermissions() const { return *m_collaborators.permissions; }
    void failSignIn(QString message);

    LocalDatabase &m_database;
    Preferences &m_preferences;
    Collaborators m_collaborators;
    std::optional<User> m_currentUser;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    QList<OrderedJson> m_outlets;
    bool m_deviceNameConfirmed = false;
    bool m_sessionExpired = false;
    std::optional<QDateTime> m_shiftStartTime;
    double m_initialCash = 0;
    std::optional<QString> m_shiftUserId;
    std::optional<double> m_pendingCloseShiftCash;
    QList<User> m_users;
    MockData m_mockData;
    bool m_ready = false;
    QMetaObject::Connection m_sessionSubscription;
    std::unique_ptr<RolePermissions> m_ownPermissions;
    std::unique_ptr<StaffStore> m_ownStaff;
    std::unique_ptr<PermissionStore> m_ownPermissionStore;
};
