#pragma once

#include "features/pos/cart_pane.h"
#include "features/pos/catalogue_pane.h"
#include "features/pos/order_setup_pane.h"
#include "features/pos/pos_screen.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "services/connectivity_watcher.h"
#include "services/customers/stored_customer_records.h"
#include "services/pos/product_image_cache.h"
#include "store/customers/customer_note_store.h"
#include "store/customers/customer_sales_store.h"
#include "support/order_provider_collaborators.h"
#include "support/scratch_store.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class CartLineCard;
class CommissionEmployeePicker;
class ExtrasSelectionDialog;

namespace sql {
class Database;
}

// The selling screen over a real order engine, fresh for each test: a
// scratch database and preference file, a cloud client pointed at the
// stand-in cloud, the order engine's collaborators, an offline connectivity
// watcher and an empty picture folder. The till's clock stands at
// 15 December 2026, 10:00 while the rig lives. A test adds what its own
// screen needs to collaborators(); anything it builds over the rig's parts
// goes before the rig does.
class PosScreenRig
{
public:
    // `token`: signed in with it before the order engine is built.
    explicit PosScreenRig(const QString &storePrefix, const std::optional<QString> &token = std::nullopt);
    ~PosScreenRig();
    PosScreenRig(const PosScreenRig &) = delete;
    PosScreenRig &operator=(const PosScreenRig &) = delete;

    LocalDatabase &database() { return *m_store.db(); }
    Preferences &preferences() { return *m_store.prefs(); }
    sql::Database &sql();
    CloudFixture &cloud() { return *m_cloud; }
    OrderEngineParts &engine() { return *m_engine; }
    OrderProvider &orders() { return *m_orders; }
    LocalSyncService &peers() { return m_peers; }
    ConnectivityWatcher &online() { return *m_online; }
    QString picturePath(const QString &name) const { return m_pictures.filePath(name); }

    // What every screen here is given: the order engine's parts, the offline
    // watcher, the picture cache, no outlet reload and a short sync debounce.
    PosScreen::Collaborators collaborators();

    // The screen at that size, not shown yet; the one before goes first.
    PosScreen &build(PosScreen::Collaborators with, QSize size = QSize(1024, 700));
    // Builds and shows it, and lets its start settle: the first load applied
    // with an open order; then, with `afterPull`, the pull the screen asks
    // for at start ended and `afterPull` more for the reload it brings.
    // A wait that runs out fails the test; what the screen shows, tests
    // check themselves.
    PosScreen &open(PosScreen::Collaborators with, QSize size = QSize(1024, 700),
        std::optional<std::chrono::milliseconds> afterPull = std::chrono::milliseconds(250));
    PosScreen &screen() { return *m_screen; }
    // The screen's parts, found by their names.
    static CataloguePane &cataloguePane(const PosScreen &screen);
    static CartPane &cartPane(const PosScreen &screen);
    static OrderSetupPane &orderSetupPane(const PosScreen &screen);
    // The newest dialog of that kind and name in the screen's window, shown
    // or not yet; null when none is alive.
    template <typename D> static D *dialogNamed(const PosScreen &screen, const char *name)
    {
        const QList<D *> all = screen.window()->findChildren<D *>(QString::fromLatin1(name));
        return all.isEmpty() ? nullptr : all.constLast();
    }
    // The narrow layout shows the cart page in place of the catalogue.
    static bool showsCartPage(const PosScreen &screen);
    void dropScreen() { m_screen.reset(); }

    // The catalogue row the screen loaded for `id`; empty when none.
    CatalogueRow productRow(const QString &id) const;
    QList<OrderItem> cartLines() const { return m_orders->currentOrder()->items; }
    // The open order's first line of that product; null when none.
    const OrderItem *cartLine(const QString &productId) const;
    CartLineCard *cartCard(const QString &lineId) const;
    // A finger from the card's right edge to its left.
    static void swipeLeft(CartLineCard *card);

    template <typename T> QList<T *> windowChildren() const { return m_screen->window()->findChildren<T *>(); }
    // The newest dialog of that kind on show, null when none is.
    template <typename D> D *shownDialog() const
    {
        const QList<D *> all = windowChildren<D>();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisible())
                return *it;
        }
        return nullptr;
    }
    // The messages of the screen's notices still alive, oldest first.
    QStringList snackNotices() const;
    // The window's snack bar's notice on show.
    std::optional<QString> shownSnack() const;

    // The options dialog once it is on show; null when it does not come.
    ExtrasSelectionDialog *extrasDialog();
    // The commission employee picker once it has its employees; null when
    // it does not come.
    CommissionEmployeePicker *commissionPicker();

private:
    ScratchStore m_store;
    QTemporaryDir m_pictures;
    LocalSyncService m_peers;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<OrderEngineParts> m_engine;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<ConnectivityWatcher> m_online;
    std::unique_ptr<ProductImageCache> m_images;
    std::unique_ptr<CustomerSalesStore> m_customerSales;
    std::unique_ptr<CustomerNoteStore> m_customerNotes;
    std::unique_ptr<StoredCustomerRecords> m_customerRecords;
    std::unique_ptr<PosScreen> m_screen;
};
