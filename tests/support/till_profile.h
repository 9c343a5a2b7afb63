#pragma once

#include <QString>

class PrinterConfig;

// A till's own folders below a home of the caller's choosing, laid out as
// the till finds them when XDG_DATA_HOME is `<home>/share` and
// XDG_CONFIG_HOME `<home>/config` (TillProcess starts it so). Lets a test or
// the demo prepare a profile without touching the user's own.
class TillProfile
{
public:
    // The token's key in the till's secret store.
    static constexpr const char *kTokenKey = "api_token";

    explicit TillProfile(const QString &home);

    QString home() const { return m_home; }
    QString dataFolder() const;
    QString preferencesFile() const;

    // Stores the cloud's base address as the administrator's server dialog
    // does (through the cloud client, so it is normalized the same way).
    bool presetServer(const QString &address) const;
    // Stores the cloud token where the till reads it when no keychain
    // answers: the file of its secret store's fallback.
    bool storeToken(const QString &token) const;
    // Adds a printer to the profile's database through the printer
    // manager's save, as the devices page does.
    bool presetPrinter(const PrinterConfig &printer) const;

private:
    QString m_home;
};
