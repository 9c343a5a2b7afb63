/*
 * Fills a PaymentScreen::Collaborators struct from the app root and hands it, with the order, to a
 * new payment page. Some settings are fetched once while the page is built; others sit behind
 * lambdas and are looked up when the page calls them. The lambdas that capture hold raw pointers
 * or a reference to the app, so the app and its services must outlive the page. The page also
 * leaves through callbacks: close pops it, finish completes the order and returns to the first
 * page, replaceWith swaps in another payment page.
 */
#include "app/payment_route.h"

#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/qiv_app.h"
#include "cloud/api_sync_service.h"
#include "features/pos/payment_screen.h"
#include "orders/order_provider.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "store/customers/customer_store.h"
#include "store/staff/commission_group_store.h"
#include "ui/widgets/qiv_header.h"
#include "ui/widgets/supervisor_auth_dialog.h"
#include "ui/widgets/url_launcher.h"

PaymentScreen *PaymentRoute::build(QivApp &app, Order order)
{
    AppContext &context = app.context();
    LocalDatabase *database = &context.database();
    OrderProvider *orders = &app.orders();
    AuthProvider *auth = &app.auth();

    PaymentScreen::Collaborators with;
    with.roundingCash = orders->roundingCash();
    with.roundingNoncash = orders->roundingNoncash();
    with.lookups.paymentMethods = PaymentLookups::storedPaymentMethods(&context.paymentMethods());
    with.lookups.feePercent = [orders](QString methodId) -> QCoro::Task<double> {
        // The captured pointer lives in the lambda object, not in the coroutine frame, so it is
        // used before the suspension and not after it. The id comes by value because the frame
        // keeps its own copy of parameters.
        const QVariantMap config = co_await orders->getPaymentMethodConfig(methodId);
        // A config without this key, or with text that is no number, converts to 0, which means no
        // fee.
        co_return config.value(QStringLiteral("mdrFeePercentage")).toDouble();
    };
    with.lookups.customerPoints = [customers = &context.customers()](QString customerId) -> QCoro::Task<Result<int>> {
        co_return customers->points(customerId);
    };
    ApiSyncService *cloud = &context.cloud();
    with.lookups.redeemRules = PaymentLookups::cloudRedeemRules(cloud);
    with.lookups.earnPoints = PaymentLookups::cloudEarnPoints(cloud);
    with.lookups.transactionCommissionGroup
        = [groups = &context.commissionGroups()]() -> QCoro::Task<Result<std::optional<CommissionGroup>>> {
        co_return groups->findTransactionCommissionGroup();
    };
    with.employees = [auth] { return auth->users(); };
    with.verifyPin = [auth](QString userId, QString pin) { return auth->verifyPinForUser(userId, pin); };
    with.makeHeader
        = [&app](QWidget *leading) -> QWidget * { return new QivHeader(AppRoutes::header(app), leading, {}); };
    with.close = [&app] { app.navigator().pop(); };

    with.completion = &context.saleCompletion();
    with.orders = orders;
    with.splitProducts = &context.splitProducts();
    with.session = [auth] {
        PaymentScreen::Collaborators::Session session;
        // With nobody signed in the name keeps its default, while the shift start and opening cash
        // are still filled in.
        if (const std::optional<User> &user = auth->currentUser())
            session.userName = user->name;
        session.shiftStart = auth->shiftStartTime();
        session.initialCash = auth->initialCash();
        return session;
    };
    with.askSupervisor = [auth](QWidget *context, QString title, QString subtitle) {
        return SupervisorAuthDialog::ask(context, *auth, title, subtitle);
    };
    with.printers = &context.printers();
    OutletInfo *outlet = &context.outlet();
    // Read through the pointer at each call, so a limit changed while the page is open takes
    // effect.
    with.minCashBalance = [outlet] { return outlet->minCashBalance; };
    with.customerContact = CustomerContacts::stored(&context.saleCustomers());
    with.drawerCash = DrawerCashCheck::over(database);
    with.receipts = DigitalReceipt::Settings::read(context.preferences());
    with.canOpenUrl = [](const QUrl &url) { return UrlLauncher::hasHandler(url); };
    with.openUrl = [](const QUrl &url) { return UrlLauncher::open(url); };
    with.finish = [&app, orders](QString orderId) {
        orders->completeOrder(orderId);
        // Comes last because it may remove the page that owns this callback; nothing captured is
        // read afterwards.
        app.navigator().popToFirst();
    };
    // The replacement goes through build() again, so it has its own replaceWith and can be
    // replaced in turn.
    with.replaceWith
        = [&app](Order reduced) { app.navigator().pushReplacement(PaymentRoute::build(app, std::move(reduced))); };
    return new PaymentScreen(std::move(order), std::move(with));
}
