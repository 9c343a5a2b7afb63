/*
 * Keeps who is signed in, the employee list and the open shift, and checks PINs. Construction
 * loads the shift, the employees and then the signed-in user, in that order. After that, cloud
 * login or a PIN sets the current user, and openShift and closeShift write shift data through to
 * the preferences so a restart finds it. Listeners follow all this through changed(). Coroutines
 * that touch members after a wait first check a QPointer, as the provider may be destroyed
 * meanwhile.
 */
#include "providers/auth_provider.h"

#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "cloud/known_secrets.h"
#include "config/preferences.h"
#include "models/mock_data.h"
#include "printing/outlet_info.h"
#include "providers/fallback_pin.h"
#include "providers/pin_comparison.h"
#include "providers/role_permissions.h"
#include "store/database/local_database.h"
#include "store/staff/permission_store.h"
#include "store/staff/staff_store.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/next_emission.h"

#include <QPointer>

#include <QCoroTimer>

#include <exception>

namespace {

const QString kShiftStartTime = QStringLiteral("shiftStartTime");
const QString kInitialCash = QStringLiteral("initialCash");
const QString kShiftUserId = QStringLiteral("shiftUserId");
const QString kPendingCloseShiftCash = QStringLiteral("pendingCloseShiftCash");
const QString kLastActiveUserId = QStringLiteral("lastActiveUserId");
// Set by a deliberate sign-out, cleared by the next PIN sign-in: a restart
// in between must not hand the till back to the employee who left it.
const QString kEmployeeSignedOut = QStringLiteral("employeeSignedOut");

const QString kMissingCredentials = QStringLiteral("Email dan Password wajib diisi");
const QString kRejectedCredentials = QStringLiteral("Kredensial tidak valid atau server bermasalah");
const QString kWrongPin = QStringLiteral("PIN salah");

// Sign-in answers carry ids and PINs as text or as numbers.
std::optional<QString> textOf(const OrderedJson &object, const char *key)
{
    // A missing key and a value that is neither text nor number both give nothing, so callers can
    // chain a fallback.
    if (!object.is_object() || !object.contains(key))
        return std::nullopt;
    const OrderedJson &value = object[key];
    if (value.is_string())
        return JsonUtil::fromStd(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    // 17 significant digits are enough to tell any two doubles apart; 1.5 gives "1.5", but 0.1
    // gives "0.10000000000000001".
    if (value.is_number())
        return QString::number(value.get<double>(), 'g', 17);
    return std::nullopt;
}

// Strips the prefix once from the front, so "Exception: timeout" is shown as "timeout".
QString withoutExceptionPrefix(QString text)
{
    const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

} // namespace

AuthProvider::AuthProvider(
    LocalDatabase &database, Preferences &preferences, Collaborators collaborators, QObject *parent)
    : QObject(parent),
      m_database(database),
      m_preferences(preferences),
      m_collaborators(std::move(collaborators)),
      m_mockData(preferences)
{
    // Collaborators passed in are borrowed; those left out are created here and owned by the m_own
    // members. The rights are loaded at once because startupLoading() below needs them for each
    // employee's flags.
    if (!m_collaborators.permissions) {
        m_ownPermissions = std::make_unique<RolePermissions>(m_database);
        m_collaborators.permissions = m_ownPermissions.get();
        m_ownPermissions->reload();
    }
    if (!m_collaborators.staff) {
        m_ownStaff = std::make_unique<StaffStore>(m_database);
        m_collaborators.staff = m_ownStaff.get();
    }
    if (!m_collaborators.permissionStore) {
        m_ownPermissionStore = std::make_unique<PermissionStore>(m_database);
        m_collaborators.permissionStore = m_ownPermissionStore.get();
    }
    // Login and logout functions given by the caller win over the service's own. The lambdas hold
    // a bare pointer, so the service must outlive their use.
    if (ApiSyncService *cloud = m_collaborators.cloud) {
        if (!m_collaborators.cloudLogin)
            m_collaborators.cloudLogin = [cloud](QString email, QString password) {
                return cloud->login(std::move(email), std::move(password));
            };
        if (!m_collaborators.cloudLogout)
            m_collaborators.cloudLogout = [cloud] { return cloud->logout(); };
        m_sessionSubscription
            = connect(cloud->events(), &ApiSyncEvents::sessionExpired, this, &AuthProvider::onSessionExpired);
    }
    startupLoading();
}

AuthProvider::~AuthProvider()
{
    dispose();
}

void AuthProvider::dispose()
{
    // The destructor runs this as well; a second call finds nothing left to disconnect.
    disconnect(m_sessionSubscription);
}

int AuthProvider::closingHour() const
{
    // Without an outlet the hour is 0, which shiftDeadline() reads as midnight.
    return m_collaborators.outlet ? m_collaborators.outlet->closingHour : 0;
}

QCoro::Task<> AuthProvider::ready()
{
    // changed() fires for many reasons, so the flag is tested again after each one. Start-up runs
    // inside the constructor, so a caller holding a finished provider does not wait.
    while (!m_ready)
        co_await nextEmission(this, &AuthProvider::changed);
}

// --- start-up ----------------------------------------------------------------

void AuthProvider::startupLoading()
{
    // The order matters: restoreSignedInUser() needs the shift's owner from the first call and the
    // employee list from the second.
    loadShift();
    reloadUsers();
    restoreSignedInUser();
    m_ready = true;
}

void AuthProvider::loadShift()
{
    Preferences &prefs = m_preferences;
    const std::optional<QString> start = prefs.getString(kShiftStartTime);
    if (start) {
        const QDateTime parsed = IsoTime::parse(*start);
        // With an unreadable start time no shift is taken over, and the pending closing cash is
        // not read either. The stored values stay as they are.
        if (!parsed.isValid()) {
            QIV_DEBUG("AuthProvider") << "Error loading shift from prefs: unreadable start time " + *start;
            return;
        }
        m_shiftStartTime = parsed.toLocalTime();
        m_initialCash = prefs.getDouble(kInitialCash, 0.0);
        m_shiftUserId = prefs.getString(kShiftUserId);
    } else {
        QIV_DEBUG("AuthProvider") << "No active shift found in prefs";
    }
    m_pendingCloseShiftCash = prefs.getDouble(kPendingCloseShiftCash);
    Q_EMIT changed();
}

void AuthProvider::restoreSignedInUser()
{
    // A user who is already signed in is never replaced, and without employees there is nobody to
    // restore.
    if (m_currentUser || m_users.isEmpty())
        return;
    if (m_preferences.getBool(kEmployeeSignedOut, false)) {
        QIV_DEBUG("AuthProvider") << "Employee signed out before the restart; the PIN is asked again";
        return;
    }
    auto findUser = [this](const QString &id) -> std::optional<User> {
        for (const User &user : std::as_const(m_users)) {
            if (user.id == id)
                return user;
        }
        return std::nullopt;
    };
    // The owner of the open shift comes before the last active employee. If that owner is no
    // longer in the list, the search goes on with lastActiveUserId.
    if (m_shiftUserId) {
        if (std::optional<User> user = findUser(*m_shiftUserId)) {
            m_currentUser = std::move(user);
            QIV_DEBUG("AuthProvider") << "Sesi kasir dipulihkan dari shift: " + m_currentUser->name;
            Q_EMIT changed();
            return;
        }
    }
    const std::optional<QString> lastActive = m_preferences.getString(kLastActiveUserId);
    if (!lastActive || lastActive->isEmpty())
        return;
    if (std::optional<User> user = findUser(*lastActive); user && !m_currentUser) {
        m_currentUser = std::move(user);
        QIV_DEBUG("AuthProvider") << "Sesi kasir dipulihkan dari lastActiveUserId: " + m_currentUser->name;
        Q_EMIT changed();
    }
}

// --- employees -----------------------------------------------------------------

User AuthProvider::withRoleFlags(User user) const
{
    // These flags are copies of the role's rights at this moment. After the rights change, a user
    // built earlier keeps the old flags until it is built again, for example by reloadUsers().
    user.posCanViewReports = rolePermissions().can(user.role, Permissions::PosCanViewReports);
    user.canManageStock = rolePermissions().can(user.role, Permissions::CanManageStock);
    user.posCanOpenDrawer = rolePermissions().can(user.role, Permissions::PosCanOpenDrawer);
    user.posCanCloseShift = rolePermissions().can(user.role, Permissions::PosCanCloseShift);
    return user;
}

void AuthProvider::reloadUsers()
{
    const Result<QList<User>> stored = m_collaborators.staff->users();
    // A failed read keeps the earlier list, so employees do not vanish because of one database
    // error.
    if (!stored) {
        QIV_DEBUG("AuthProvider") << "Error loading users from DB: " + stored.errorMessage();
        return;
    }
    QList<User> fresh;
    for (const User &user : stored.value())
        fresh.append(withRoleFlags(user));
    // The list is copied first and moved second; the other way round m_users would receive a
    // moved-from list. The current user is a separate copy and is not refreshed here.
    m_users = fresh;
    m_mockData.users() = std::move(fresh);
    Q_EMIT changed();
    QIV_DEBUG("AuthProvider") << QStringLiteral("Loaded %1 users from local DB").arg(m_users.size());
}

// --- cloud sign-in -----------------------------------------------------------------

void AuthProvider::failSignIn(QString message)
{
    // Both steps belong together: the message is set and the loading state ends before listeners
    // are told, so they never see an error while loading still shows.
    m_error = withoutExceptionPrefix(std::move(message));
    m_isLoading = false;
    Q_EMIT changed();
}

User AuthProvider::userFromCloud(const OrderedJson &user, const QString &role) const
{
    User built;
    // The sync_id is preferred and the plain id is the second choice. A numeric id of 12 becomes
    // the text "12", so ids can be compared as text everywhere.
    built.id = textOf(user, "sync_id").value_or(textOf(user, "id").value_or(QString()));
    built.name = JsonUtil::string(user, "name").value_or(QString());
    built.email = JsonUtil::string(user, "email").value_or(QString());
    built.role = role;
    built.pin = textOf(user, "pin");
    return withRoleFlags(std::move(built));
}

QCoro::Task<bool> AuthProvider::login(QString email, QString password)
{
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();

    if (email.isEmpty() || password.isEmpty()) {
        failSignIn(kMissingCredentials);
        co_return false;
    }

    // Turns null if the provider is destroyed while the cloud answers; from then on no member may
    // be touched, not even to report the failure.
    const QPointer<AuthProvider> self(this);
    std::optional<OrderedJson> answer;
    try {
        answer = co_await m_collaborators.cloudLogin(email, password);
    } catch (const std::exception &failure) {
        if (self)
            failSignIn(QString::fromUtf8(failure.what()));
        co_return false;
    }
    if (!self)
        co_return false;
    // Each level is checked before it is read, so a null, a list or an answer without a user
    // object counts as rejected credentials.
    if (!answer || !answer->is_object() || !answer->contains("user") || !(*answer)["user"].is_object()) {
        failSignIn(kRejectedCredentials);
        co_return false;
    }

    const OrderedJson &cloudUser = (*answer)["user"];
    // An answer without a role makes the user a cashier. The new rights are stored before the user
    // is built, because userFromCloud() copies its flags from them.
    const QString role = JsonUtil::string(cloudUser, "role").value_or(QString(UserRoles::Cashier));
    if (answer->contains("permissions") && (*answer)["permissions"].is_object())
        storePermissions(role, (*answer)["permissions"]);

    m_currentUser = userFromCloud(cloudUser, role);
    // An answer without an outlet list leaves the earlier one in place.
    if (answer->contains("outlets") && (*answer)["outlets"].is_array()) {
        QList<OrderedJson> outlets;
        for (const OrderedJson &outlet : (*answer)["outlets"])
            outlets.append(outlet);
        setAvailableOutlets(std::move(outlets));
    }
    // Points into the answer, which lives in this coroutine's frame. The name counts as confirmed
    // only on a real boolean true; a missing field or a text "true" gives false.
    const OrderedJson *device = answer->contains("device") ? &(*answer)["device"] : nullptr;
    m_deviceNameConfirmed = device && device->is_object() && device->contains("name_confirmed")
        && (*device)["name_confirmed"].is_boolean() && (*device)["name_confirmed"].get<bool>();
    dismissSessionExpiredWarningOnReauth();
    m_isLoading = false;
    Q_EMIT changed();
    co_return true;
}

void AuthProvider::storePermissions(const QString &role, const OrderedJson &permissions)
{
    // The store receives only positions, so the order of these keys decides which flag is which.
    // Their number must match the array's size of 7.
    static const char *const keys[] = { "pos_can_void", "pos_can_refund", "pos_can_discount", "pos_can_open_drawer",
        "pos_can_close_shift", "pos_can_view_reports", "can_manage_stock" };
    std::array<bool, 7> flags {};
    for (size_t index = 0; index < flags.size(); ++index) {
        const char *key = keys[index];
        // A right that is missing or not a boolean is stored as false, so an incomplete answer
        // takes rights away rather than granting them.
        flags[index] = permissions.contains(key) && permissions[key].is_boolean() && permissions[key].get<bool>();
    }
    // If the write fails, the rights in memory stay as they were, since the reload below is
    // skipped.
    if (const Result<void> stored = m_collaborators.permissionStore->write(role, flags); !stored) {
        QIV_DEBUG("AuthProvider") << "Gagal simpan permissions role " + role + ": " + stored.errorMessage();
        return;
    }
    rolePermissions().reload(m_database.database());
}

void AuthProvider::setAvailableOutlets(QList<OrderedJson> outlets)
{
    m_outlets = std::move(outlets);
    Q_EMIT changed();
}

void AuthProvider::selectOutlet(const QString &outletId, const QString &outletName)
{
    Q_EMIT changed();
    Preferences &prefs = m_preferences;
    // The choice is kept in the preferences, and logout() removes both keys again.
    prefs.setString(PreferenceKeys::SelectedOutletId, outletId);
    prefs.setString(PreferenceKeys::SelectedOutletName, outletName);
    prefs.sync();
    QIV_DEBUG("AuthProvider") << "Outlet dipilih: " + outletName + " (ID: " + outletId + ")";
}

// --- PINs -------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AuthProvider::expectedPin(const User &user)
{
    // The employee's own PIN comes first. One made only of spaces counts as not set and leads to
    // the fallback PIN.
    const QString own = user.pin.value_or(QString()).trimmed();
    if (!own.isEmpty())
        co_return std::optional<QString>(own);
    // Without a secret store there is no expected PIN, so pinMatches() refuses whatever was
    // entered.
    if (!m_collaborators.secrets) {
        QIV_WARN("AuthProvider") << "No secret store given; no fallback PIN is accepted";
        co_return std::nullopt;
    }
    co_return co_await FallbackPin::read(*m_collaborators.secrets);
}

QCoro::Task<bool> AuthProvider::pinMatches(const User &user, const QString &entered)
{
    const std::optional<QString> expected = co_await expectedPin(user);
    // The entry is trimmed like the stored PIN in expectedPin(), so spaces around it make no
    // difference. No expected PIN means no match, even for an empty entry.
    const bool matches = expected && PinComparison::matches(entered.trimmed(), *expected);
    if (matches && m_collaborators.knownSecrets)
        m_collaborators.knownSecrets->add(*expected);
    co_return matches;
}

// User and PIN are taken by value because the coroutine needs them after its waits, when the
// caller's objects may be gone.
QCoro::Task<bool> AuthProvider::loginSelectedUser(User user, QString pin)
{
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();
    const QPointer<AuthProvider> self(this);
    co_await QCoro::sleepFor(m_collaborators.signInDelay);
    if (!self)
        co_return false;

    const bool matches = co_await pinMatches(user, pin);
    if (!self)
        co_return false;
    if (matches) {
        m_currentUser = user;
        Preferences &prefs = m_preferences;
        // restoreSignedInUser() reads both keys at the next start: the id tells whom to restore,
        // and removing the sign-out mark allows it.
        prefs.setString(kLastActiveUserId, user.id);
        prefs.remove(kEmployeeSignedOut);
        m_isLoading = false;
        Q_EMIT changed();
        co_return true;
    }
    // A wrong PIN leaves the current user as it was; only the error and the loading state change.
    m_error = kWrongPin;
    m_isLoading = false;
    Q_EMIT changed();
    co_return false;
}

// The gate for both PIN checks below: owners, managers and admins can approve an action, while for
// others even a correct PIN is refused.
bool AuthProvider::mayAuthorise(const User &user)
{
    return user.isOwnerOrManager() || user.role == UserRoles::Admin;
}

QCoro::Task<std::optional<User>> AuthProvider::verifyPin(QString pin)
{
    const QPointer<AuthProvider> self(this);
    co_await QCoro::sleepFor(m_collaborators.pinCheckDelay);
    if (!self)
        co_return std::nullopt;
    // A copy: the list may be reloaded while a fallback PIN read is pending.
    const QList<User> candidates = m_users;
    for (const User &user : candidates) {
        if (!mayAuthorise(user))
            continue;
        // Candidates are tried in list order and the first match wins. If two of them share the
        // fallback PIN, the one listed first is returned as the approver.
        const bool matches = co_await pinMatches(user, pin);
        if (!self)
            co_return std::nullopt;
        if (matches)
            co_return std::optional<User>(user);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<User>> AuthProvider::verifyPinForUser(QString userId, QString pin)
{
    const QPointer<AuthProvider> self(this);
    co_await QCoro::sleepFor(m_collaborators.pinCheckDelay);
    if (!self)
        co_return std::nullopt;
    const QList<User> candidates = m_users;
    for (const User &user : candidates) {
        if (user.id != userId)
            continue;
        // The right to approve is tested before the PIN, so the caller gets the same empty result
        // for a missing right, a wrong PIN and an unknown id.
        if (!mayAuthorise(user))
            co_return std::nullopt;
        const bool matches = co_await pinMatches(user, pin);
        if (self && matches)
            co_return std::optional<User>(user);
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

// --- shift -----------------------------------------------------------------------

void AuthProvider::openShift(double initialCash)
{
    m_shiftStartTime = Clock::now();
    m_initialCash = initialCash;
    // With nobody signed in, the shift has no owner, and isShiftOpenToday() then accepts it for
    // whoever is signed in.
    m_shiftUserId = m_currentUser ? std::optional<QString>(m_currentUser->id) : std::nullopt;
    Q_EMIT changed();

    Preferences &prefs = m_preferences;
    prefs.setString(kShiftStartTime, IsoTime::toLocalIso(*m_shiftStartTime));
    prefs.setDouble(kInitialCash, initialCash);
    if (m_shiftUserId)
        prefs.setString(kShiftUserId, *m_shiftUserId);
    // An open shift must survive a power cut right after it was opened.
    prefs.sync();
}

void AuthProvider::closeShift()
{
    // Memory and preferences are cleared of the same four values. A start time left in the
    // preferences would bring the closed shift back through loadShift().
    m_shiftStartTime.reset();
    m_shiftUserId.reset();
    m_pendingCloseShiftCash.reset();
    m_initialCash = 0;
    Q_EMIT changed();

    Preferences &prefs = m_preferences;
    prefs.remove(kShiftStartTime);
    prefs.remove(kInitialCash);
    prefs.remove(kShiftUserId);
    prefs.remove(kPendingCloseShiftCash);
    prefs.sync();
}

void AuthProvider::setPendingCloseShiftCash(double amount)
{
    m_pendingCloseShiftCash = amount;
    Q_EMIT changed();
    Preferences &prefs = m_preferences;
    // Stored at once so that a close interrupted by a restart can go on with the same amount;
    // loadShift() reads it back and closeShift() removes it.
    prefs.setDouble(kPendingCloseShiftCash, amount);
    prefs.sync();
}

QDateTime AuthProvider::shiftDeadline(const QDateTime &shiftStart, int closingHour)
{
    // The closing hour is a time on the wall clock: on a day whose clock
    // moves for summer time, counting hours from midnight misses it.
    const int hour = closingHour <= 0 ? 24 : closingHour;
    const QDateTime start = shiftStart.toLocalTime();
    // Hour 24 stands for midnight and falls on the next date: 24 / 24 adds one day and 24 % 24
    // gives 00:00. An hour of 26 would likewise mean 02:00 on the next day.
    const QDate first = start.date().addDays(hour / 24);
    const QTime closing(hour % 24, 0);
    // A closing hour the clock skips that day ends the shift as the clock
    // jumps past it.
    const auto onClock = [&closing](QDate day) {
        const QDateTime wall(day, closing, Qt::LocalTime);
        // If the clock jumps from 02:00 to 03:00 and closing is at 02:00, two elapsed hours after
        // midnight land on 03:00, the moment of the jump.
        return wall.isValid() ? wall : QDateTime(day, QTime(0, 0), Qt::LocalTime).addSecs(closing.hour() * 3600);
    };
    QDateTime deadline = onClock(first);
    // Closing at 2 with a start on Monday 10:00 first gives Monday 02:00, already past, so the
    // deadline becomes Tuesday 02:00. A start on Tuesday 01:00 keeps Tuesday 02:00. An equal time
    // also moves on, so the deadline is later than the start.
    if (deadline <= start)
        deadline = onClock(first.addDays(1));
    return deadline;
}

bool AuthProvider::isWithinBusinessDay(const QDateTime &shiftStart, const QDateTime &now, int closingHour)
{
    // The deadline itself still belongs to the business day; the shift is stale only after it.
    return now <= shiftDeadline(shiftStart, closingHour);
}

// Looks at the time alone, whoever owns the shift and whoever is signed in. Without a shift the
// answer is false.
bool AuthProvider::hasStaleShift() const
{
    return m_shiftStartTime && !isWithinBusinessDay(*m_shiftStartTime, Clock::now(), closingHour());
}

std::optional<QString> AuthProvider::openShiftOfAnother() const
{
    // Another's shift needs a start, a known owner and a different signed-in user; if one is
    // missing there is nothing to report.
    if (!m_shiftStartTime || !m_shiftUserId || !m_currentUser || *m_shiftUserId == m_currentUser->id)
        return std::nullopt;
    if (!isWithinBusinessDay(*m_shiftStartTime, Clock::now(), closingHour()))
        return std::nullopt; // a stale shift is closed through its own forced close
    for (const User &user : m_users) {
        if (user.id == *m_shiftUserId)
            return user.name;
    }
    // The owner may have left the employee list, yet the shift still blocks, so a general wording
    // replaces the name.
    return QStringLiteral("karyawan lain");
}

bool AuthProvider::isShiftOpenToday() const
{
    if (!m_shiftStartTime || !m_currentUser)
        return false;
    // Only a known owner can conflict; a shift without one passes on to the time check.
    if (m_shiftUserId && *m_shiftUserId != m_currentUser->id) {
        QIV_DEBUG("AuthProvider") << "Shift found but userId mismatch: current=" + m_currentUser->id
                + ", shift=" + *m_shiftUserId;
        return false;
    }
    return isWithinBusinessDay(*m_shiftStartTime, Clock::now(), closingHour());
}

// --- sign-out and session ---------------------------------------------------------

QCoro::Task<> AuthProvider::logout()
{
    const QPointer<AuthProvider> self(this);
    // A failed cloud call is logged and the local sign-out goes on, so an employee can leave the
    // till without a connection.
    try {
        co_await m_collaborators.cloudLogout();
    } catch (const std::exception &failure) {
        QIV_DEBUG("AuthProvider") << "Cloud sign-out failed: " + QString::fromUtf8(failure.what());
    }
    if (!self)
        co_return;
    // The shift is left alone here: signing out does not close it, and its owner finds it again
    // after the next sign-in.
    rememberSignOut();
    m_currentUser.reset();
    m_error.reset();
    m_outlets.clear();
    Preferences &prefs = m_preferences;
    prefs.remove(PreferenceKeys::SelectedOutletId);
    prefs.remove(PreferenceKeys::SelectedOutletName);
    prefs.sync();
    Q_EMIT changed();
}

// Ends only the employee's session. The cloud sign-in, the outlet list and the chosen outlet stay,
// so the next employee needs just a PIN.
void AuthProvider::logoutUser()
{
    rememberSignOut();
    m_currentUser.reset();
    m_error.reset();
    Q_EMIT changed();
}

void AuthProvider::rememberSignOut()
{
    Preferences &prefs = m_preferences;
    prefs.setBool(kEmployeeSignedOut, true);
    // Written out at once, as a restart right after signing out would otherwise miss the mark and
    // restore the employee through the shift or lastActiveUserId.
    prefs.sync();
}

void AuthProvider::onSessionExpired()
{
    // Repeated expiry events are ignored while the warning stands, so listeners hear of it once.
    // The current user stays signed in.
    if (m_sessionExpired)
        return;
    m_sessionExpired = true;
    Q_EMIT changed();
}

// Called by a successful cloud login. It emits only if the warning was up, so an ordinary login
// causes no extra signal here.
void AuthProvider::dismissSessionExpiredWarningOnReauth()
{
    if (!m_sessionExpired)
        return;
    m_sessionExpired = false;
    Q_EMIT changed();
}
