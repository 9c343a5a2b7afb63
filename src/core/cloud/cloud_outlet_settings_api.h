#pragma once

#include <QCoroTask>

#include <functional>

class CloudClient;
class DeliveryServiceStore;
class OutletSettingsStore;

// The outlet's configuration from the cloud.
class CloudOutletSettingsApi
{
public:
    // Reloads what reads the downloaded settings (outlet data, role permissions).
    using ReloadReaders = std::function<QCoro::Task<void>()>;

    CloudOutletSettingsApi(CloudClient &client, OutletSettingsStore &settings, DeliveryServiceStore &deliveryServices,
        ReloadReaders reloadReaders);

    // GET "/outlet/settings" into outlet_settings, payment_methods,
    // restaurant_tables and role_permissions, then reloads what reads them.
    // True when everything up to the reloads succeeded.
    QCoro::Task<bool> syncOutletSettings();
    // GET "/delivery-services" into the delivery service tables, replaced
    // whole in one transaction; a failure is logged and leaves them as they were.
    QCoro::Task<void> syncDeliveryServices();

private:
    CloudClient &m_client;
    OutletSettingsStore &m_settings;
    DeliveryServiceStore &m_deliveryServices;
    ReloadReaders m_reloadReaders;
};
