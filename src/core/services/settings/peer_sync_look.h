#pragma once

#include <QString>

// What the local sync settings page says about the outlet's peer-sync mode
// and this till's role, as pure rules. The first matching row decides the
// role's label and dot:
//   mode "off"        "Fitur mati (diatur dari Dashboard)"   grey
//   role "master"     "Master (papan pengumuman)"            violet
//   role "client"     "Client (tersambung ke Master)"        green
//   role "electing"   "Mencari device lain..."               amber
//   mode "auto"       "Siaga — menunggu internet mati"       grey
//   otherwise         "Menyiapkan..."                        grey
class PeerSyncLook
{
public:
    PeerSyncLook() = delete;

    enum class Tone { Grey, Violet, Green, Amber };

    // "manual" → "Manual — selalu aktif", "auto" → "Otomatis — aktif saat
    // internet mati", anything else "Nonaktif".
    static QString modeLabel(const QString &mode);
    static QString roleLabel(const QString &mode, const QString &role);
    static Tone roleTone(const QString &mode, const QString &role);
    // Any mode text but "off" shows the buttons, an unknown one included.
    static bool showsButtons(const QString &mode) { return mode != QLatin1String("off"); }
    static bool showsQrButton(const QString &mode, const QString &role)
    {
        return showsButtons(mode) && role == QLatin1String("master");
    }
};
