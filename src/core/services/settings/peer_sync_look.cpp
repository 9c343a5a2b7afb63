/*
 * Maps the mode and role texts to Indonesian labels and a dot colour by exact, case-sensitive
 * comparison, keeping no state.
 */
#include "services/settings/peer_sync_look.h"

QString PeerSyncLook::modeLabel(const QString &mode)
{
    if (mode == QLatin1String("manual"))
        return QStringLiteral("Manual — selalu aktif");
    if (mode == QLatin1String("auto"))
        return QStringLiteral("Otomatis — aktif saat internet mati");
    return QStringLiteral("Nonaktif");
}

QString PeerSyncLook::roleLabel(const QString &mode, const QString &role)
{
    // Tested before the role, so a till still marked "master" reads as switched off once the mode
    // is "off".
    if (mode == QLatin1String("off"))
        return QStringLiteral("Fitur mati (diatur dari Dashboard)");
    if (role == QLatin1String("master"))
        return QStringLiteral("Master (papan pengumuman)");
    if (role == QLatin1String("client"))
        return QStringLiteral("Client (tersambung ke Master)");
    if (role == QLatin1String("electing"))
        return QStringLiteral("Mencari device lain...");
    // Reached only when the role is none of the three above.
    if (mode == QLatin1String("auto"))
        return QStringLiteral("Siaga — menunggu internet mati");
    return QStringLiteral("Menyiapkan...");
}

// Tests in the same order as roleLabel, so that dot and label describe the same case; change both
// together.
PeerSyncLook::Tone PeerSyncLook::roleTone(const QString &mode, const QString &role)
{
    if (mode == QLatin1String("off"))
        return Tone::Grey;
    if (role == QLatin1String("master"))
        return Tone::Violet;
    if (role == QLatin1String("client"))
        return Tone::Green;
    if (role == QLatin1String("electing"))
        return Tone::Amber;
    return Tone::Grey;
}
