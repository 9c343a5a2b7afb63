#pragma once

#include "features/pos/customers/crm_services.h"
#include "features/pos/pos_screen_state.h"
#include "features/pos/widgets/nego_price_dialog.h"
#include "features/pos/widgets/product_grid_view.h"
#include "models/commission_group.h"
#include "models/order.h"
#include "models/product.h"
#include "services/pos/commission_rules.h"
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
class ClaimPointDialog;
class CrmModal;
class FreeProductPickerDialog;
class CartHeaderActions;
class CartPage;
class CartPanel;
class CataloguePane;
class ConnectivityWatcher;
class ErrorLogService;
class ExtrasSelectionDialog;
class MultiPrinterManager;
class OrderVoids;
class VoidLogStore;
class OrderActionBar;
class PackageReviewDialog;
class OrderProvider;
class OutletInfo;
class ProductImageCache;
class PromoPickerDialog;
class QDialog;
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
    static constexpr const char *kAutoOrderType = "lainnya";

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

        // Packages, negotiated prices, the quick menu and custom items.
        // The cloud's copy of a product's availability; without it the
        // change stays on this till.
        ApiSyncService *cloud = nullptr;
        // The catalogue's product form; nothing opens without it.
        std::function<void(QWidget *context, const QVariantMap &product, std::function<void()> onSaved)>
            openProductForm;
        // Voids, order setup and line edits. Without `voids` and `voidLog`
        // sent lines and recalled orders stay as they are; without the page
        // builders the table and billing pages do not open.
        OrderVoids *voids = nullptr;
        VoidLogStore *voidLog = nullptr;
        std::function<QWidget *()> buildTablePage;
        // The raw-material list of the "Stok Bahan Baku" page; a notice without it.
        std::function<QWidget *()> buildRawMaterialList;
        std::function<QWidget *()> buildBillingPage;
        // The product's per-product commission group; the edit dialog shows
        // no commission section without it.
        std::function<QCoro::Task<std::optional<CommissionGroup>>(QString productId)> findCommissionGroup;
        // Seam: the shared PIN pad when empty.
        VoidAuthDialog::PinPrompt askPin;
        std::chrono::milliseconds noDeliveryNoticeDuration { 4000 };

        // Customers and loyalty points use the cloud client's local customer
        // and point-rule operations (`cloud`); the customer dialog's modal
        // questions are the real dialogs when empty.
        CrmServices crm;
        // Held orders: the saved-orders page; without it nothing opens.
        std::function<QWidget *()> buildSavedOrdersPage;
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

    // --- catalogue ---------------------------------------------------------------
    // Reloads outlet settings and catalogue; only the newest load applies.
    QCoro::Task<void> loadData();
    void setSearchQuery(const QString &query);
    void setGridSize(const QString &gridSize);
    void setSelectedCategory(const QString &categoryId);
    void toggleCategoryGrid();
    void setShowMobileCart(bool show);

    // --- taps and scans -------------------------------------------------------------
    QCoro::Task<void> handleProductTap(Product product, CatalogueRow row);
    // A tap on a card: an unavailable product only gets the notice.
    void onCardTapped(const CatalogueRow &row, const Product &product, bool fromListRow);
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

    // --- packages, negotiated prices, quick menu, custom items -------------------------
    // The agreed price and quantity, or none when the dialog was closed.
    QCoro::Task<std::optional<NegoPriceDialog::Answer>> showNegoPriceDialog(Product product);
    // Opens the dialog and returns; "Tambah" adds the item as one line.
    void showCustomAmountDialog();
    // Local write, the screen's copy and the notice; the cloud call runs on
    // without being waited for. Never fails to its caller.
    QCoro::Task<void> updateProductAvailability(QString productId, bool isAvailable);
    // Completes when the review dialog has closed.
    QCoro::Task<void> showPackageReviewDialog(QString label, QString instanceId);

    // --- options dialog "Detail Produk" and commission employee (pos_screen_extras.cpp,
    // pos_screen_commission.cpp) ---------------------------------------------------------
    // The product's option groups in link order; empty when it has none or
    // they cannot be read (logged).
    QCoro::Task<QList<ModifierGroup>> loadModifierGroupsFor(QString productId);
    // Options, quantity and note of a new line, or of `existingItem` edited in
    // place. Completes once the dialog and, for a new line, the commission
    // step have ended. The product must carry its modifier groups.
    // `priceIsFinal`: the product's price stays even under a delivery price
    // (a free product at 0).
    QCoro::Task<void> showExtrasSelectionDialog(const Product &product,
        std::optional<OrderItem> existingItem = std::nullopt, QString prefillNotes = QString(),
        bool priceIsFinal = false);
    // Option id to servings its recipe still allows; no entry for options
    // without a recipe stock.
    Result<QHash<QString, int>> computeExtraStockInfo(const Product &product);
    // Asks who earns the commission of the line a catalogue addition of
    // `product` just made or raised, and stores it on that line. Callers
    // that used OrderProvider::addItem pass the open order as it was before
    // the addition, so a raised line is found (and only lowered again when a
    // mandatory pick is skipped); without it the order's last line is the
    // new one (OrderProvider::addItemWithModifiers always appends).
    QCoro::Task<void> maybeShowCommissionPicker(
        const Product &product, std::optional<Order> orderBeforeAdd = std::nullopt);
    // The same question for a given line (package components); nothing is
    // removed when it ends without a choice.
    QCoro::Task<void> showCommissionPickerForItem(
        const QString &lineId, const Product &product, const CommissionGroup &group);
    // The dialogs while they are open, for tests.
    ExtrasSelectionDialog *extrasDialog() const;
    QDialog *commissionDialog() const;

    // --- promo picker (pos_screen_promo.cpp) -----------------------------------------------
    // "Promo" of the promo menu: applies the chosen promotion or removes the
    // applied one, with a toast either way.
    void showPromoPicker();
    PromoPickerDialog *promoDialog() const;

    // --- voids, order type, order setup, line edit (pos_screen_voids.cpp,
    // pos_screen_order_setup.cpp, pos_screen_edit_line.cpp) -------------------------------
    // The order-type menu's seven entries ("id", "label", "icon", "color").
    static QList<QVariantMap> orderTypesList();
    // The menu as this outlet offers it: "Billing" only while the billing
    // module is on.
    QList<QVariantMap> orderTypeMenuEntries() const;
    // The cart's clear button: a never-held order goes at once, a recalled one needs an authorised void.
    void clearCurrentOrder();
    // The void authorisation of the whole order and of "Kurangi Qty" / "Hapus Item".
    QPointer<VoidAuthDialog> showVoidAuthDialog(const QString &title, const QString &detail,
        VoidAuthDialog::CompletionStep completion, QList<CloudVoidsApi::Item> requestItems, const QString &orderId,
        bool approvalIsFullOrder = false);
    // True only after a void done on the spot; the caller then removes or lowers the line
    // (or, `replaced`, puts the line with its new options in its place).
    QCoro::Task<bool> showItemVoidDialog(OrderItem line, Order order, bool replaced = false);
    void showEditCartItemDialog(const OrderItem &line, bool sentLine);
    // `preselected`: the card chosen when it opens, as a tap on it would.
    void openOrderTypeDialog(const std::optional<QString> &preselected = std::nullopt);
    void showTakeawayNameDialog();
    void showFreeTableNameDialog();
    void showTableScreen();
    void showDeliveryServicePicker();
    void showBillingScreen();

    // --- customers and loyalty points (pos_screen_customers.cpp) -------------------------
    // The customer dialog for the open order; returns at once.
    void showCrmModal();
    // Today's redeem rules and the customer's balance into the screen's state.
    QCoro::Task<void> loadPosPointData(std::optional<QString> customerId);
    // The point claim of the open order: a payment discount is only announced,
    // free products become lines at price 0 and their points go on the order.
    QCoro::Task<void> showClaimPointModal();
    CrmModal *crmModal() const;
    ClaimPointDialog *claimPointDialog() const;
    FreeProductPickerDialog *freeProductPicker() const;

Q_SIGNALS:
    // Announce what the screen opens next, for those watching it.
    void productQuickMenuRequested(const Product &product);
    // A sent line is lowered ("Kurangi Qty") or removed ("Hapus Item") only
    // through an authorised void.
    void voidAuthDialogRequested(const OrderItem &item, const QString &title, const QString &detail);
    void itemVoidDialogRequested(const OrderItem &item);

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
    void syncToolbar();
    void scheduleAutoOrder();
    void onSyncEvent();
    void onBarcodeTimeout();
    void replayHeldKeys();
    // Whether keys sent to `receiver` are the scanner's to read.
    bool listensToKeysOf(const QWidget *receiver) const;
    void wireCart(CartPanel *panel);
    bool canManageStock() const;
    // True when the package's own steps took the tap; otherwise it adds a plain line.
    QCoro::Task<bool> handlePackageProductTap(CatalogueRow row);
    void showOrderTypeDialog();
    void showProductLongPressMenu(const Product &product);
    static QCoro::Task<void> runTap(QPointer<PosScreen> self, Product product, CatalogueRow row);
    static QCoro::Task<void> runHold(QPointer<PosScreen> self);
    static QCoro::Task<void> runPay(QPointer<PosScreen> self);
    static QCoro::Task<void> runHeldOrders(QPointer<PosScreen> self);
    // Packages, negotiated prices, the quick menu and custom items.
    static QCoro::Task<void> runPackageTap(QPointer<PosScreen> self, CatalogueRow row);
    static QCoro::Task<void> runNegotiatedTap(QPointer<PosScreen> self, Product product);
    static QCoro::Task<void> runAvailability(QPointer<PosScreen> self, QString productId, bool isAvailable);
    static QCoro::Task<void> runPackageReview(QPointer<PosScreen> self, QString label, QString instanceId);
    static QCoro::Task<void> runPackageRowTap(
        QPointer<PosScreen> self, QPointer<PackageReviewDialog> review, OrderItem line);
    static QCoro::Task<void> runNegotiatedOptions(QPointer<PosScreen> self, Product product);
    void finishPackageReview(PackageReviewDialog *review);
    void openProductQuickMenu(const Product &product);
    void openProductFormFor(const QString &productId);
    // Shows the page above the screen and resumes when it is gone.
    QCoro::Task<void> pushAndWait(QWidget *page);

    // Voids, order setup and line edit (pos_screen_voids.cpp, pos_screen_order_setup.cpp,
    // pos_screen_edit_line.cpp).
    VoidAuthDialog::Collaborators voidAuthCollaborators() const;
    void voidSentLine(const OrderItem &item, const QString &title, const QString &detail);
    void swipeVoidSentLine(const OrderItem &item);
    void pushPageWithoutWaiting(QWidget *page);
    // The order-type menu's setup dialogs; false for the ids it leaves to others.
    bool openOrderSetup(const QString &id);
    static QCoro::Task<bool> runWholeOrderVoid(QPointer<PosScreen> self, Order order, VoidAuthorisation authorisation);
    static QCoro::Task<bool> runItemVoidSteps(
        QPointer<PosScreen> self, Order order, OrderItem line, VoidAuthorisation authorisation, bool replaced);
    static QCoro::Task<void> runSwipeVoid(QPointer<PosScreen> self, OrderItem line);
    static QCoro::Task<void> runEditSave(QPointer<PosScreen> self, OrderItem line, double quantity, QString notes,
        std::optional<CommissionGroup> group, std::optional<qint64> employeeId, QString employeeName, bool voidFirst);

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

    QStackedWidget *m_views = nullptr;
    QWidget *m_catalogueView = nullptr;
    CartHeaderActions *m_headerActions = nullptr;
    CataloguePane *m_catalogue = nullptr;
    OrderActionBar *m_footer = nullptr;
    CartPanel *m_cartColumn = nullptr;
    CartPage *m_cartPage = nullptr;
    QPushButton *m_cartButton = nullptr;
    SyncProgressIndicatorOverlay *m_progress = nullptr;

    // Options dialog and commission employee.
    static QCoro::Task<void> runExtrasDialog(QPointer<PosScreen> self, Product product,
        std::optional<OrderItem> existingItem, QString prefillNotes, bool priceIsFinal);
    static QCoro::Task<void> runCommissionPicker(
        QPointer<PosScreen> self, Product product, std::optional<Order> orderBeforeAdd);
    static QCoro::Task<void> runCommissionPickerForItem(
        QPointer<PosScreen> self, QString lineId, Product product, CommissionGroup group);
    static QCoro::Task<std::optional<CommissionRules::Offer>> askCommissionEmployee(
        QPointer<PosScreen> self, Product product, bool mandatory);
    void storeCommission(const QString &lineId, const Product &product, const CommissionGroup &group, qint64 employeeId,
        const QString &employeeName);
    QPointer<ExtrasSelectionDialog> m_extrasDialog;
    QPointer<QDialog> m_commissionDialog;
    QPointer<PromoPickerDialog> m_promoDialog;

    // Customers and loyalty points (pos_screen_customers.cpp).
    CrmServices crmServices() const;
    static QCoro::Task<void> runClaimPoints(QPointer<PosScreen> self);
    static QCoro::Task<QList<QVariantMap>> freeProductsOfRule(QPointer<PosScreen> self, QVariantMap rule);
    // Adds one free line; answers whether a line really reached the order.
    static QCoro::Task<bool> addFreeProduct(QPointer<PosScreen> self, QVariantMap row);
    QPointer<QObject> m_crmModal;
    QPointer<QObject> m_claimDialog;
    QPointer<QObject> m_freePicker;
};
