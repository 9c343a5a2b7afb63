#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The settings screen's side menu and product tabs, and the rules that
// decide who sees which entry. Entries are known by their position: the
// router and the role rules test positions, so the order here is the order
// the operator learns.
class SettingsMenu
{
public:
    SettingsMenu() = delete;

    // The picture each entry shows; the screens draw them.
    enum class Icon {
        InventoryBox,
        LongReceipt,
        Printer,
        Queue,
        StoreFront,
        People,
        PriceTag,
        SyncArrows,
        ScreenRotation,
        RadioTethering,
        QrCode,
        Logout,
        CategoryShapes,
        FastFood,
        Egg,
        PlusCircle,
    };

    struct Entry
    {
        QString label;
        Icon icon;
        // Opaque #AARRGGBB; an entry's own accent, named by no theme role.
        quint32 accent;
    };

    enum Position {
        ProductsAndCategories = 0,
        ReceiptAndFees = 1,
        Devices = 2,
        PrintQueue = 3,
        OutletInfo = 4,
        Employees = 5,
        Promos = 6,
        SyncData = 7,
        Display = 8,
        LanPeers = 9,
        NewDeviceQr = 10,
        Logout = 11,
    };

    static constexpr int kWideFrom = 700;
    static constexpr int kMenuWidth = 260;
    static constexpr int kHighlightMs = 180;

    static const QList<Entry> &entries();
    static const QList<Entry> &productTabs();

    // "cashier" and "kasir" alike.
    static bool isCashier(const QString &role);
    // Positions in menu order; nobody signed in counts as any other role.
    static QList<int> visibleEntries(const std::optional<QString> &role);
    // All five with the stock right, else only "Kategori" and "Ekstra".
    static QList<Entry> visibleProductTabs(bool canManageStock);
    // The label of the tab at `selected` among `visible`; "Kategori" when it is beyond them.
    static QString productPageLabel(const QList<Entry> &visible, int selected);
    static bool isWide(int width) { return width >= kWideFrom; }
};
