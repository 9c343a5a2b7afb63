/*
 * Builds a settings-page test environment in layers: cloud fixture, peer and engine parts first,
 * then the order provider, permissions, sign-in and a host window. Printer initialisation comes
 * last and decides whether the rig is ready. Pages get pointers into these layers, so the rig has
 * to outlive them.
 */
#include "support/ui/printing_settings_rig.h"

#include "services/settings/stored_outlet_settings.h"

#include "models/user.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QCoroTask>

using namespace std::chrono_literals;

PrintingSettingsRig::PrintingSettingsRig()
{
    m_cloud = std::make_unique<CloudFixture>();
    // An early return leaves the later members null and m_ready false, so isReady() has to be
    // checked before using the accessors.
    if (!m_cloud->isReady() || !m_cloud->database().database())
        return;
    m_peer = std::make_unique<LocalSyncService>();
    m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
    OrderProvider::Collaborators with = m_parts->collaborators();
    with.startImmediately = false;
    m_orders = std::make_unique<OrderProvider>(with);
    QCoro::waitFor(m_orders->init());
    m_permissions = std::make_unique<RolePermissions>(m_cloud->database());
    m_permissions->reload();
    AuthProvider::Collaborators auth;
    auth.secrets = &m_cloud->secrets();
    auth.permissions = m_permissions.get();
    auth.signInDelay = 0ms;
    auth.pinCheckDelay = 0ms;
    m_auth = std::make_unique<AuthProvider>(m_cloud->database(), m_cloud->preferences(), std::move(auth));
    // One-hour intervals, set before initialize(), far exceed a short test.
    m_parts->printers.setReconnectInterval(std::chrono::hours(1));
    m_parts->printers.setQueueInterval(std::chrono::hours(1));
    m_window = std::make_unique<QWidget>();
    m_window->resize(720, 1100);
    m_ready = QCoro::waitFor(m_parts->printers.initialize()).isOk();
}

PrintingSettingsRig::~PrintingSettingsRig()
{
    // Users go before what they use: the state holds pointers into the auth, order and printer
    // objects, and the engine parts were built over the peer and the cloud.
    m_window.reset();
    m_state.reset();
    m_auth.reset();
    m_permissions.reset();
    m_orders.reset();
    m_parts.reset();
    m_peer.reset();
    m_cloud.reset();
}

bool PrintingSettingsRig::signInAs(const QString &role)
{
    // The fixed id makes a second call with another role replace the row instead of adding a user.
    if (!database()
             .database()
             ->prepare("INSERT OR REPLACE INTO users (id, name, role, pin) VALUES ('u-set', 'Sari', ?, '1234')")
             .bindAll(role)
             .exec())
        return false;
    m_auth->reloadUsers();
    User user;
    user.id = QStringLiteral("u-set");
    user.name = QStringLiteral("Sari");
    user.role = role;
    user.pin = QStringLiteral("1234");
    return QCoro::waitFor(m_auth->loginSelectedUser(user, QStringLiteral("1234")));
}

PrintingSettingsCollaborators PrintingSettingsRig::collaborators()
{
    PrintingSettingsCollaborators with;
    with.printers = &m_parts->printers;
    with.orders = m_orders.get();
    with.auth = m_auth.get();
    with.outlet = &m_parts->outlet;
    with.preferences = &m_cloud->preferences();
    LocalDatabase *db = &m_cloud->database();
    with.outletSettings = std::make_shared<StoredOutletSettings>(*db);
    // Reads afresh on each call; a failed read looks the same as a catalogue without categories.
    with.categoryNames = [db] {
        PosCatalogueStore store(*db);
        Result<QStringList> names = store.categoryNamesAsStored();
        return names.isOk() ? names.value() : QStringList();
    };
    return with;
}

PrintingSettingsState &PrintingSettingsRig::state()
{
    // Created and started once; later calls return the same state.
    if (!m_state) {
        m_state = std::make_unique<PrintingSettingsState>(collaborators());
        m_state->start();
    }
    return *m_state;
}
