/*
 * Builds the two fixed lists of report entries and translates between an entry and its text key. A
 * key holds only a group word and a list position, so keyFor and entryFor agree as long as the
 * lists keep their order. The lists are built anew on each call and entryFor returns a copy, so a
 * caller holds no reference into shared data.
 */
#include "services/reports/reports_menu.h"

const QString ReportsMenu::kMainGroup = QStringLiteral("main");
const QString ReportsMenu::kMoreGroup = QStringLiteral("lainnya");
// Must stay equal to what keyFor gives for the main group at position 0.
const QString ReportsMenu::kFirstKey = QStringLiteral("main#0");

// The position in this list is the number in the key, so inserting or moving an entry changes what
// the keys after it name. Entries that open the summary or the commission report leave `config`
// null; check `opens` before calling through it.
QList<ReportsMenu::Entry> ReportsMenu::mainEntries()
{
    return {
        { Icon::BarChart, QStringLiteral("Ringkasan Penjualan"), QStringLiteral("KPI, grafik, produk terlaris"),
            Accent::Violet, Opens::Summary },
        { Icon::Trophy, QStringLiteral("10 Laporan Teratas"), QStringLiteral("Produk terlaris periode ini"),
            Accent::Amber, Opens::List, &ReportConfigs::topProducts },
        { Icon::Percent, QStringLiteral("Komisi"), QStringLiteral("Rincian komisi per karyawan"), Accent::Emerald,
            Opens::Commission },
        { Icon::NoEntry, QStringLiteral("Void"), QStringLiteral("Transaksi dibatalkan/dikembalikan"), Accent::Red,
            Opens::List, &ReportConfigs::voidRefund },
        { Icon::PersonPin, QStringLiteral("Kasir"), QStringLiteral("Omzet per kasir"), Accent::Blue, Opens::List,
            &ReportConfigs::perCashier },
        { Icon::Wallet, QStringLiteral("Kas Kasir"), QStringLiteral("Kas masuk/keluar"), Accent::Teal, Opens::List,
            &ReportConfigs::cashRegister },
        { Icon::FastFood, QStringLiteral("Produk Terjual"), QStringLiteral("Qty & omzet per produk"), Accent::Orange,
            Opens::List, &ReportConfigs::products },
    };
}

// Positions count from 0 again here, so "main#0" and "lainnya#0" are different reports. The device
// report at position 8 has no config.
QList<ReportsMenu::Entry> ReportsMenu::moreEntries()
{
    return {
        { Icon::Banknotes, QStringLiteral("Jenis Pembayaran"), QStringLiteral("Breakdown metode bayar + MDR"),
            Accent::Emerald, Opens::List, &ReportConfigs::payments },
        { Icon::Category, QStringLiteral("Per Kategori"), QStringLiteral("Omzet per kategori produk"), Accent::Indigo,
            Opens::List, &ReportConfigs::category },
        { Icon::Storefront, QStringLiteral("Jenis Order"), QStringLiteral("Dine-in/Takeaway/Delivery"), Accent::Orange,
            Opens::List, &ReportConfigs::orderType },
        { Icon::CalendarMonth, QStringLiteral("Laporan Harian"), QStringLiteral("Rekap per tanggal"), Accent::Blue,
            Opens::List, &ReportConfigs::daily },
        { Icon::Fingerprint, QStringLiteral("Absensi"), QStringLiteral("Riwayat check-in/check-out"), Accent::Teal,
            Opens::List, &ReportConfigs::attendance },
        { Icon::Stars, QStringLiteral("Poin Loyalitas"), QStringLiteral("Poin diperoleh/ditukar pelanggan"),
            Accent::Amber, Opens::List, &ReportConfigs::points },
        { Icon::PlusMinus, QStringLiteral("Pembulatan"), QStringLiteral("Selisih pembulatan per transaksi"),
            Accent::Slate, Opens::List, &ReportConfigs::rounding },
        { Icon::AddBox, QStringLiteral("Ekstra / Add-on"), QStringLiteral("Penjualan tambahan produk"), Accent::Pink,
            Opens::List, &ReportConfigs::extras },
        { Icon::Smartphone, QStringLiteral("Lap. Penjualan (Device Ini)"), QStringLiteral("Data lokal device ini saja"),
            Accent::Sky, Opens::Device },
    };
}

// Does no range check: an index outside the group gives a key that entryFor may answer with null.
QString ReportsMenu::keyFor(const QString &group, int index)
{
    return group + QLatin1Char('#') + QString::number(index);
}

std::optional<ReportsMenu::Entry> ReportsMenu::entryFor(const QString &key)
{
    const qsizetype hash = key.indexOf(QLatin1Char('#'));
    bool ok = false;
    // Without a "#", `ok` stays false and the key is refused. "main#" fails too, as an empty text
    // is no number, while "main#-1" parses and is stopped by the sign check.
    const int index = hash < 0 ? -1 : key.mid(hash + 1).toInt(&ok);
    if (!ok || index < 0)
        return std::nullopt;
    // The "#" is part of the prefix test, so a group word that merely starts with "lainnya" is not
    // taken for the second group.
    const QList<Entry> entries = key.startsWith(kMoreGroup + QLatin1Char('#')) ? moreEntries() : mainEntries();
    // "main#7" ends here, since the main list stops at 6, while "lainnya#7" still names an entry.
    if (index >= entries.size())
        return std::nullopt;
    return entries[index];
}

QString ReportsMenu::moreSubtitle()
{
    return QStringLiteral("%1 laporan").arg(moreEntries().size());
}
