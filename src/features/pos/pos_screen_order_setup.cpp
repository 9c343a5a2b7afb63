// The selling screen's order setup: the new-order dialog, the names of
// takeaway and free-table orders, the table and billing pages and the
// delivery service picker.

#include "features/pos/pos_screen.h"

#include "features/pos/widgets/delivery_service_picker.h"
#include "features/pos/widgets/order_name_dialog.h"
#include "features/pos/widgets/order_type_dialog.h"
#include "orders/order_provider.h"
#include "printing/outlet_info.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QTimer>

namespace {

// Turns a chosen order type into an order, or into the page or dialog that leads to one.
// openOrderSetup maps an id to its step: a name dialog, the general new-order dialog, the table or
// billing page, or the delivery picker. The name and delivery callbacks create the order through
// the provider's plain pointer, so the provider must outlive those dialogs. A picked delivery
// service has its price overrides set before its order is created. Pages come from builders given
// to the screen, which may be absent.
void posOpenOrderNameDialog(QWidget *context, OrderProvider *orders, OrderNameDialog::Kind kind, QString orderType)
{
    auto *dialog = new OrderNameDialog(context, kind, [orders, orderType](const std::optional<QString> &name) {
        orders->createOrder(orderType, std::nullopt, name);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

} // namespace

// The ids are the keys openOrderSetup compares, so the two must change together. The labels and
// icons go through fromUtf8 because the emoji lie outside Latin-1.
QList<QVariantMap> PosScreen::orderTypesList()
{
    const auto entry = [](const char *id, const char *label, const char *icon, const QColor &color) {
        return QVariantMap { { QStringLiteral("id"), QString::fromLatin1(id) },
            { QStringLiteral("label"), QString::fromUtf8(label) }, { QStringLiteral("icon"), QString::fromUtf8(icon) },
            { QStringLiteral("color"), color } };
    };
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

QList<QVariantMap> PosScreen::orderTypeMenuEntries() const
{
    QList<QVariantMap> entries = orderTypesList();
    // Billing is offered only when outlet data is present and its billing module is switched on.
    if (m_with.outlet && m_with.outlet->enableBillingModule) {
        entries.append({ { QStringLiteral("id"), QStringLiteral("billing") },
            { QStringLiteral("label"), QStringLiteral("Billing") },
            { QStringLiteral("icon"), QStringLiteral("⏱️") },
            { QStringLiteral("color"), QivTheme::violetSoft() } });
    }
    return entries;
}

// Returns true when the id has a step of its own. The ids lainnya and member and unknown ones give
// false and open nothing here, which leaves them to the caller.
bool PosScreen::openOrderSetup(const QString &id)
{
    if (id == QLatin1String("online"))
        showDeliveryServicePicker();
    else if (id == QLatin1String("dine_in"))
        showTableScreen();
    else if (id == QLatin1String("free_table"))
        showFreeTableNameDialog();
    else if (id == QLatin1String("takeaway"))
        showTakeawayNameDialog();
    else if (id == QLatin1String("reservation"))
        openOrderTypeDialog(id); // its name, then "Mulai Order", as in the new-order dialog
    else if (id == QLatin1String("billing"))
        showBillingScreen();
    else
        return false;
    return true;
}

void PosScreen::openOrderTypeDialog(const std::optional<QString> &preselected)
{
    OrderTypeDialog::Collaborators with;
    with.orders = m_with.orders;
    with.auth = m_with.auth;
    const QPointer<PosScreen> self(this);
    auto *dialog = new OrderTypeDialog(this, with, [self](const QString &type, const std::optional<QString> &) {
        if (type != QLatin1String("online") && type != QLatin1String("billing"))
            return;
        // After the frame: the dialog is still on its way out.
        QTimer::singleShot(0, self, [self, type] {
            if (!self || self->m_disposed)
                return;
            if (type == QLatin1String("online"))
                self->showDeliveryServicePicker();
            else
                self->showBillingScreen();
        });
    });
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // Selected before opening, so the dialog appears with the type already chosen.
    if (preselected)
        dialog->selectType(*preselected);
    dialog->open();
}

void PosScreen::showTakeawayNameDialog()
{
    posOpenOrderNameDialog(this, m_with.orders, OrderNameDialog::Kind::Takeaway, QStringLiteral("takeaway"));
}

void PosScreen::showFreeTableNameDialog()
{
    posOpenOrderNameDialog(this, m_with.orders, OrderNameDialog::Kind::FreeTable, QStringLiteral("free_table"));
}

// The page passes to pushPage when that is set. Otherwise it becomes a child that covers the
// window and deletes itself on closing. A null page is ignored.
void PosScreen::pushPageWithoutWaiting(QWidget *page)
{
    if (!page)
        return;
    if (m_with.pushPage) {
        m_with.pushPage(page);
        return;
    }
    QWidget *window = this->window();
    // Changing the parent hides a widget, so show has to come after it; the geometry is then in
    // the window's own coordinates, starting at 0, 0.
    page->setParent(window);
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setGeometry(window->rect());
    page->show();
    page->raise();
}

void PosScreen::showTableScreen()
{
    if (!m_with.buildTablePage) {
        QIV_WARN("PosScreen") << "Table page not available";
        return;
    }
    pushPageWithoutWaiting(m_with.buildTablePage());
}

void PosScreen::showBillingScreen()
{
    if (!m_with.buildBillingPage) {
        QIV_WARN("PosScreen") << "Billing page not available";
        return;
    }
    pushPageWithoutWaiting(m_with.buildBillingPage());
}

void PosScreen::showDeliveryServicePicker()
{
    OrderProvider *orders = m_with.orders;
    // Without services an online order is still created, with no name and no price overrides set
    // here.
    if (m_state.deliveryServices.isEmpty()) {
        QivSnackBar::show(this, QStringLiteral("Belum ada layanan ojek online. Tambahkan di dashboard."),
            QivDialogType::info, int(m_with.noDeliveryNoticeDuration.count()));
        orders->createOrder(QStringLiteral("online"));
        return;
    }
    const QPointer<PosScreen> self(this);
    auto *picker = new DeliveryServicePicker(this, m_state.deliveryServices,
        [self, orders](const DeliveryServiceRecord &service, const QString &ordererText) {
            const qint64 serviceId = service.id;
            // Stays empty when the screen is gone; the order is then created without special
            // prices.
            QHash<QString, double> prices;
            if (self)
                prices = self->m_state.deliveryPricesByService.pricesFor(serviceId);
            // An empty table is passed as nullopt, so choosing a service without prices of its own
            // sets no overrides.
            orders->setDeliveryPriceOverrides(
                prices.isEmpty() ? std::nullopt : std::optional<QHash<QString, double>>(prices));
            // A service named Kurir with the text " A12 " gives "Kurir - A12"; blank text leaves
            // Kurir alone.
            QString name = service.name;
            const QString orderer = ordererText.trimmed();
            if (!orderer.isEmpty())
                name += QStringLiteral(" - ") + orderer;
            orders->createOrder(QStringLiteral("online"), std::nullopt, name);
        });
    connect(picker, &QDialog::finished, picker, &QObject::deleteLater);
    picker->open();
}
