#pragma once

#include "features/pos/pos_screen_state.h"
#include "features/pos/widgets/product_grid_view.h"
#include "models/order.h"
#include "models/product.h"

#include <QCoroTask>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AuthProvider;
class CartHeaderActions;
class CartPanel;
class CatalogueToolbar;
class CategoryGridView;
class CategoryProductsSheet;
class ConnectivityWatcher;
class ErrorLogService;
class LocalDatabase;
class MultiPrinterManager;
class OrderActionBar;
class OrderProvider;
class OutletInfo;
class ProductImageCache;
class QivHeader;
class QLabel;
class QPushButton;
class QStackedWidget;
class RolePermissions;
class SyncManagerService;
class SyncProgressIndicatorOverlay;
class SyncProgressNotifier;

// The selling screen: the catalogue (toolbar and product grid) beside the
// cart above 700 pixels, the catalogue with a floating cart button at 700
// and below. It always works on an open order, reloads the catalogue 1.5 s
// after the last of a burst of sync events, and reads keyboard-wedge scans
// wherever the focus is, also while another page of the shell is in front.
class PosScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWideAbove = 700;
    static constexpr int kWideCartAbove = 1000;
    static constexpr int kCompactActionsBelow = 640;
    static constexpr int kWideCartWidth = 360;
    static constexpr int kCartWidth = 300;
    static constexpr int kCartBarHeight = 48;
    static constexpr const char *kAutoOrderType = "lainnya";

    struct Collaborators
    {
        // Required.
        OrderProvider *orders = nullptr;
        LocalDatabase *database = nullptr;
        OutletInfo *outlet = nullptr;
        SyncManagerService *sync = nullptr;
        MultiPrinterManager *printers = nullptr;
        ConnectivityWatcher *connectivity = nullptr;
        // Optional: no employee (no stock button), no progress overlay, errors
        // only in the debug log.
        AuthProvider *auth = nullptr;
        SyncProgressNotifier *syncProgress = nullptr;
        ErrorLogService *errorLog = nullptr;
        // Pictures; the screen keeps its own cache when null.
        ProductImageCache *images = nullptr;
        // Who may apply a promo; without it only the owner (or a till with no
        // user signed in) may.
        RolePermissions *permissions = nullptr;
        // A full page above the shell; without them the page covers the window.
        std::function<void(QWidget *page)> pushPage;
        std::function<void()> popPage;
        // The payment page for a copy of the open order; without it nothing opens.
        std::function<QWidget *(const Order &order)> buildPaymentPage;
        // Seams with the real thing as default.
        std::function<QCoro::Task<void>()> reloadOutlet;
        std::function<std::optional<QString>(QWidget *context)> scanBarcode;
        std::chrono::milliseconds syncDebounce { 1500 };
        std::chrono::milliseconds barcodeReset { 300 };
        // Held orders: the saved-orders page; without it nothing opens.
        std::function<QWidget *()> buildSavedOrdersPage;
    };

    PosScreen(
        bool embeddedInShell, std::function<void()> openDrawer, Collaborators collaborators, QWidget *parent = nullptr);
    ~PosScreen() override;

    void openDrawer() const;

    // --- state and what the layout shows -------------------------------------
    const PosScreenState &state() const { return m_state; }
    bool isWideLayout() const { return width() > kWideAbove; }
    bool showsCartView() const;
    int cartColumnWidth() const;
    bool headerActionsCompact() const;
    CartHeaderActions *headerActions() const { return m_headerActions; }
    QString floatingCartText() const;
    bool floatingCartVisible() const;
    int autoOrderRequests() const { return m_autoOrderRequests; }
    int loadsApplied() const { return m_loadsApplied; }
    QivHeader *header() const { return m_header; }
    CatalogueToolbar *toolbar() const { return m_toolbar; }
    ProductGridView *productGrid() const { return m_grid; }
    CategoryGridView *categoryGrid() const { return m_categoryGrid; }
    CategoryProductsSheet *categorySheet() const;
    CartPanel *cartColumn() const { return m_cartColumn; }
    OrderActionBar *orderFooter() const { return m_footer; }
    CartPanel *cartViewPanel() const { return m_cartViewPanel; }
    QPushButton *floatingCartButton() const { return m_cartButton; }
    SyncProgressIndicatorOverlay *progressOverlay() const { return m_progress; }

    // --- catalogue ---------------------------------------------------------------
    // Reloads outlet settings and catalogue; only the newest load applies.
    QCoro::Task<void> loadData();
    QList<QVariantMap> filteredDbProducts() const;
    void bumpProductFilter();
    void setSearchQuery(const QString &query);
    void setGridSize(const QString &gridSize);
    void setSelectedCategory(const QString &categoryId);
    void toggleCategoryGrid();
    void setShowMobileCart(bool show);

    // --- taps and scans -------------------------------------------------------------
    QCoro::Task<void> handleProductTap(Product product, QVariantMap row);
    // A tap on a card: an unavailable product only gets the notice.
    void onCardTapped(const QVariantMap &row, const Product &product, bool fromListRow);
    void addProductFromBarcode(const QString &code);
    QCoro::Task<void> openBarcodeScanner();
    bool onHardwareKey(QWidget *receiver, const QKeyEvent &event);
    void showCategoryProductsModal(const QString &categoryId, const QString &categoryName);
    void openRawMaterialPage();

    // --- cart lines ------------------------------------------------------------------
    void increaseLine(const OrderItem &item);
    // Minus: one less on a new line; a sent line needs an authorised void.
    void decreaseLine(const OrderItem &item);
    void handleQtyDecrease(const OrderItem &item);
    void swipeRemoveLine(const OrderItem &item);
    void onLineTapped(const OrderItem &item);

    // --- promo and order-type menus ------------------------------------------------------
    void showPromoMenu(QWidget *anchor);
    void showOrderTypeMenu(QWidget *anchor);
    // "promo" or "poin".
    void choosePromoMenu(const QString &value);
    // An id of the order-type list.
    void chooseOrderType(const QString &id);
    bool canApplyPromo() const;

    // --- hand-over: hold, pay, held orders -----------------------------------------------
    bool isWaiter() const;
    void toggleBillBreakdown();
    QCoro::Task<void> holdCurrentOrder();
    QCoro::Task<void> showPaymentDialog();
    QCoro::Task<void> showHoldOrders();

    // --- notices ----------------------------------------------------------------------
    void showToast(const QString &message, const QColor &color);
    void showCenterSuccessToast();

Q_SIGNALS:
    // Asked of dialogs that later parts of the screen provide.
    void orderTypeDialogRequested();
    void productQuickMenuRequested(const Product &product);
    void customItemDialogRequested();
    // A sent line is lowered ("Kurangi Qty") or removed ("Hapus Item") only
    // through an authorised void.
    void voidAuthDialogRequested(const OrderItem &item, const QString &title, const QString &detail);
    void itemVoidDialogRequested(const OrderItem &item);
    void editCartItemDialogRequested(const OrderItem &item, bool sentLine);
    void extrasDialogRequested(const OrderItem &item);
    void clearOrderRequested();
    void heldOrdersRequested();
    // Dialogs of the promo and order-type menus that arrive later: "promo",
    // "poin", "free_table", "member", "dine_in", "takeaway", "online".
    void orderMenuDialogRequested(const QString &choice);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct HeldKey
    {
        QPointer<QWidget> receiver;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint32 nativeScanCode = 0;
        quint32 nativeVirtualKey = 0;
        quint32 nativeModifiers = 0;
    };

    void build();
    void applyLayout();
    void refreshOrderViews();
    void refreshCatalogue();
    void refreshProductBody();
    void syncToolbar();
    ProductGridView::Content gridContent(QList<QVariantMap> rows) const;
    void scheduleAutoOrder();
    void onSyncEvent();
    void onBarcodeTimeout();
    void replayHeldKeys();
    void reportLoadFailure(const QString &error);
    void wireGrid(ProductGridView *grid, bool catalogue);
    void wireCart(CartPanel *panel);
    bool canManageStock() const;
    // Dialogs that arrive with later parts of the screen; until then they
    // have nothing to ask and the tap adds a plain line.
    QCoro::Task<bool> handlePackageProductTap(QVariantMap row);
    QCoro::Task<QList<ModifierGroup>> loadModifierGroupsFor(QString productId);
    QCoro::Task<void> maybeShowCommissionPicker(Product product);
    void showOrderTypeDialog();
    void showProductLongPressMenu(const Product &product);
    static QCoro::Task<void> runLoad(QPointer<PosScreen> self);
    static QCoro::Task<void> runTap(QPointer<PosScreen> self, Product product, QVariantMap row);
    static QCoro::Task<void> runPullToRefresh(QPointer<PosScreen> self);
    static QCoro::Task<void> runHold(QPointer<PosScreen> self);
    static QCoro::Task<void> runPay(QPointer<PosScreen> self);
    static QCoro::Task<void> runHeldOrders(QPointer<PosScreen> self);
    // Shows the page above the screen and resumes when it is gone.
    QCoro::Task<void> pushAndWait(QWidget *page);

    std::function<void()> m_openDrawer;
    Collaborators m_with;
    PosScreenState m_state;
    bool m_disposed = false;
    QTimer m_syncDebounce;
    QTimer m_barcodeTimer;
    QMetaObject::Connection m_syncSubscription;
    QList<HeldKey> m_held;
    bool m_replaying = false;
    const QEvent *m_lastKeyEvent = nullptr;
    QPointer<QObject> m_lastKeyReceiver;
    QString m_cartSignature;
    bool m_autoOrderScheduled = false;
    int m_autoOrderRequests = 0;
    int m_loadsApplied = 0;
    ProductImageCache *m_images = nullptr;

    QStackedWidget *m_views = nullptr;
    QWidget *m_catalogueView = nullptr;
    QWidget *m_cartView = nullptr;
    QivHeader *m_header = nullptr;
    CartHeaderActions *m_headerActions = nullptr;
    CatalogueToolbar *m_toolbar = nullptr;
    QStackedWidget *m_body = nullptr;
    ProductGridView *m_grid = nullptr;
    CategoryGridView *m_categoryGrid = nullptr;
    OrderActionBar *m_footer = nullptr;
    CartPanel *m_cartColumn = nullptr;
    CartPanel *m_cartViewPanel = nullptr;
    QLabel *m_cartViewPill = nullptr;
    QPushButton *m_cartButton = nullptr;
    SyncProgressIndicatorOverlay *m_progress = nullptr;
    QPointer<CategoryProductsSheet> m_sheet;
};
