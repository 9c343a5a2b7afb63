#pragma once

#include "features/settings/printing_settings_collaborators.h"
#include "features/settings/printing_settings_state.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "support/cloud_fixture.h"
#include "support/order_provider_collaborators.h"

#include <QWidget>

#include <memory>

// The receipt and printer pages over a real order engine, printer manager,
// outlet holder and sign-in, fresh for each rig: the stand-in cloud's
// database and preference file. Build pages over collaborators() and drop
// them before the rig.
class PrintingSettingsRig
{
public:
    PrintingSettingsRig();
    ~PrintingSettingsRig();

    bool isReady() const { return m_ready; }
    CloudFixture &cloud() { return *m_cloud; }
    LocalDatabase &database() { return m_cloud->database(); }
    Preferences &preferences() { return m_cloud->preferences(); }
    OrderProvider &orders() { return *m_orders; }
    AuthProvider &auth() { return *m_auth; }
    MultiPrinterManager &printers() { return m_parts->printers; }
    OutletInfo &outlet() { return m_parts->outlet; }

    // Stores a user of `role` and signs them in with their PIN.
    bool signInAs(const QString &role);
    // The pages' collaborators; `categoryNames` reads the catalogue's categories.
    PrintingSettingsCollaborators collaborators();
    // A state over collaborators(), its loaders run.
    PrintingSettingsState &state();
    // A window for pages and dialogs.
    QWidget &window() { return *m_window; }

private:
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<LocalSyncService> m_peer;
    std::unique_ptr<OrderEngineParts> m_parts;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<RolePermissions> m_permissions;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<PrintingSettingsState> m_state;
    std::unique_ptr<QWidget> m_window;
    bool m_ready = false;
};
