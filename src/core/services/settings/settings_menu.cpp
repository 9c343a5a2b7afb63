/*
 * Holds the settings menu and the product tabs as fixed lists, built on first use, and filters
 * them by role or stock right. The two filters differ in what they return: visibleEntries gives
 * positions into entries(), while visibleProductTabs gives copies of the entries themselves, which
 * productPageLabel then indexes.
 */
#include "services/settings/settings_menu.h"

namespace {

const QString kCategoryLabel = QStringLiteral("Kategori");

} // namespace

const QList<SettingsMenu::Entry> &SettingsMenu::entries()
{
    // Rows must stay in step with the Position enum, because visibleEntries compares row indexes
    // with its values. Moving a row alone would hide the wrong entry.
    static const QList<Entry> list {
        { QStringLiteral("Produk & Kategori"), Icon::InventoryBox, 0xFF3B82F6 },
        { QStringLiteral("Tampilan Struk & Biaya"), Icon::LongReceipt, 0xFF10B981 },
        { QStringLiteral("Perangkat"), Icon::Printer, 0xFFF59E0B },
        { QStringLiteral("Antrian Cetak"), Icon::Queue, 0xFF06B6D4 },
        { QStringLiteral("Info Outlet"), Icon::StoreFront, 0xFF8B5CF6 },
        { QStringLiteral("Karyawan"), Icon::People, 0xFFEC4899 },
        { QStringLiteral("Promo & Diskon"), Icon::PriceTag, 0xFFF97316 },
        { QStringLiteral("Sinkronisasi Data"), Icon::SyncArrows, 0xFFEF4444 },
        { QStringLiteral("Tampilan & Orientasi"), Icon::ScreenRotation, 0xFF64748B },
        { QStringLiteral("Sinkron Lokal (Waiter)"), Icon::RadioTethering, 0xFF7C3AED },
        { QStringLiteral("Login Device Baru (QR)"), Icon::QrCode, 0xFF0EA5E9 },
        { QStringLiteral("Logout Akun"), Icon::Logout, 0xFFDC2626 },
    };
    return list;
}

const QList<SettingsMenu::Entry> &SettingsMenu::productTabs()
{
    // visibleProductTabs picks rows 0 and 3 by index, so a new or moved row must be matched there.
    static const QList<Entry> list {
        { kCategoryLabel, Icon::CategoryShapes, 0xFFF59E0B },
        { QStringLiteral("Produk"), Icon::FastFood, 0xFF6D28D9 },
        { QStringLiteral("Bahan Baku"), Icon::Egg, 0xFF10B981 },
        { QStringLiteral("Ekstra"), Icon::PlusCircle, 0xFF8B5CF6 },
        { QStringLiteral("Inventaris"), Icon::InventoryBox, 0xFFF59E0B },
    };
    return list;
}

bool SettingsMenu::isCashier(const QString &role)
{
    return role == QLatin1String("cashier") || role == QLatin1String("kasir");
}

QList<int> SettingsMenu::visibleEntries(const std::optional<QString> &role)
{
    // Without a role both flags are false, so only LanPeers is hidden. A cashier also loses four
    // more and sees 1, 2, 3, 7, 8, 10 and 11.
    const bool cashier = role && isCashier(*role);
    const bool owner = role && *role == QLatin1String("owner");
    QList<int> visible;
    for (int position = 0; position < entries().size(); ++position) {
        if (cashier
            && (position == ProductsAndCategories || position == OutletInfo || position == Employees
                || position == Promos))
            continue;
        if (position == LanPeers && !owner)
            continue;
        visible << position;
    }
    return visible;
}

QList<SettingsMenu::Entry> SettingsMenu::visibleProductTabs(bool canManageStock)
{
    if (canManageStock)
        return productTabs();
    return { productTabs().at(0), productTabs().at(3) };
}

QString SettingsMenu::productPageLabel(const QList<Entry> &visible, int selected)
{
    // The index counts within the filtered list: with the two-tab list, 1 is "Ekstra" and 2 falls
    // back to "Kategori", as does a negative index or an empty list.
    if (selected < 0 || selected >= visible.size())
        return kCategoryLabel;
    return visible.at(selected).label;
}
