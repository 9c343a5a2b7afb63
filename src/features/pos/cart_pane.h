#pragma once

#include "features/pos/pos_screen_state.h"
#include "models/commission_group.h"
#include "models/modifier_group.h"
#include "models/order.h"
#include "models/product.h"
#include "services/pos/commission_rules.h"
#include "services/pos/pos_lookups.h"
#include "ui/widgets/void_auth_dialog.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ApiSyncService;
class AuthProvider;
class ConnectivityWatcher;
class ErrorLogService;
class OrderProvider;
class OrderVoids;
class OutletInfo;
class VoidLogStore;

// The cart of the selling screen: the steppers and swipes of its lines, the
// voids of sent lines and of a recalled order, the line edit, the options
// dialog "Detail Produk" and the commission employee of a new line. Its
// dialogs open over `host`, the screen it belongs to, which draws the lines.
class CartPane : public QObject
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // Required.
        OrderProvider *orders = nullptr;
        // The screen's state: the servings last counted for options.
        PosScreenState *state = nullptr;
        // Commission groups, option groups and their recipe stock.
        PosLookups lookups;
        // Optional: without `voids` and `voidLog` sent lines and recalled
        // orders stay as they are; errors only in the debug log without
        // `errorLog`.
        OutletInfo *outlet = nullptr;
        ConnectivityWatcher *connectivity = nullptr;
        AuthProvider *auth = nullptr;
        ErrorLogService *errorLog = nullptr;
        ApiSyncService *cloud = nullptr;
        OrderVoids *voids = nullptr;
        VoidLogStore *voidLog = nullptr;
        // The product's per-product commission group for the edit dialog;
        // the lookups' when empty.
        std::function<QCoro::Task<std::optional<CommissionGroup>>(QString productId)> findCommissionGroup;
        // Seam: the shared PIN pad when empty.
        VoidAuthDialog::PinPrompt askPin;
    };

    CartPane(Collaborators collaborators, QWidget *host);

    // --- a line's steppers, swipe and tap ---------------------------------------------
    void increaseLine(const OrderItem &item);
    // Minus: one less on a new line; a sent line needs an authorised void.
    void decreaseLine(const OrderItem &item);
    void swipeRemoveLine(const OrderItem &item);
    // Options open the options dialog, anything else the line edit.
    void onLineTapped(const OrderItem &item);
    // The cart's clear button: a never-held order goes at once, a recalled
    // one needs an authorised void.
    void clearCurrentOrder();
    void showEditCartItemDialog(const OrderItem &line, bool sentLine);

    // --- options and commission of a line (cart_pane_options.cpp) ------------------------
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

Q_SIGNALS:
    // The whole order went: the screen goes back to the catalogue.
    void orderCleared();
    // A line the engine kept (a refused removal, a void not done) is drawn
    // again where a swipe moved it.
    void linesNeedRedraw();

private:
    void handleQtyDecrease(const OrderItem &item);
    void showToast(const QString &message, const QColor &color);

    // Voids (cart_pane_voids.cpp).
    VoidAuthDialog::Collaborators voidAuthCollaborators() const;
    QPointer<VoidAuthDialog> showVoidAuthDialog(const QString &title, const QString &detail,
        VoidAuthDialog::CompletionStep completion, QList<CloudVoidsApi::Item> requestItems, const QString &orderId,
        bool approvalIsFullOrder = false);
    // True only after a void done on the spot; the caller then removes or
    // lowers the line (or, `replaced`, puts the line with its new options in
    // its place).
    QCoro::Task<bool> showItemVoidDialog(OrderItem line, Order order, bool replaced = false);
    void voidSentLine(const OrderItem &item, const QString &title, const QString &detail);
    static QCoro::Task<bool> runWholeOrderVoid(QPointer<CartPane> self, Order order, VoidAuthorisation authorisation);
    static QCoro::Task<bool> runItemVoidSteps(
        QPointer<CartPane> self, Order order, OrderItem line, VoidAuthorisation authorisation, bool replaced);
    static QCoro::Task<void> runSwipeVoid(QPointer<CartPane> self, OrderItem line);

    // Line edit (cart_pane.cpp), options and commission (cart_pane_options.cpp).
    static QCoro::Task<void> runEditSave(QPointer<CartPane> self, OrderItem line, double quantity, QString notes,
        std::optional<CommissionGroup> group, std::optional<qint64> employeeId, QString employeeName, bool voidFirst);
    // Option id to servings its recipe still allows; no entry for options
    // without a recipe stock.
    Result<QHash<QString, int>> computeExtraStockInfo(const Product &product);
    static QCoro::Task<void> runExtrasDialog(QPointer<CartPane> self, Product product,
        std::optional<OrderItem> existingItem, QString prefillNotes, bool priceIsFinal);
    static QCoro::Task<void> runCommissionPicker(
        QPointer<CartPane> self, Product product, std::optional<Order> orderBeforeAdd);
    static QCoro::Task<void> runCommissionPickerForItem(
        QPointer<CartPane> self, QString lineId, Product product, CommissionGroup group);
    static QCoro::Task<std::optional<CommissionRules::Offer>> askCommissionEmployee(
        QPointer<CartPane> self, Product product, bool mandatory);
    void storeCommission(const QString &lineId, const Product &product, const CommissionGroup &group, qint64 employeeId,
        const QString &employeeName);

    Collaborators m_with;
    QWidget *m_host = nullptr;
};
