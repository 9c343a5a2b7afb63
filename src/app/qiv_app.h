#pragma once

#include "ui/routes.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppContext;
class AppNavigator;
class AppState;
class AuthProvider;
class FontScaleProvider;
class MainWindow;
class OrderProvider;
class QStackedWidget;

// The application root: the window and the routes over the services of one
// till, which the context owns.
class QivApp : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kSplashRoute = Routes::Splash;
    static constexpr const char *kOwnerLoginRoute = Routes::OwnerLogin;
    static constexpr const char *kLoginRoute = Routes::Login;
    static constexpr const char *kPostLoginSyncRoute = Routes::PostLoginSync;
    static constexpr const char *kMainRoute = Routes::Main;

    explicit QivApp(AppContext &context, QObject *parent = nullptr);
    ~QivApp() override;

    // Shows the window on the first route.
    void run();

    AppState &appState();
    AuthProvider &auth();
    // The order engine: one for the whole run.
    OrderProvider &orders();
    FontScaleProvider &fontScale();
    AppContext &context() { return m_context; }
    AppNavigator &navigator() { return *m_navigator; }
    MainWindow &window() { return *m_window; }

private:
    void registerRoutes();
    void applyTheme();

    AppContext &m_context;
    std::unique_ptr<MainWindow> m_window;
    QStackedWidget *m_stack = nullptr;
    AppNavigator *m_navigator = nullptr;
};
