#pragma once

#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class ApiSyncService;
class AuthProvider;
class BrandLogo;
class Preferences;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class ThinProgressBar;

// The first screen: the brand with a timed loading bar, then the choice of
// where the till starts, from the stored cloud sign-in and the stored outlet.
// It always hands over by replacing itself.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::chrono::milliseconds decisionDelay { 3200 };
    };
    // The app-wide state holder, asked for only when the decision needs it.
    using AuthSource = std::function<AuthProvider &()>;

    // `preferences` tells which outlet this till was last set up for;
    // `cloud` holds the stored sign-in.
    SplashScreen(AuthSource auth, Preferences &preferences, ApiSyncService &cloud, QWidget *parent = nullptr);
    SplashScreen(
        AuthSource auth, Preferences &preferences, ApiSyncService &cloud, Options options, QWidget *parent = nullptr);

    ThinProgressBar *loadingBar() const { return m_bar; }

Q_SIGNALS:
    void routeRequested(const QString &route);
    // The owner chooses among these (also when there is only one).
    void outletSelectionRequested(const QList<OrderedJson> &outlets);

private:
    static QCoro::Task<void> decide(
        QPointer<SplashScreen> self, AuthSource auth, Preferences *preferences, ApiSyncService *cloud);
    void applyLogoProgress(double controller);
    void startLoadingFade();

    AuthSource m_auth;
    Preferences &m_preferences;
    ApiSyncService &m_cloud;
    BrandLogo *m_logo = nullptr;
    QGraphicsOpacityEffect *m_logoOpacity = nullptr;
    QPixmap m_logoImage;
    QFont m_logoFont;
    QWidget *m_loadingBlock = nullptr;
    QGraphicsOpacityEffect *m_loadingOpacity = nullptr;
    ThinProgressBar *m_bar = nullptr;
};
