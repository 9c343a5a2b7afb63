#pragma once

#include <QString>

#include <optional>

// Another till of the outlet that peer sync has seen (`p2p_peers`).
struct PeerRecord
{
    QString deviceId;
    std::optional<QString> deviceName;
    // Empty when it was never heard from an address.
    QString lastKnownIp;
    std::optional<int> lastKnownPort;
    // "master" or "client" as it announced itself.
    QString role;
    std::optional<QString> lastSeenAt;
};
