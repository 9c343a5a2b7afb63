#pragma once

#include "features/pos/customers/crm_services.h"
#include "features/pos/pos_screen_state.h"
#include "features/pos/widgets/nego_price_dialog.h"
#include "features/pos/widgets/product_grid_view.h"
#include "models/commission_group.h"
#include "models/order.h"
#include "models/product.h"
#include "services/pos/pos_lookups.h"
#include "ui/widgets/void_auth_dialog.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class ApiSyncService;
class AuthProvider;
class CartHeaderActions;
class CartPage;
class CartPane;
class CartPanel;
class CataloguePane;
class ConnectivityWatcher;
class ErrorLogService;
class MultiPrinterManager;
class OrderVoids;
class OrderSetupPane;
class VoidLogStore;
class OrderActionBar;
class PackageReviewDialog;
class OrderProvider;
class OutletInfo;
class ProductImageCache;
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
// The cart's lines and the order's setup are panes of their own
// (`CartPane`, `OrderSetupPane`); the screen lays them out and hands the
// order over to be held or paid.
class PosScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // Required.
        OrderProvider *orders = nullptr;
        // The catalogue, options, packages, commission groups, availability
        // and points of this till.
        PosLookups lookups;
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

        // Packages, negotiated prices, the quick menu and custom items.
        // The cloud's copy of a product's availability; without it the
        // change stays on this till.
        ApiSyncService *cloud = nullptr;
        // The catalogue's product form; nothing opens without it.
        std::function<void(QWidget *context, const QVariantMap &product, std::function<void()> onSaved)>
            openProductForm;
        // The raw-material list of the "Stok Bahan Baku" page; a notice without it.
        std::function<QWidget *()> buildRawMaterialList;
        // Held orders: the saved-orders page; without it nothing opens.
        std::function<QWidget *()> buildSavedOrdersPage;

        // What only the cart needs: voids and line edits. Without `voids` and
        // `voidLog` sent lines and recalled orders stay as they are.
        struct Cart
        {
            OrderVoids *voids = nullptr;
            VoidLogStore *voidLog = nullptr;
            // The product's per-product commission group for the edit
            // dialog; the lookups' when empty.
            std::function<QCoro::Task<std::optional<CommissionGroup>>(QString productId)> findCommissionGroup;
            // Seam: the shared PIN pad when empty.
            VoidAuthDialog::PinPrompt askPin;
        } cart;
        // What only the order's setup needs: its pages, its customer and its
        // promo. Without the page builders the table and billing pages do
        // not open.
        struct OrderSetup
        {
            std::function<QWidget *()> buildTablePage;
            std::function<QWidget *()> buildBillingPage;
            // Who may apply a promo; without it only the owner (or a till
            // with no user signed in) may.
            RolePermissions *permissions = nullptr;
            // Customers and loyalty points use the cloud client's local
            // customer and point-rule operations (`cloud`); the customer
            // dialog's modal questions are the real dialogs when empty.
            CrmServices crm;
            std::chrono::milliseconds noDeliveryNoticeDuration { 4000 };
        } orderSetup;
    };

    PosScreen(
        bool embeddedInShell, std::function<void()> openDrawer, Collaborators collaborators, QWidget *parent = nullptr);
    ~PosScreen() override;

    void openDrawer() const;

    // --- state and layout ----------------------------------------------------------
    const PosScreenState &state() const { return m_state; }
    bool isWideLayout() const { return width() > kWideAbove; }
    // How often the screen has asked the order engine for an automatic
    // order; no widget shows it, so tests read it here.
    int autoOrderRequests() const { return m_autoOrderRequests; }
    // Reloads outlet settings and catalogue; only the newest load applies.
    QCoro::Task<void> loadData();
    void setShowMobileCart(bool show);
    void toggleBillBreakdown();

    // --- taps and scans -------------------------------------------------------------
    QCoro::Task<void> handleProductTap(Product product, CatalogueRow row);
    void addProductFromBarcode(const QString &code);
    QCoro::Task<void> openBarcodeScanner();
    // Opens the dialog and returns; "Tambah" adds the item as one line.
    void showCustomAmountDialog();
    // Local write, the screen's copy and the notice; the cloud call runs on
    // without being waited for. Never fails to its caller.
    QCoro::Task<void> updateProductAvailability(QString productId, bool isAvailable);

    // --- hand-over: hold, pay, held orders -----------------------------------------------
    QCoro::Task<void> holdCurrentOrder();
    QCoro::Task<void> showPaymentDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int kWideAbove = 700;
    static constexpr int kWideCartAbove = 1000;
    static constexpr int kCompactActionsBelow = 640;
    static constexpr int kWideCartWidth = 360;
    static constexpr int kCartWidth = 300;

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
    void buildPanes();
    void applyLayout();
    void refreshOrderViews();
    void syncToolbar();
    void scheduleAutoOrder();
    void onSyncEvent();
    bool isWaiter() const;
    void openRawMaterialPage();

    // Keyboard-wedge scans.
    bool onHardwareKey(QWidget *receiver, const QKeyEvent &event);
    void onBarcodeTimeout();
    void replayHeldKeys();
    // Whether keys sent to `receiver` are the scanner's to read.
    bool listensToKeysOf(const QWidget *receiver) const;

    void wireCart(CartPanel *panel);
    bool canManageStock() const;
    // A tap on a card: an unavailable product only gets the notice.
    void onCardTapped(const CatalogueRow &row, const Product &product, bool fromListRow);
    static QCoro::Task<void> runTap(QPointer<PosScreen> self, Product product, CatalogueRow row);
    static QCoro::Task<void> runHold(QPointer<PosScreen> self);
    static QCoro::Task<void> runPay(QPointer<PosScreen> self);
    static QCoro::Task<void> runHeldOrders(QPointer<PosScreen> self);
    QCoro::Task<void> showHoldOrders();
    // Shows the page above the screen and resumes when it is gone.
    QCoro::Task<void> pushAndWait(QWidget *page);
    void pushPageWithoutWaiting(QWidget *page);

    // Packages, negotiated prices and the quick menu (pos_screen_packages.cpp,
    // pos_screen_nego.cpp, pos_screen_quick_menu.cpp).
    static QCoro::Task<void> runPackageTap(QPointer<PosScreen> self, CatalogueRow row);
    // Completes when the review dialog has closed.
    static QCoro::Task<void> runPackageReview(QPointer<PosScreen> self, QString label, QString instanceId);
    static QCoro::Task<void> runPackageRowTap(
        QPointer<PosScreen> self, QPointer<PackageReviewDialog> review, OrderItem line);
    void finishPackageReview(PackageReviewDialog *review);
    // The agreed price and quantity, or none when the dialog was closed.
    QCoro::Task<std::optional<NegoPriceDialog::Answer>> showNegoPriceDialog(Product product);
    static QCoro::Task<void> runNegotiatedTap(QPointer<PosScreen> self, Product product);
    static QCoro::Task<void> runNegotiatedOptions(QPointer<PosScreen> self, Product product);
    static QCoro::Task<void> runAvailability(QPointer<PosScreen> self, QString productId, bool isAvailable);
    void openProductQuickMenu(const Product &product);
    void openProductFormFor(const QString &productId);

    std::function<void()> m_openDrawer;
    Collaborators m_with;
    PosScreenState m_state;
    bool m_disposed = false;
    // Named "syncReloadTimer", so tests can fire it.
    QTimer *m_syncDebounce = nullptr;
    QTimer m_barcodeTimer;
    QMetaObject::Connection m_syncSubscription;
    QList<HeldKey> m_held;
    bool m_replaying = false;
    const QEvent *m_lastKeyEvent = nullptr;
    QPointer<QObject> m_lastKeyReceiver;
    QString m_cartSignature;
    bool m_autoOrderScheduled = false;
    int m_autoOrderRequests = 0;
    ProductImageCache *m_images = nullptr;

    CartPane *m_cart = nullptr;
    OrderSetupPane *m_setup = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_catalogueView = nullptr;
    CartHeaderActions *m_headerActions = nullptr;
    CataloguePane *m_catalogue = nullptr;
    OrderActionBar *m_footer = nullptr;
    CartPanel *m_cartColumn = nullptr;
    CartPage *m_cartPage = nullptr;
    QPushButton *m_cartButton = nullptr;
    SyncProgressIndicatorOverlay *m_progress = nullptr;
};
