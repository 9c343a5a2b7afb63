#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// Keys that more than one class reads.
namespace PreferenceKeys {
inline const QString SelectedOutletId = QStringLiteral("selectedOutletId");
inline const QString SelectedOutletName = QStringLiteral("selectedOutletName");
} // namespace PreferenceKeys

// Device-level settings and state (selected outlet, shift state, font scale,
// receipt switches ...) under the key names the rest of the system uses.
// Secrets do not belong here: the cloud token goes to the keychain.
// There is no process-wide object: AppContext owns the till's and hands it
// to whoever needs it; tests open their own file.
class Preferences
{
public:
    // The till's own file under the user's configuration folder.
    Preferences();
    // A file of the caller's choosing (tests, tools).
    explicit Preferences(const QString &iniFilePath);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    bool contains(const QString &key) const;
    void remove(const QString &key);

    std::optional<QString> getString(const QString &key) const;
    QString getString(const QString &key, const QString &fallback) const;
    std::optional<bool> getBool(const QString &key) const;
    bool getBool(const QString &key, bool fallback) const;
    std::optional<qint64> getInt(const QString &key) const;
    qint64 getInt(const QString &key, qint64 fallback) const;
    std::optional<double> getDouble(const QString &key) const;
    double getDouble(const QString &key, double fallback) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setStringList(const QString &key, const QStringList &value);

    // Writes pending changes to disk now (after a shift opens, say).
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
