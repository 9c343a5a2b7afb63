/*
 * Reads and writes typed settings in one INI file through QSettings. Construction prepares the
 * lock and the file mode before QSettings is created, and destruction writes out pending changes.
 * INI keeps values as text, so the number and bool getters parse text again; an absent or
 * unparsable value becomes nullopt, which the overloads with a fallback replace by that fallback.
 */
#include "config/preferences.h"

#include "config/app_paths.h"
#include "utils/abandoned_lock.h"
#include "utils/log.h"
#include "utils/owner_only_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

Preferences::Preferences() : Preferences(AppPaths::preferencesFile())
{ }

Preferences::Preferences(const QString &iniFilePath)
{
    // A till killed mid-save must not freeze its first save after the
    // restart. Only one till runs per user (SingleTillLock), so no other
    // writer can be half-way through creating this lock.
    QLockFile saving(iniFilePath + QStringLiteral(".lock"));
    // QSettings takes a lock of this same name when it saves an INI file, so a leftover one has to
    // go before m_settings exists.
    clearAbandonedLock(saving);
    // Each save writes a new file under the old one's mode; a file that does
    // not exist yet would take the umask's (0644, or 0666 under umask 0).
    QDir().mkpath(QFileInfo(iniFilePath).absolutePath());
    // A failure here is only logged: construction goes on and the settings are still opened.
    if (!OwnerOnlyFile::restrict(iniFilePath))
        QIV_WARN("App") << "Cannot make the preferences file owner-only:" << iniFilePath;
    m_settings = std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat);
}

Preferences::~Preferences()
{
    m_settings->sync();
}

bool Preferences::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void Preferences::remove(const QString &key)
{
    m_settings->remove(key);
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    // An absent key gives an invalid QVariant; a stored empty text is valid and comes back as an
    // empty string, not nullopt.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

QString Preferences::getString(const QString &key, const QString &fallback) const
{
    return getString(key).value_or(fallback);
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    // Text such as "yes" or "2" is neither, so the caller's fallback decides instead of a silent
    // false.
    return std::nullopt;
}

bool Preferences::getBool(const QString &key, bool fallback) const
{
    return getBool(key).value_or(fallback);
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // The whole trimmed text must be an integer: " 42 " gives 42, while "12.5" or an empty text
    // gives nullopt.
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

qint64 Preferences::getInt(const QString &key, qint64 fallback) const
{
    return getInt(key).value_or(fallback);
}

std::optional<double> Preferences::getDouble(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

double Preferences::getDouble(const QString &key, double fallback) const
{
    return getDouble(key).value_or(fallback);
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toStringList();
}

void Preferences::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
}

void Preferences::setBool(const QString &key, bool value)
{
    m_settings->setValue(key, value);
}

void Preferences::setInt(const QString &key, qint64 value)
{
    m_settings->setValue(key, value);
}

void Preferences::setDouble(const QString &key, double value)
{
    // Seventeen significant digits bring any finite double back unchanged: 0.1 is stored as
    // 0.10000000000000001 and parses to the same value.
    m_settings->setValue(key, QString::number(value, 'g', 17));
}

void Preferences::setStringList(const QString &key, const QStringList &value)
{
    m_settings->setValue(key, value);
}

void Preferences::sync()
{
    // Besides writing pending changes, this picks up changes another process made to the file.
    m_settings->sync();
}

QString Preferences::fileName() const
{
    return m_settings->fileName();
}
