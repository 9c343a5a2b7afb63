#pragma once

#include "models/order.h"
#include "models/transaction.h"
#include "orders/customer_contacts.h"
#include "orders/digital_receipt.h"
#include "orders/held_order_void.h"
#include "orders/saved_orders_loader.h"
#include "ui/widgets/void_auth_dialog.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AuthProvider;
class ConnectivityWatcher;
class ApiSyncService;
class MultiPrinterManager;
class OrderProvider;
class OutletInfo;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SavedOrderDetail;
class SavedOrderSheet;
class SyncManagerService;
class VoidLogStore;

// The held orders of the outlet: the unpaid sales of a date range (this
// till's and those the live-order mirror brings from other tills) as cards,
// searchable by number, customer or table, with the chosen order's nota and
// its actions beside the list above 700 pixels, in a bottom sheet below.
// It reads the stores and leaves every change to the order engine and the
// held-order steps; it reloads on opening, on every sync event and after a
// void request.
class SavedOrdersScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWideAbove = 700;

    using DateRange = std::pair<QDate, QDate>;

    struct Collaborators
    {
        // Required.
        OrderProvider *orders = nullptr;
        // Reads the list; the page's own, as it keeps what its last read built.
        std::shared_ptr<SavedOrdersLoader> loader;
        SyncManagerService *sync = nullptr;
        MultiPrinterManager *printers = nullptr;
        OutletInfo *outlet = nullptr;
        HeldOrderVoid *voids = nullptr;
        // Where the void dialog sends a void request.
        ApiSyncService *cloud = nullptr;
        // The customer's phone a digital receipt starts with; empty without it.
        CustomerContacts::Lookup customerContact;
        // Optional: without a user nobody counts as a waiter and the acting
        // employee is "Kasir".
        AuthProvider *auth = nullptr;
        ConnectivityWatcher *connectivity = nullptr;
        // The void dialog's log of on-the-spot voids and PIN pad (the shared
        // pad when empty).
        VoidLogStore *voidLog = nullptr;
        VoidAuthDialog::PinPrompt askPin;
        // The page header around the back control; a plain bar without it.
        std::function<QWidget *(QWidget *leading)> makeHeader;
        // Closes this page (its back control, "+ Order").
        std::function<void()> close;
        // A page on top of this one (payment); without it nothing opens.
        std::function<void(QWidget *page)> pushPage;
        std::function<QWidget *(const Order &order)> buildPaymentPage;
        DigitalReceipt::Settings receipts;
        std::function<bool(const QUrl &)> canOpenUrl;
        std::function<bool(const QUrl &)> openUrl;
        // The date-range dialog; the toolkit's own by default.
        std::function<std::optional<DateRange>(QWidget *context, QDate first, QDate last, DateRange current)>
            pickDateRange;
    };

    struct State
    {
        std::optional<QString> selectedOrderId;
        QDateTime startDate;
        QDateTime endDate;
        bool showAllDates = false;
        QString searchQuery;
        QList<Order> orders;
        QHash<QString, double> orderTotals;
        QHash<QString, int> orderItemCounts;
        bool isLoading = false;
        bool showFilters = false;
    };

    explicit SavedOrdersScreen(Collaborators collaborators, QWidget *parent = nullptr);
    ~SavedOrdersScreen() override;

    const State &state() const { return m_state; }
    bool isWideLayout() const { return width() > kWideAbove; }
    // The orders the search lets through, in list order.
    QList<Order> listedOrders() const;
    std::optional<Order> chosenOrder() const;
    SavedOrderDetail *detail() const;
    SavedOrderSheet *sheet() const;
    QString dateChipText() const;
    int reloadCount() const { return m_reloads; }

    // Loads the held orders again; dropped while a load runs. A failure
    // keeps the list as it was.
    void reloadOrders();
    void setSearchQuery(const QString &query);
    void setShowFilters(bool show);
    void showAllDates();
    void selectDateRange();
    void chooseOrder(const QString &orderId);

    // --- actions on a held order ---------------------------------------------
    void showLockedNotice(const Order &order);
    void addToOrder(const Order &order);
    void payOrder(const Order &order);
    QCoro::Task<void> printBill(Order order);
    void reprintToStations(const Order &order);
    QCoro::Task<void> sendDigitalReceipt(Order order);
    // "Void Order": owners, managers and admins authorise on the spot, or
    // the owner answers a request; shown without waiting.
    QPointer<VoidAuthDialog> showVoidDialog(const Order &order);
    // The steps behind the dialog's confirmation on an authoriser's PIN.
    QCoro::Task<bool> voidOrderNow(Order order, QString reason, QString approvedBy);
    // "Order: N • 3.0 item - Rp …".
    static QString voidDialogDetail(const Order &order);
    QString actingEmployee() const;
    bool isWaiter() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refreshView();
    void refreshFilters();
    void rebuildList();
    void rebuildDetail();
    SavedOrderDetail *buildDetail(const Order &order);
    QWidget *buildEmptyState();
    QWidget *buildDetailPlaceholder();
    void openSheet(const Order &order);
    double storedTotalOf(const Order &order) const;
    static QCoro::Task<void> runPrintBill(QPointer<SavedOrdersScreen> self, Order order);
    static QCoro::Task<void> runDigitalReceipt(QPointer<SavedOrdersScreen> self, Order order);
    static QCoro::Task<bool> runVoidNow(
        QPointer<SavedOrdersScreen> self, HeldOrderVoid *voids, Order order, QString reason, QString by);
    static QCoro::Task<void> runApprovalAccepted(
        QPointer<SavedOrdersScreen> self, HeldOrderVoid *voids, QString orderId);

    Collaborators m_with;
    State m_state;
    int m_reloads = 0;
    bool m_wide = true;

    QWidget *m_header = nullptr;
    QPushButton *m_filterToggle = nullptr;
    QWidget *m_filterRow = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_dateChip = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_listPane = nullptr;
    QScrollArea *m_listScroll = nullptr;
    QWidget *m_detailPane = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QPointer<QWidget> m_detailContent;
    QPointer<SavedOrderSheet> m_sheet;
};
