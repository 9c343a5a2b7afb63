/*
 * Builds the main window around one stack of pages, registers the named routes with the navigator,
 * and applies the theme at once and again on every text scale change. The constructor only
 * prepares; run() pushes the splash route and shows the window. The state holders are reached
 * through the AppContext by reference, so the context has to outlive this object.
 */
#include "app/qiv_app.h"

#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/main_window.h"
#include "orders/order_provider.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "ui/system_ui_mode.h"
#include "ui/widgets/qiv_theme.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

QivApp::QivApp(AppContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_window(std::make_unique<MainWindow>())
{
    m_window->setWindowTitle(QStringLiteral("QIV POS"));
    m_stack = new QStackedWidget(m_window.get());
    m_window->setCentralWidget(m_stack);
    m_navigator = new AppNavigator(m_stack, this);
    registerRoutes();
    applyTheme();
    connect(&fontScale(), &FontScaleProvider::changed, this, &QivApp::applyTheme);
}

// Deleting the window takes the stack with it, while the navigator, a child of this object, goes
// later in the QObject base destructor.
QivApp::~QivApp()
{
    // Pages may read the state holders while they close.
    m_window.reset();
}

void QivApp::registerRoutes()
{
    m_navigator->registerRoute(QString::fromLatin1(kSplashRoute), [this] { return AppRoutes::splash(*this); });
    m_navigator->registerRoute(QString::fromLatin1(kOwnerLoginRoute), [this] { return AppRoutes::ownerLogin(*this); });
    m_navigator->registerRoute(QString::fromLatin1(kLoginRoute), [this] { return AppRoutes::login(*this); });
    m_navigator->registerRoute(
        QString::fromLatin1(kPostLoginSyncRoute), [this] { return AppRoutes::postLoginSync(*this, true); });
    m_navigator->registerRoute(QString::fromLatin1(kMainRoute), [this] { return AppRoutes::mainShell(*this); });
}

// Without an application object, or with a plain QCoreApplication, the cast gives null and no
// theme is applied.
void QivApp::applyTheme()
{
    // Qt's own fonts and the style sheet both carry the scale, so every page,
    // dialog and notice follows a change at once, whatever the desktop's text size.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        QivTheme::apply(*app, QivTheme::lightTheme(fontScale().scale()));
}

void QivApp::run()
{
    // Pushed before show(), so the window does not first appear empty; the UI mode is given the
    // window once it is shown.
    m_navigator->pushNamed(QString::fromLatin1(kSplashRoute));
    m_window->show();
    m_context.uiMode().setWindow(m_window.get());
}

AppState &QivApp::appState()
{
    return m_context.appState();
}

AuthProvider &QivApp::auth()
{
    return m_context.auth();
}

OrderProvider &QivApp::orders()
{
    return m_context.orders();
}

FontScaleProvider &QivApp::fontScale()
{
    return m_context.fontScale();
}
