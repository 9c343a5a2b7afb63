#pragma once

#include "services/reports/report_configs.h"

#include <QList>
#include <QString>

#include <optional>

// The entries of the reports page: seven main reports and nine under
// "Lainnya", every one offered to whoever reaches the page. An entry is named
// by a key: its group word, "#" and its position ("main#0", "lainnya#8").
class ReportsMenu
{
public:
    // Wider than this the page is a menu beside the chosen report; exactly
    // this is the plain list.
    static constexpr int kWideAbove = 700;
    static constexpr int kMenuWidth = 260;

    enum class Icon {
        BarChart,
        Trophy,
        Percent,
        NoEntry,
        PersonPin,
        Wallet,
        FastFood,
        Banknotes,
        Category,
        Storefront,
        CalendarMonth,
        Fingerprint,
        Stars,
        PlusMinus,
        AddBox,
        Smartphone,
    };
    enum class Opens { Summary, List, Commission, Device };
    enum class Accent { Violet, Amber, Emerald, Red, Blue, Teal, Orange, Indigo, Pink, Sky, Slate };
    using ConfigOf = const ReportConfig &(ReportConfigs::*)() const;

    struct Entry
    {
        Icon icon;
        QString title;
        QString subtitle;
        Accent accent;
        Opens opens;
        // The list report's config; only for Opens::List.
        ConfigOf config = nullptr;
    };

    static const QString kMainGroup;
    static const QString kMoreGroup;
    // The key the page starts on.
    static const QString kFirstKey;

    static QList<Entry> mainEntries();
    static QList<Entry> moreEntries();
    static QString keyFor(const QString &group, int index);
    // A key that begins with "lainnya#" names a further entry, any other a
    // main one; the position follows "#". Null when it names none.
    static std::optional<Entry> entryFor(const QString &key);
    // "9 laporan".
    static QString moreSubtitle();
    static bool isWide(int width) { return width > kWideAbove; }
};
