#pragma once

#include "features/pos/customers/crm_services.h"
#include "features/pos/pos_screen_state.h"
#include "models/product.h"
#include "services/pos/pos_lookups.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class ApiSyncService;
class AuthProvider;
class CartPane;
class OrderProvider;
class OutletInfo;
class RolePermissions;
class SyncManagerService;

// What the open order is set up with on the selling screen: its type (the
// order-type menu and the new-order dialog, the names of takeaway and
// free-table orders, the table and billing pages, the delivery service),
// its customer, its promo and the points the customer claims. Its dialogs
// and menus open over `host`, the screen it belongs to.
class OrderSetupPane : public QObject
{
    Q_OBJECT

public:
    // An entry of the order-type menu.
    struct OrderType
    {
        QString id;
        QString label;
        QString icon;
        QColor color;
    };

    struct Collaborators
    {
        // Required.
        OrderProvider *orders = nullptr;
        // The screen's state: delivery services and prices, redeem rules and
        // the customer's points.
        PosScreenState *state = nullptr;
        // Points, free products and promos.
        PosLookups lookups;
        // Free products with options go through the cart's options dialog
        // and commission step.
        CartPane *cart = nullptr;
        // Shows a full page above the screen; the table and billing pages
        // do not open without it.
        std::function<void(QWidget *page)> showPage;
        // Optional.
        OutletInfo *outlet = nullptr;
        AuthProvider *auth = nullptr;
        // Who may apply a promo; without it only the owner (or a till with no
        // user signed in) may.
        RolePermissions *permissions = nullptr;
        // Customers and loyalty points use the cloud client's local customer
        // and point-rule operations.
        ApiSyncService *cloud = nullptr;
        SyncManagerService *sync = nullptr;
        CrmServices crm;
        std::function<QWidget *()> buildTablePage;
        std::function<QWidget *()> buildBillingPage;
        std::chrono::milliseconds noDeliveryNoticeDuration { 4000 };
    };

    OrderSetupPane(Collaborators collaborators, QWidget *host);

    // The order-type menu's seven entries.
    static QList<OrderType> orderTypesList();
    // The menu as this outlet offers it: "Billing" only while the billing
    // module is on.
    QList<OrderType> orderTypeMenuEntries() const;

    void showPromoMenu(QWidget *anchor);
    void showOrderTypeMenu(QWidget *anchor);
    // "promo" or "poin".
    void choosePromoMenu(const QString &value);
    // An id of the order-type list.
    void chooseOrderType(const QString &id);
    // The new-order dialog; `preselected`: the card chosen when it opens, as
    // a tap on it would.
    void openOrderTypeDialog(const std::optional<QString> &preselected = std::nullopt);

private:
    bool canApplyPromo() const;
    // The order-type menu's setup dialogs; false for the ids it leaves to others.
    bool openOrderSetup(const QString &id);
    void showTableScreen();
    void showBillingScreen();
    void showDeliveryServicePicker();
    // "Promo" of the promo menu: applies the chosen promotion or removes the
    // applied one, with a toast either way.
    void showPromoPicker();

    // Customers and loyalty points (order_setup_pane_customers.cpp).
    CrmServices crmServices() const;
    // The customer dialog for the open order; returns at once.
    void showCrmModal();
    // Today's redeem rules and the customer's balance into the screen's state.
    QCoro::Task<void> loadPosPointData(std::optional<QString> customerId);
    static QCoro::Task<void> runClaimPoints(QPointer<OrderSetupPane> self);
    // The chosen free products of the rule, none when it gives none.
    static QCoro::Task<QList<Product>> freeProductsOfRule(QPointer<OrderSetupPane> self, RedeemRuleRecord rule);
    // Adds one free line; answers whether a line really reached the order.
    static QCoro::Task<bool> addFreeProduct(QPointer<OrderSetupPane> self, Product product);

    Collaborators m_with;
    QWidget *m_host = nullptr;
    QPointer<QObject> m_crmModal;
    QPointer<QObject> m_claimDialog;
};
