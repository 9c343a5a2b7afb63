/*
 * Fills the Collaborators struct of the held-orders page and moves it into a new
 * SavedOrdersScreen. Navigation and the building of the payment page go in as lambdas, so the
 * screen asks for them through callbacks. These hold a reference to the app, which must outlive
 * the page.
 */
#include "app/saved_orders_route.h"

#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/payment_route.h"
#include "app/qiv_app.h"
#include "features/pos/payment_screen.h"
#include "features/pos/screens/saved_orders_screen.h"
#include "ui/widgets/qiv_header.h"
#include "ui/widgets/url_launcher.h"

SavedOrdersScreen *SavedOrdersRoute::build(QivApp &app)
{
    AppContext &context = app.context();
    SavedOrdersScreen::Collaborators with;
    with.orders = &app.orders();
    // Created here and owned through the shared pointer, unlike the services around it, which are
    // borrowed from the app and its context.
    with.loader = std::make_shared<SavedOrdersLoader>(context.database());
    with.customerContact = CustomerContacts::stored(&context.saleCustomers());
    with.sync = &context.sync();
    with.printers = &context.printers();
    with.outlet = &context.outlet();
    with.auth = &app.auth();
    with.connectivity = &context.connectivity();
    with.voidLog = &context.voidLog();
    with.voids = &context.heldOrderVoid();
    with.cloud = &context.cloud();
    with.makeHeader
        = [&app](QWidget *leading) -> QWidget * { return new QivHeader(AppRoutes::header(app), leading, {}); };
    with.close = [&app] { app.navigator().pop(); };
    with.pushPage = [&app](QWidget *page) { app.navigator().push(page); };
    // PaymentRoute::build() takes the order by value, so the payment page starts from its own
    // copy.
    with.buildPaymentPage = [&app](const Order &order) -> QWidget * { return PaymentRoute::build(app, order); };
    with.receipts = DigitalReceipt::Settings::read(context.preferences());
    with.canOpenUrl = [](const QUrl &url) { return UrlLauncher::hasHandler(url); };
    with.openUrl = [](const QUrl &url) { return UrlLauncher::open(url); };
    return new SavedOrdersScreen(std::move(with));
}
