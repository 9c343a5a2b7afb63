#include "app/qiv_app.h"

#include "app/app_navigator.h"
#include "app/main_window.h"
#include "app/system_ui_mode.h"
#include "config/preferences.h"
#include "features/auth/auth_routes.h"
#include "features/auth/login_screen.h"
#include "features/auth/owner_login_route.h"
#include "features/shell/main_shell.h"
#include "orders/order_provider.h"
#include "printing/multi_printer_manager.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "services/device_id_service.h"
#include "services/p2p/local_sync_service.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/transaction_sequence_service.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"
#include "ui/widgets/qiv_theme.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QivApp *g_instance = nullptr;

} // namespace

QivApp::QivApp(FontScaleProvider &fontScale, QObject *parent)
    : QObject(parent), m_fontScale(fontScale), m_window(std::make_unique<MainWindow>())
{
    g_instance = this;
    m_window->setWindowTitle(QStringLiteral("QIV POS"));
    m_stack = new QStackedWidget(m_window.get());
    m_window->setCentralWidget(m_stack);
    m_navigator = new AppNavigator(m_stack, this);
    registerRoutes();
    applyTheme();
    connect(&m_fontScale, &FontScaleProvider::changed, this, &QivApp::applyTheme);
}

QivApp::~QivApp()
{
    if (g_instance == this)
        g_instance = nullptr;
    // Pages may read the state holders while they close.
    m_window.reset();
    m_orders.reset();
    m_auth.reset();
    m_appState.reset();
}

QivApp *QivApp::instance()
{
    return g_instance;
}

void QivApp::registerRoutes()
{
    m_navigator->registerRoute(QString::fromLatin1(kSplashRoute), [this] { return AuthRoutes::splash(*this); });
    m_navigator->registerRoute(
        QString::fromLatin1(kOwnerLoginRoute), [this] { return OwnerLoginRoute::create(*this); });
    m_navigator->registerRoute(QString::fromLatin1(kLoginRoute), [this] { return new LoginScreen(auth()); });
    m_navigator->registerRoute(
        QString::fromLatin1(kPostLoginSyncRoute), [this] { return AuthRoutes::postLoginSync(*this, true); });
    m_navigator->registerRoute(QString::fromLatin1(kMainRoute), [] { return new MainShell; });
}

void QivApp::applyTheme()
{
    // Qt's own fonts and the style sheet both carry the scale, so every page,
    // dialog and notice follows a change at once, whatever the desktop's text size.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        QivTheme::apply(*app, QivTheme::lightTheme(m_fontScale.scale()));
}

void QivApp::run()
{
    m_navigator->pushNamed(QString::fromLatin1(kSplashRoute));
    m_window->show();
    SystemUiMode::setWindow(m_window.get());
}

AppState &QivApp::appState()
{
    if (!m_appState)
        m_appState = std::make_unique<AppState>();
    return *m_appState;
}

AuthProvider &QivApp::auth()
{
    if (!m_auth)
        m_auth = std::make_unique<AuthProvider>();
    return *m_auth;
}

OrderProvider &QivApp::orders()
{
    if (!m_orders) {
        OrderProvider::Collaborators with;
        with.database = &LocalDatabase::instance();
        with.peerSync = &LocalSyncService::instance();
        with.tableGuard = &ApiSyncService::tableGuard();
        with.preferences = &Preferences::instance();
        with.deviceIds = &DeviceIdService::instance();
        with.sequences = &TransactionSequenceService::instance();
        with.sales = &TransactionDao::instance();
        with.journal = &OrderRevisionService::instance();
        with.printers = &MultiPrinterManager::instance();
        with.sync = &SyncManagerService::instance();
        m_orders = std::make_unique<OrderProvider>(std::move(with));
    }
    return *m_orders;
}

// Screens not yet given the order engine reach the application's one here.
OrderProvider &OrderProvider::instance()
{
    return QivApp::instance()->orders();
}
