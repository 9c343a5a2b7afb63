#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class AppNavigator;
class AppState;
class AuthProvider;
class FontScaleProvider;
class MainWindow;
class OrderProvider;
class QStackedWidget;

// The application root: the window, the routes and the app-wide state
// holders that every screen reads. The state holders are built on first
// use and released with the root; the text scale holder belongs to main.
class QivApp : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kSplashRoute = "/splash";
    static constexpr const char *kOwnerLoginRoute = "/owner_login";
    static constexpr const char *kLoginRoute = "/login";
    static constexpr const char *kPostLoginSyncRoute = "/post_login_sync";
    static constexpr const char *kMainRoute = "/main";

    explicit QivApp(FontScaleProvider &fontScale, QObject *parent = nullptr);
    ~QivApp() override;

    // The running root, for screens that need a state holder or the navigator.
    static QivApp *instance();

    // Shows the window on the first route.
    void run();

    AppState &appState();
    AuthProvider &auth();
    // The order engine: one for the whole run, built on first use.
    OrderProvider &orders();
    FontScaleProvider &fontScale() { return m_fontScale; }
    AppNavigator &navigator() { return *m_navigator; }
    MainWindow &window() { return *m_window; }

private:
    void registerRoutes();
    void applyTheme();

    FontScaleProvider &m_fontScale;
    std::unique_ptr<MainWindow> m_window;
    QStackedWidget *m_stack = nullptr;
    AppNavigator *m_navigator = nullptr;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<OrderProvider> m_orders;
};
