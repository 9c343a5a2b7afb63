// The open order's type, its setup dialogs and pages, and its promo.

#include "features/pos/order_setup_pane.h"

#include "features/pos/widgets/delivery_service_picker.h"
#include "features/pos/widgets/order_name_dialog.h"
#include "features/pos/widgets/order_type_dialog.h"
#include "features/pos/widgets/pos_icons.h"
#include "features/pos/widgets/promo_picker_dialog.h"
#include "features/pos/widgets/toast_widget.h"
#include "orders/order_provider.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "ui/widgets/qiv_menu.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

namespace {

const QColor kPromoApplied = QivTheme::emerald();
const QColor kPromoRemoved = QivTheme::amber();

// Returns at once; the order is created later, when the dialog calls back with the name. The
// callback holds the plain provider pointer, so the provider must outlive the dialog.
void setupOpenOrderNameDialog(QWidget *context, OrderProvider *orders, OrderNameDialog::Kind kind, QString orderType)
{
    auto *dialog = new OrderNameDialog(context, kind, [orders, orderType](const std::optional<QString> &name) {
        orders->createOrder(orderType, std::nullopt, name);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

} // namespace

// The host is also the QObject parent, so the pane is deleted along with the screen its dialogs
// open over.
OrderSetupPane::OrderSetupPane(Collaborators collaborators, QWidget *host)
    : QObject(host), m_with(std::move(collaborators)), m_host(host)
{
    setObjectName(QStringLiteral("orderSetupPane"));
}

// --- the menus of the cart's header ------------------------------------------------------

bool OrderSetupPane::canApplyPromo() const
{
    // Decided in three steps: with nobody signed in it is allowed, the owner is allowed without a
    // lookup, and another role needs a permissions object that grants PosCanDiscount. A missing
    // permissions object therefore refuses.
    if (!m_with.auth || !m_with.auth->currentUser())
        return true;
    const User &user = *m_with.auth->currentUser();
    if (user.role == UserRoles::Owner)
        return true;
    return m_with.permissions && m_with.permissions->can(user.role, QString(Permissions::PosCanDiscount));
}

// Builds a new menu for each call, so the tag icon and the enabled rows match the order and the
// user at that moment.
void OrderSetupPane::showPromoMenu(QWidget *anchor)
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    auto *menu = new QivMenu(m_host);
    menu->setObjectName(QStringLiteral("promoMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool applied = order && order->promoId.has_value();
    QAction *promo = menu->addRow(
        PosIcons::pixmap(applied ? PosIcons::Shape::TagFilled : PosIcons::Shape::Tag, QivTheme::success(), 20),
        QStringLiteral("Promo"));
    promo->setEnabled(canApplyPromo());
    QAction *points
        = menu->addRow(PosIcons::pixmap(PosIcons::Shape::Star, QivTheme::amber(), 20), QStringLiteral("Poin"));
    points->setEnabled(order && order->orderType == QLatin1String("member"));
    connect(promo, &QAction::triggered, this, [this] { choosePromoMenu(QStringLiteral("promo")); });
    connect(points, &QAction::triggered, this, [this] { choosePromoMenu(QStringLiteral("poin")); });
    // The point is the anchor's lower left corner in screen coordinates, so the menu drops down
    // right below the button.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void OrderSetupPane::showOrderTypeMenu(QWidget *anchor)
{
    auto *menu = new QivMenu(m_host);
    menu->setObjectName(QStringLiteral("orderTypeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const OrderType &type : orderTypeMenuEntries()) {
        // Copied for the lambda: `type` refers into a temporary list that is gone by the time a
        // row is tapped.
        const QString typeId = type.id;
        QAction *entry
            = menu->addRow(PosIcons::orderTypeMark(typeId, type.color, m_host->devicePixelRatioF()), type.label);
        entry->setData(typeId);
        connect(entry, &QAction::triggered, this, [this, typeId] { chooseOrderType(typeId); });
    }
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Repeats the conditions behind the menu's enabled rows, because the method is public and the
// order or user may have changed while the menu was open. A value other than "promo" or "poin"
// does nothing.
void OrderSetupPane::choosePromoMenu(const QString &value)
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    if (!order)
        return;
    if (value == QLatin1String("promo") && !canApplyPromo())
        return;
    if (value == QLatin1String("poin") && order->orderType != QLatin1String("member"))
        return;
    if (value == QLatin1String("promo")) {
        showPromoPicker();
        return;
    }
    // Starts the claim without waiting for it. The coroutine receives the pane as a QPointer and
    // so notices if the pane goes away between its steps.
    if (value == QLatin1String("poin"))
        runClaimPoints(this);
}

// Needs an open order, otherwise the tap is ignored. The automatic type creates its order at once,
// "member" goes through the customer dialog, and the remaining ids go to openOrderSetup(), whose
// answer is dropped, so an id it does not know has no effect.
void OrderSetupPane::chooseOrderType(const QString &id)
{
    if (!m_with.orders->currentOrder())
        return;
    if (id == QLatin1String(PosScreenState::kAutoOrderType)) {
        m_with.orders->createOrder(id);
        return;
    }
    if (id == QLatin1String("member")) {
        showCrmModal();
        return;
    }
    openOrderSetup(id);
}

// --- order types -------------------------------------------------------------------------

QList<OrderSetupPane::OrderType> OrderSetupPane::orderTypesList()
{
    // The icons are emoji and need fromUtf8(); read as Latin-1, each would turn into several wrong
    // characters. The ids are plain ASCII.
    const auto entry = [](const char *id, const char *label, const char *icon, const QColor &color) {
        return OrderType { QString::fromLatin1(id), QString::fromUtf8(label), QString::fromUtf8(icon), color };
    };
    // The menu shows the entries in this order, and the ids are the strings that chooseOrderType()
    // and openOrderSetup() compare, so a renamed id must change there too.
    return {
        entry("lainnya", "Lainnya", "📋", QivTheme::textSecondary()),
        entry("free_table", "Free Table", "🍽️", QivTheme::violetSoft()),
        entry("member", "Pelanggan", "👤", QivTheme::primary()),
        entry("dine_in", "Meja", "🍽️", QivTheme::blue()),
        entry("takeaway", "Bungkus", "🥡", QivTheme::amber()),
        entry("online", "Ojek Online", "🛵", QivTheme::emerald()),
        entry("reservation", "Reservasi", "📅", QivTheme::violetSoft()),
    };
}

QList<OrderSetupPane::OrderType> OrderSetupPane::orderTypeMenuEntries() const
{
    QList<OrderType> entries = orderTypesList();
    // Read on each call, so switching the module shows the next time the menu opens. Billing comes
    // last, as the eighth entry; without outlet information it is left out.
    if (m_with.outlet && m_with.outlet->enableBillingModule) {
        entries.append(OrderType {
            QStringLiteral("billing"), QStringLiteral("Billing"), QStringLiteral("⏱️"), QivTheme::violetSoft() });
    }
    return entries;
}

// True means that the id has a branch here, not that an order exists: the name dialogs return
// before the cashier answers, and the table or billing page may be unavailable.
bool OrderSetupPane::openOrderSetup(const QString &id)
{
    OrderProvider *orders = m_with.orders;
    if (id == QLatin1String("online"))
        showDeliveryServicePicker();
    else if (id == QLatin1String("dine_in"))
        showTableScreen();
    else if (id == QLatin1String("free_table"))
        setupOpenOrderNameDialog(m_host, orders, OrderNameDialog::Kind::FreeTable, QStringLiteral("free_table"));
    else if (id == QLatin1String("takeaway"))
        setupOpenOrderNameDialog(m_host, orders, OrderNameDialog::Kind::Takeaway, QStringLiteral("takeaway"));
    else if (id == QLatin1String("reservation"))
        openOrderTypeDialog(id); // its name, then "Mulai Order", as in the new-order dialog
    else if (id == QLatin1String("billing"))
        showBillingScreen();
    else
        return false;
    return true;
}

void OrderSetupPane::openOrderTypeDialog(const std::optional<QString> &preselected)
{
    OrderTypeDialog::Collaborators with;
    with.orders = m_with.orders;
    with.auth = m_with.auth;
    const QPointer<OrderSetupPane> self(this);
    auto *dialog = new OrderTypeDialog(m_host, with, [self](const QString &type, const std::optional<QString> &) {
        // Only these two types need a further step from the pane; for the others the callback has
        // nothing to do.
        if (type != QLatin1String("online") && type != QLatin1String("billing"))
            return;
        // After the frame: the dialog is still on its way out.
        QTimer::singleShot(0, self, [self, type] {
            // The pane may have been deleted between the choice and this later turn of the event
            // loop.
            if (!self)
                return;
            if (type == QLatin1String("online"))
                self->showDeliveryServicePicker();
            else
                self->showBillingScreen();
        });
    });
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // Chosen before open(), so the dialog already shows the card as selected when it appears.
    if (preselected)
        dialog->selectType(*preselected);
    dialog->open();
}

void OrderSetupPane::showTableScreen()
{
    // The page builder is optional and checked here, but showPage is called unchecked, so whoever
    // supplies a builder must supply showPage as well. The billing page follows the same rule.
    if (!m_with.buildTablePage) {
        QIV_WARN("PosScreen") << "Table page not available";
        return;
    }
    m_with.showPage(m_with.buildTablePage());
}

void OrderSetupPane::showBillingScreen()
{
    if (!m_with.buildBillingPage) {
        QIV_WARN("PosScreen") << "Billing page not available";
        return;
    }
    m_with.showPage(m_with.buildBillingPage());
}

void OrderSetupPane::showDeliveryServicePicker()
{
    OrderProvider *orders = m_with.orders;
    // With no service to pick, the cashier gets a notice and an online order without a name, so
    // the sale can go on.
    if (m_with.state->deliveryServices.isEmpty()) {
        QivSnackBar::show(m_host, QStringLiteral("Belum ada layanan ojek online. Tambahkan di dashboard."),
            QivDialogType::info, int(m_with.noDeliveryNoticeDuration.count()));
        orders->createOrder(QStringLiteral("online"));
        return;
    }
    const QPointer<OrderSetupPane> self(this);
    auto *picker = new DeliveryServicePicker(m_host, m_with.state->deliveryServices,
        [self, orders](const DeliveryServiceRecord &service, const QString &ordererText) {
            const qint64 serviceId = service.id;
            QHash<QString, double> prices;
            // Looked up when the cashier confirms, not when the picker opens, so prices loaded in
            // between count. Without the pane the map stays empty.
            if (self)
                prices = self->m_with.state->deliveryPricesByService.pricesFor(serviceId);
            // An empty map is passed on as "no overrides". This comes before createOrder(), so the
            // service's prices are in place when the order is made.
            orders->setDeliveryPriceOverrides(
                prices.isEmpty() ? std::nullopt : std::optional<QHash<QString, double>>(prices));
            QString name = service.name;
            const QString orderer = ordererText.trimmed();
            // Service "Kurir A" with orderer " B12 " gives "Kurir A - B12"; a blank orderer leaves
            // just "Kurir A".
            if (!orderer.isEmpty())
                name += QStringLiteral(" - ") + orderer;
            orders->createOrder(QStringLiteral("online"), std::nullopt, name);
        });
    connect(picker, &QDialog::finished, picker, &QObject::deleteLater);
    picker->open();
}

// --- promo ---------------------------------------------------------------------------------

void OrderSetupPane::showPromoPicker()
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    if (!order || !canApplyPromo())
        return;
    // The callbacks run after this method has returned. They hold the host weakly, so a promo
    // change is still carried out when the screen is gone and only the toast is skipped.
    QPointer<QWidget> host(m_host);
    OrderProvider *orders = m_with.orders;
    // Stays an empty function while the order has no promo, so the dialog is given a removal
    // action only when there is something to remove.
    std::function<void()> onRemove;
    if (order->promoId) {
        onRemove = [host, orders] {
            orders->removePromo();
            if (host)
                ToastWidget::show(host, QStringLiteral("Promo dihapus"), kPromoRemoved);
        };
    }
    auto *dialog = new PromoPickerDialog(
        m_host, m_with.lookups.promos, *order,
        [host, orders](const QString &id, const QString &name, const QString &type, double value) {
            orders->applyPromo(id, name, type, value);
            if (host)
                ToastWidget::show(host, QStringLiteral("Promo \"%1\" diterapkan!").arg(name), kPromoApplied);
        },
        onRemove);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
