/*
 * Joins the app's pages to the services of its context: the functions here fill a page's
 * collaborators with pointers and lambdas, build the page and return it for the navigator to show.
 * When a page wants to leave, its signal or callback comes back here and becomes a push, a
 * replacement or a pop. The login pages lead, directly or through the choice of an outlet, to the
 * post-login sync, and the shell gathers the selling, report, history and settings pages in one
 * nested struct. The pages own none of the services they are lent, so the app and its context must
 * outlive them.
 */
#include "app/app_routes.h"
#include "features/transactions/sale_detail_actions.h"
#include "orders/digital_receipt.h"
#include "orders/refund_processing.h"
#include "store/sales/refund_store.h"
#include "ui/widgets/url_launcher.h"

#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/orientation_lock.h"
#include "app/payment_route.h"
#include "app/qiv_app.h"
#include "app/saved_orders_route.h"
#include "billing/billing_server_service.h"
#include "cloud/api_sync_service.h"
#include "config/app_paths.h"
#include "config/device_id_service.h"
#include "features/auth/login_screen.h"
#include "features/auth/outlet_selection_screen.h"
#include "features/auth/owner_login_screen.h"
#include "features/auth/post_login_sync_screen.h"
#include "features/auth/splash_screen.h"
#include "features/billing/billing_unit_grid_screen.h"
#include "features/billing/occupied_unit_sheet.h"
#include "features/billing/start_session_sheet.h"
#include "features/employee/employee_screen.h"
#include "features/pos/payment_screen.h"
#include "features/pos/screens/saved_orders_screen.h"
#include "features/products/category_screen.h"
#include "features/products/extra_screen.h"
#include "features/products/inventory_screen.h"
#include "features/products/product_form_dialog.h"
#include "features/products/product_screen.h"
#include "features/products/raw_material_screen.h"
#include "features/promos/promo_screen.h"
#include "features/reports/report_list_screen.h"
#include "features/reports/report_summary_screen.h"
#include "features/settings/p2p_sync_settings_screen.h"
#include "features/settings/print_queue_page.h"
#include "features/settings/qr_pairing_generate_screen.h"
#include "features/shell/main_shell.h"
#include "features/tables/table_screen.h"
#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "orders/sale_reprint.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "services/outlet_local_data.h"
#include "services/pos/pos_lookups.h"
#include "services/promos/stored_promo_records.h"
#include "services/reports/local_report_service.h"
#include "services/settings/account_logout.h"
#include "services/settings/manual_sync.h"
#include "services/settings/outlet_info_fields.h"
#include "services/settings/stored_outlet_settings.h"
#include "services/shifts/cash_drawer.h"
#include "services/staff/employee_records.h"
#include "services/void_log_store.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "store/outlet/outlet_settings_store.h"
#include "store/sales/shift_store.h"
#include "sync/sync_manager_service.h"
#include "ui/routes.h"
#include "ui/system_ui_mode.h"
#include "utils/clock.h"
#include "utils/log.h"

namespace {

// The lambda holds a reference to the customer store and looks the balance up when it is called,
// so a reprint gets the points of that moment. The context has to outlive the returned function.
SaleReprint::Balance customerPoints(AppContext &context)
{
    return [&customers = context.customers()](const QString &id) { return customers.points(id); };
}

// What the catalogue pages use, the same for the settings tabs, the selling
// screen's product form and its raw-material page.
CatalogueServices catalogueServices(QivApp &app)
{
    AppContext &context = app.context();
    CatalogueServices services;
    services.records = context.catalogueRecords();
    // Asked at each call rather than stored, so a page that stays open sees a change of the
    // signed-in user.
    services.signedInUser = [&app] { return app.auth().currentUser(); };
    SyncManagerService *sync = &context.sync();
    services.pushProduct = [sync](QString productId) { return sync->pushProductNow(std::move(productId)); };
    services.requestPush = [sync] { sync->triggerPushNow(); };
    ApiSyncService *cloud = &context.cloud();
    services.upload
        = [cloud](OrderedJson item, QString type) { return cloud->uploadSingleItem(std::move(item), std::move(type)); };
    services.documentsDir = AppPaths::documentsDir();
    return services;
}

} // namespace

QWidget *AppRoutes::splash(QivApp &app)
{
    // The auth provider goes in as a getter, so building the splash does not ask for it yet. The
    // context builds its signed-in state on first use, and that must not happen before start-up
    // has opened the database.
    auto *screen = new SplashScreen(
        [&app]() -> AuthProvider & { return app.auth(); }, app.context().preferences(), app.context().cloud());
    // A replaced splash lives until its deferred deletion, and its decision
    // timer may still fire then; only the splash on show may navigate.
    QObject::connect(screen, &SplashScreen::routeRequested, screen, [&app, screen](const QString &route) {
        if (app.navigator().currentPage() == screen)
            app.navigator().pushReplacementNamed(route);
    });
    QObject::connect(
        screen, &SplashScreen::outletSelectionRequested, screen, [&app, screen](const QList<OrderedJson> &outlets) {
            // The check also comes before outletSelection runs, so a late signal does not build a
            // page that nobody would show or delete.
            if (app.navigator().currentPage() == screen)
                app.navigator().pushReplacement(outletSelection(app, outlets));
        });
    return screen;
}

QWidget *AppRoutes::ownerLogin(QivApp &app)
{
    OwnerLoginScreen::Collaborators with;
    with.cloud = &app.context().cloud();
    // Looked up when the login page asks, not when it is built. Only the id is passed on, and an
    // empty optional means that no outlet is stored on this till.
    with.heldOutletId = [outletData = &app.context().outletData()]() -> std::optional<QString> {
        const std::optional<OutletSwitchGuard::StoredOutlet> held = outletData->storedOutlet();
        return held ? std::optional<QString>(held->id) : std::nullopt;
    };
    auto *screen = new OwnerLoginScreen(app.auth(), app.context().preferences(), std::move(with));
    // The screen is both the sender and the context object of these connections, so they end with
    // it and need no disconnecting when the page is replaced.
    QObject::connect(screen, &OwnerLoginScreen::replaceWithRouteRequested, screen,
        [&app](const QString &route) { app.navigator().pushReplacementNamed(route); });
    QObject::connect(screen, &OwnerLoginScreen::replaceWithOutletSelectionRequested, screen,
        [&app](const QList<OrderedJson> &outlets) { app.navigator().pushReplacement(outletSelection(app, outlets)); });
    QObject::connect(screen, &OwnerLoginScreen::replaceWithOutletSwitchRequested, screen,
        [&app](const QString &id, const QString &name) { toOutletSwitch(app, id, name); });
    return screen;
}

QWidget *AppRoutes::login(QivApp &app)
{
    DeviceIdService *deviceIds = &app.context().deviceIds();
    LoginScreen::Collaborators with;
    with.toPostLogin = [&app](bool isOutletSwitch) {
        // A page built by the caller carries no route name of its own. Passing it here makes
        // currentRoute and routeChanged report the sync page just as if it had been opened by
        // name.
        app.navigator().pushReplacement(postLoginSync(app, isOutletSwitch), QString::fromLatin1(Routes::PostLoginSync));
    };
    with.toOutletSelection
        = [&app](QList<OrderedJson> outlets) { app.navigator().pushReplacement(outletSelection(app, outlets)); };
    with.toOutletSwitch = [&app](QString id, QString name) { toOutletSwitch(app, id, name); };
    with.suggestedDeviceName = [deviceIds] { return deviceIds->getDefaultFriendlyName(); };
    with.deviceId = [deviceIds] { return deviceIds->getDeviceId(); };
    ApiSyncService *cloud = &app.context().cloud();
    with.registerDeviceName
        = [cloud](QString deviceId, QString name) { return cloud->registerDeviceName(deviceId, name); };
    with.cloud = cloud;
    return new LoginScreen(app.auth(), std::move(with));
}

// Takes the list as an argument, which a registered PageFactory cannot, so callers push the page
// themselves and without a route name. Whichever outlet is picked is handled as an outlet switch.
QWidget *AppRoutes::outletSelection(QivApp &app, QList<OrderedJson> outlets)
{
    auto *screen = new OutletSelectionScreen(std::move(outlets));
    QObject::connect(screen, &OutletSelectionScreen::outletChosen, screen,
        [&app](const QString &id, const QString &name) { toOutletSwitch(app, id, name); });
    return screen;
}

// Carries the chosen id and name to the sync page in switch mode. Nothing is stored at this point;
// the choice exists only in the actions of that page.
void AppRoutes::toOutletSwitch(QivApp &app, const QString &id, const QString &name)
{
    app.navigator().pushReplacement(postLoginSync(app, true, OutletSwitchGuard::StoredOutlet { id, name }),
        QString::fromLatin1(Routes::PostLoginSync));
}

QWidget *AppRoutes::postLoginSync(
    QivApp &app, bool isOutletSwitch, std::optional<OutletSwitchGuard::StoredOutlet> chosen)
{
    AppContext &context = app.context();
    // The default actions are complete by themselves; only the outlet lookup is replaced, and only
    // when the user has just picked one. After a plain login `chosen` is empty and the default
    // lookup stays.
    PostLoginSyncActions actions = PostLoginSyncActions::defaults({ app.auth(), context.sync(), context.cloud(),
        context.orders(), context.outletData(), context.preferences(), context.syncProgress() });
    // The outlet is copied into the lambda because the parameter is gone by the time the page asks
    // for it.
    if (chosen)
        actions.chosenOutlet = [outlet = *chosen] { return outlet; };
    auto *screen = new PostLoginSyncScreen(isOutletSwitch, std::move(actions));
    QObject::connect(screen, &PostLoginSyncScreen::routeRequested, screen,
        [&app](const QString &route) { app.navigator().pushReplacementNamed(route); });
    return screen;
}

namespace {

// A sale's detail, receipt and refund for the history page. Each opening gets
// its own actions with the receipt settings as they are now; they stay alive
// as long as the page, since a refund may still be finishing after its dialog
// has closed.
std::function<void(TransactionScreen &, const Transaction &)> saleDetail(QivApp &app)
{
    AppContext &context = app.context();
    // RefundProcessing gets only a raw pointer to this store. The returned lambda therefore
    // captures the store next to the refunds, although its body never uses it; dropping that
    // capture would leave the pointer dangling.
    auto store = std::make_shared<RefundStore>(context.database());
    RefundProcessing::Collaborators refundWith { store.get(), [&context] { context.sync().triggerPushNow(); } };
    refundWith.deviceId = [&context] { return context.deviceIds().getDeviceId(); };
    refundWith.cashierName = [&app] {
        const std::optional<User> &user = app.auth().currentUser();
        return user ? user->name : QString();
    };
    auto refunds = std::make_shared<RefundProcessing>(std::move(refundWith));
    // Shared state of the returned function: the page last served and the actions opened on it. It
    // sits behind a shared_ptr so that copies of the std::function work on the same list.
    struct Opened
    {
        QPointer<TransactionScreen> page;
        std::vector<std::unique_ptr<SaleDetailActions>> actions;
    };
    auto opened = std::make_shared<Opened>();
    return [&app, store, refunds, opened](TransactionScreen &screen, const Transaction &sale) {
        // Opening two sales on one page keeps two sets of actions; the first opening on another
        // page drops both before adding its own. The QPointer turns null when its page is deleted,
        // so a new page that happens to get the same address still counts as a different one.
        if (opened->page != &screen) {
            opened->actions.clear();
            opened->page = &screen;
        }
        AppContext &context = app.context();
        const QPointer<TransactionScreen> page(&screen);
        SaleDetailActions::Collaborators with;
        with.auth = &app.auth();
        with.outlet = &context.outlet();
        with.connectivity = &context.connectivity();
        with.cloud = &context.cloud();
        with.permissions = &context.permissions();
        with.refunds = refunds.get();
        with.taxName = [&context] { return context.orders().taxName(); };
        with.receipts = DigitalReceipt::Settings::read(context.preferences());
        with.canOpenUrl = [](const QUrl &url) { return UrlLauncher::hasHandler(url); };
        with.openUrl = [](const QUrl &url) { return UrlLauncher::open(url); };
        // The actions can outlive the page, as they are dropped only at the next opening on
        // another page or with the function itself, hence the guarded pointer. A coroutine lambda
        // reads its captures from the lambda object, so that object must exist for as long as the
        // coroutine runs.
        with.reprint = [page](Transaction chosen) -> QCoro::Task<void> {
            if (page)
                page->reprint(chosen);
            co_return;
        };
        // Run once a refund is stored: the history lists it, and the drawer
        // page, which its cash leaves, reads again.
        with.reload = [page, &context]() -> QCoro::Task<void> {
            // The drawer is told first and regardless of the page, because the refund is stored
            // even if the history has been closed meanwhile.
            context.cashDrawer().refundStored();
            if (page)
                co_await page->reload();
        };
        // The list owns the actions before the detail is shown, so closing the dialog does not
        // destroy them.
        opened->actions.push_back(std::make_unique<SaleDetailActions>(&screen, std::move(with)));
        opened->actions.back()->showDetail(sale);
    };
}

// The device report's day with this till's drawer: its id and the shift
// running on it, read when the day is loaded.
QCoro::Task<Result<DeviceSalesReport::Daily>> deviceReportDay(QivApp &app, QDate day)
{
    DeviceSalesReport::Till till;
    till.deviceId = co_await app.context().deviceIds().getDeviceId();
    // Read after the wait for the device id, so the start and the opening cash are taken together,
    // as they stand when the coroutine resumes and not when the day was requested.
    till.shiftStart = app.auth().shiftStartTime();
    till.openingCash = app.auth().initialCash();
    Result<DeviceSalesReport::Daily> loaded = co_await app.context().reports().deviceDaily(day, std::move(till));
    co_return loaded;
}

} // namespace

// Fills the collaborators group by group, one group for a page or a set of related pages, then
// checks them and hands them to the shell. Some of the services named here, such as the order
// engine, the voids and the shift closing, are built by the context on this first request, so the
// database must be open before the shell is built.
QWidget *AppRoutes::mainShell(QivApp &app)
{
    AppContext &context = app.context();
    MainShell::Collaborators with;
    with.auth = &app.auth();
    with.appState = &app.appState();
    with.attendance = AttendanceRecords::over(context.attendance());
    with.preferences = &context.preferences();
    with.sync = &context.sync();
    with.printers = &context.printers();
    with.connectivity = &context.connectivity();
    with.outlet = &context.outlet();
    with.replaceRoute = [&app](const QString &route) { app.navigator().pushReplacementNamed(route); };
    // A replaced page stays alive until its deferred deletion, so the shell needs this to tell
    // whether it is still the page on show.
    with.isCurrentPage = [&app](const QWidget *page) { return app.navigator().currentPage() == page; };
    // Pushed without a name: while such a page is on top, currentRoute is empty and routeChanged
    // carries an empty string.
    with.pushPage = [&app](QWidget *page) { app.navigator().push(page); };
    with.popPage = [&app] { app.navigator().pop(); };
    with.requestImmersive = [&context] { context.uiMode().requestImmersiveSticky(); };
    // Handed over as an action; building the shell does not start the server.
    with.startBillingServer = [&context] { return context.billingServer().start(); };
    with.pos.orders = &context.orders();
    with.pos.lookups = context.posLookups();
    with.pos.outlet = &context.outlet();
    with.pos.errorLog = &context.errorLog();
    with.pos.syncProgress = &context.syncProgress();
    with.pos.orderSetup.permissions = &context.permissions();
    with.pos.buildPaymentPage = [&app](const Order &order) -> QWidget * { return PaymentRoute::build(app, order); };
    with.pos.cloud = &context.cloud();
    with.pos.orderSetup.crm.records = &context.customerRecords();
    with.pos.cart.voids = &context.voids();
    with.pos.cart.voidLog = &context.voidLog();
    with.pos.orderSetup.buildTablePage = [&app]() -> QWidget * { return tablePage(app); };
    // Here `context` is the widget given to the dialog and hides the AppContext of the enclosing
    // function. That is why the lambda captures the app and collects the catalogue services from
    // it at each opening.
    with.pos.openProductForm = [&app](QWidget *context, const QVariantMap &product, std::function<void()> onSaved) {
        showProductFormDialog(context, std::move(onSaved), ProductRecord::fromRow(product), catalogueServices(app));
    };
    with.pos.buildRawMaterialList = [&app]() -> QWidget * { return new RawMaterialScreen(catalogueServices(app)); };
    with.pos.orderSetup.buildBillingPage = [&app]() -> QWidget * {
        AppContext &context = app.context();
        BillingUnitGridScreen::Collaborators billing;
        billing.sessions = &context.billingSessions();
        billing.orders = &context.orders();
        billing.cashierName = [&app] {
            const std::optional<User> &user = app.auth().currentUser();
            // With nobody signed in the billing page gets this fixed name, whereas the refunds of
            // the history page get an empty one.
            return user ? user->name : QStringLiteral("Kasir");
        };
        // pop removes whatever page is on top, so this closes the grid only while the grid is the
        // top page.
        billing.closePage = [&app] { app.navigator().pop(); };
        return new BillingUnitGridScreen(std::move(billing));
    };
    with.pos.buildSavedOrdersPage = [&app]() -> QWidget * { return SavedOrdersRoute::build(app); };
    with.settings = settings(app);
    with.closeShift.closing = &context.shiftClosing();
    with.closeShift.syncProgress = &context.syncProgress();
    with.reports.configs = &context.reportConfigs();
    // Unlike the billing page, a report does not pop the navigator by itself: the shell passes in
    // how to close it, and that function is moved on into the page.
    with.reports.buildSummary = [&context](std::function<void()> closePage) -> QWidget * {
        ReportSummaryScreen::Collaborators summary;
        summary.summary = [&context](QDate from, QDate to) { return context.reports().summary(from, to); };
        summary.closePage = std::move(closePage);
        return new ReportSummaryScreen(std::move(summary));
    };
    with.reports.buildList = [](const ReportConfig &config, std::function<void()> closePage) -> QWidget * {
        ReportListScreen::Collaborators list;
        list.closePage = std::move(closePage);
        return new ReportListScreen(config, std::move(list));
    };
    with.reports.device.loadDay = [&app](QDate day) { return deviceReportDay(app, day); };
    // The monthly report gets no till details: unlike the daily one it passes neither device id
    // nor shift start nor opening cash. The current date comes from the caller instead of being
    // read here.
    with.reports.device.loadMonth
        = [&context](QDate month, QDate today) { return context.reports().deviceMonthly(month, today); };
    // Asks the cloud, whereas the summary and the device reports above are read from the local
    // database. The object in `abortWith` is passed through unchanged to the request.
    with.reports.commission.fetch = [&context](QDate from, QDate to, QObject *abortWith) {
        return context.cloud().reports().commission(from, to, abortWith);
    };
    with.cashRegister.orders = &context.orders();
    with.cashRegister.drawer = &context.cashDrawer();
    with.shiftHistory.history = &context.shiftHistory();
    with.dashboard.figures = &context.dashboardFigures();
    with.dashboard.orders = &context.orders();
    // The dashboard and the reprint each have their own notices type, so the callbacks are moved
    // across one by one; a callback added to one type has to be carried over here as well.
    with.dashboard.reprint = [&context](const Transaction &sale, DashboardScreen::ReprintNotices notices) {
        SaleReprint::Notices steps;
        steps.noPrinter = std::move(notices.noPrinter);
        steps.printing = std::move(notices.printing);
        steps.finished = std::move(notices.finished);
        steps.logPrefix = QStringLiteral("[DashboardScreen] _reprintFromDashboard");
        // Started without waiting: the notices tell how it ended.
        SaleReprint::run(context.printers(), customerPoints(context), sale, std::move(steps));
    };
    with.transactions.customerPoints = customerPoints(context);
    // Receives the path of the database file and not the database object. The path is read once,
    // when the shell is built.
    with.transactions.readWindow = HistoryLoads::onWorker(context.database().filePath());
    // The lambda below shares ownership, which keeps the store alive after this function has
    // returned.
    auto shifts = std::make_shared<ShiftStore>(context.database());
    with.transactions.openShift = [shifts] { return shifts->newestOpen(); };
    with.transactions.downloadHistory = [&context](QString dateFrom, QString dateTo) {
        return context.cloud().syncTransactionsFromServer(std::move(dateFrom), std::move(dateTo));
    };
    with.transactions.openDetail = saleDetail(app);
    // A page left without its services is a fault of this root: a debug
    // build stops here; a release build logs it and the page says it cannot open.
    const QStringList missing = MainShell::missingServices(with);
    if (!missing.isEmpty())
        QIV_CRITICAL("AppRoutes") << "Shell pages without their services:" << missing.join(", ");
    Q_ASSERT_X(missing.isEmpty(), "AppRoutes::mainShell", "a page of the shell lacks its services");
    // The check above has to read the collaborators before they are moved; `with` must not be used
    // after this line.
    return new MainShell(std::move(with));
}

namespace {

// The forced push resets failed rows first, so rows that gave up earlier get
// one more chance before the count decides.
QCoro::Task<void> pushBeforeLogout(AppContext &context)
{
    // The three uploads run strictly one after another. Their results are not passed on: whether
    // anything is still waiting is found out afterwards by the countPending step.
    co_await context.sync().forceFullSyncToEnd();
    co_await context.cloud().uploadPendingTransactions();
    co_await context.cloud().uploadPendingAttendance();
}

QCoro::Task<AccountLogout::Outcome> runAccountLogout(
    AppContext &context, AuthProvider &auth, std::function<void(const QString &)> progress)
{
    // The steps are only named here; the order in which they run is decided by AccountLogout::run
    // and not by the order of these assignments. They hold references, so the context and the auth
    // provider must last until the logout has ended.
    AccountLogout::Steps steps;
    steps.pushPending = [&context] { return pushBeforeLogout(context); };
    steps.countPending = [&context] { return context.outletData().waitingBeforeWipe(); };
    steps.keepRefused = [&context] { return context.outletData().keepRefusedRows(Clock::now()); };
    steps.clearToken = [&context] { return context.cloud().clearToken(); };
    steps.signOut = [&auth] { return auth.logout(); };
    steps.stopSync = [&context] { context.sync().stop(); };
    steps.wipeDatabase = [&context] { return context.database().wipeAllData(); };
    // The object lives in this coroutine's frame, and the co_await below keeps it there until the
    // run is over. Returning the inner task from a plain function would destroy it while its steps
    // were still running.
    AccountLogout logout(std::move(steps));
    co_return co_await logout.run(std::move(progress));
}

} // namespace

// Some groups are filled at once with pointers to services, while whole pages are given as
// builders, so an employee, promo or catalogue page is created only when the settings screen asks
// for it, and anew each time.
SettingsScreen::Collaborators AppRoutes::settings(QivApp &app)
{
    AppContext &context = app.context();
    SettingsScreen::Collaborators with;
    with.auth = &app.auth();
    with.display.preferences = &context.preferences();
    with.display.fontScale = &context.fontScale();
    with.display.applyOrientation = [](bool allowPortrait) { OrientationLock::apply(allowPortrait); };
    with.account.runLogout = [&app](std::function<void(const QString &)> progress) {
        return runAccountLogout(app.context(), app.auth(), std::move(progress));
    };
    // Clears the whole stack, so that going back cannot reach a page of the account that has just
    // been logged out. If the route were not registered, the navigator would log a warning and
    // leave the stack as it was.
    with.account.toOwnerLogin
        = [&app] { app.navigator().pushNamedAndRemoveAll(QString::fromLatin1(Routes::OwnerLogin)); };
    with.buildEmployees = [&app]() -> QWidget * {
        EmployeeScreen::Collaborators employees;
        employees.records = &app.context().employeeRecords();
        employees.signedInUser = [&app] { return app.auth().currentUser(); };
        employees.cloud = &app.context().cloud();
        employees.staff = &app.auth().mockData();
        return new EmployeeScreen(std::move(employees));
    };
    with.buildQrPairing = [&app]() -> QWidget * {
        QrPairingGenerateScreen::Collaborators pairing;
        pairing.cloud = &app.context().cloud();
        return new QrPairingGenerateScreen(app.auth(), std::move(pairing));
    };

    with.buildLanPeers = [&context]() -> QWidget * {
        return new P2PSyncSettingsScreen(P2PSyncSettingsScreen::Collaborators { &context.peerSync(), {} });
    };

    // One instance serves both the outlet information and the printing settings further down.
    // Shared ownership keeps it alive for as long as either group holds it.
    const auto outletSettings = std::make_shared<StoredOutletSettings>(context.database());
    with.outletInfo.settings = outletSettings;
    with.outletInfo.reloadOutletInfo = [&context] { return context.outlet().reload(); };
    with.outletInfo.documentsDir = AppPaths::documentsDir();

    with.syncData.steps = [&app] {
        AppContext &context = app.context();
        // Two functions are passed: the full sync, and the reload that brings the users, tables
        // and order settings held by the running app up to the stored data.
        return ManualSync::stepsOver(
            context.cloud(), context.syncQueue(), [&context] { return context.sync().forceFullSync(); },
            [&app]() -> QCoro::Task<void> {
                // The user reload is a plain call; the tables and then the settings are awaited in
                // turn, so the settings are not read until the tables have been loaded.
                app.auth().reloadUsers();
                co_await app.context().orders().loadTablesFromDb();
                co_await app.context().orders().loadSettingsFromDb();
            });
    };
    with.syncData.deviceId = [&context] { return context.deviceIds().getDeviceId(); };
    with.syncData.appVersion = [&context] { return context.cloud().appVersion(); };

    with.printing.printers = &context.printers();
    with.printing.orders = &context.orders();
    with.printing.auth = &app.auth();
    with.printing.outlet = &context.outlet();
    with.printing.preferences = &context.preferences();
    with.printing.outletSettings = outletSettings;
    with.buildPrintQueue = [&context]() -> QWidget * { return new PrintQueuePage({ &context.printers() }); };
    // The label is the key and is compared exactly: "Produk" opens the product page, while
    // "produk" or a translated label yields a null pointer. Renaming a tab therefore means
    // changing the text here too. The return type is spelled out because the branches return
    // different pointer types, from which a lambda cannot deduce one.
    with.buildProductTab = [&app](const QString &tabLabel) -> QWidget * {
        if (tabLabel == QStringLiteral("Kategori"))
            return new CategoryScreen(catalogueServices(app));
        if (tabLabel == QStringLiteral("Produk"))
            return new ProductScreen(catalogueServices(app));
        if (tabLabel == QStringLiteral("Bahan Baku"))
            return new RawMaterialScreen(catalogueServices(app));
        if (tabLabel == QStringLiteral("Ekstra"))
            return new ExtraScreen(catalogueServices(app));
        if (tabLabel == QStringLiteral("Inventaris"))
            return new InventoryScreen(catalogueServices(app));
        return nullptr;
    };
    with.buildPromos = [&app]() -> QWidget * {
        AppContext &context = app.context();
        PromoScreen::Collaborators promos;
        promos.records = std::make_shared<StoredPromoRecords>(context.database());
        promos.signedInUser = [&app] { return app.auth().currentUser(); };
        promos.permissions = &context.permissions();
        return new PromoScreen(std::move(promos));
    };
    with.printing.categoryNames = [&context] {
        // A store made for this one call is enough, as the names are copied out before it goes. A
        // failed read gives an empty list, which the caller cannot tell from an outlet without
        // categories.
        PosCatalogueStore store(context.database());
        Result<QStringList> names = store.categoryNamesAsStored();
        return names.isOk() ? names.value() : QStringList();
    };
    return with;
}

// Builds a new table page at each call; the shell hands this to the selling screen as its way to
// open the tables. The page has its own header, for which it gets a separate set of services.
QWidget *AppRoutes::tablePage(QivApp &app)
{
    AppContext &context = app.context();
    TableScreen::Collaborators table;
    table.orders = &context.orders();
    table.cloud = &context.cloud();
    table.auth = &app.auth();
    table.permissions = &context.permissions();
    table.customerPickerRows = [&context](int limit) { return context.customers().pickerRows(limit); };
    table.header = header(app);
    // Going back means removing the top page, so the table page must have been pushed above the
    // page it should return to.
    table.returnToPos = [&app] { app.navigator().pop(); };
    return new TableScreen(std::move(table), true);
}

// Holds borrowed pointers only. They are the same service objects that the shell receives, so a
// header outside the shell shows the same user, sync and connection state.
QivHeader::Collaborators AppRoutes::header(QivApp &app)
{
    AppContext &context = app.context();
    QivHeader::Collaborators header;
    header.auth = &app.auth();
    header.sync = &context.sync();
    header.printers = &context.printers();
    header.connectivity = &context.connectivity();
    header.outlet = &context.outlet();
    return header;
}
