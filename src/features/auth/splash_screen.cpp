/*
 * Builds the start-up page and, after a delay, works out where the till goes next. Two tracks
 * start in the constructor and do not wait for each other: the animations of logo, bar and loading
 * block, and the decision coroutine behind a single-shot timer. The bar is purely timed and tells
 * nothing about the cloud calls. The decision ends in a signal, and whoever listens does the
 * actual change of page.
 */
#include "features/auth/splash_screen.h"

#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "features/auth/thin_progress_bar.h"
#include "providers/auth_provider.h"
#include "ui/routes.h"
#include "ui/widgets/brand_logo.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kLogoWidth = 260;
// Counted from construction, the logo settles at 900 ms, the loading block starts to appear at
// about 1200 ms and is opaque at about 1600 ms. The bar starts at once and is full at 2800 ms,
// before the default decision delay of 3200 ms is over.
constexpr int kLogoMs = 900;
constexpr int kLoadingFadeDelayMs = 300;
constexpr int kLoadingFadeMs = 400;
constexpr int kLoadingFillMs = 2800;

QString route(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

SplashScreen::SplashScreen(AuthSource auth, Preferences &preferences, ApiSyncService &cloud, QWidget *parent)
    : SplashScreen(std::move(auth), preferences, cloud, Options {}, parent)
{ }

SplashScreen::SplashScreen(
    AuthSource auth, Preferences &preferences, ApiSyncService &cloud, Options options, QWidget *parent)
    : QWidget(parent), m_auth(std::move(auth)), m_preferences(preferences), m_cloud(cloud)
{
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QivTheme::surface());
    setPalette(background);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);

    m_logo = new BrandLogo(kLogoWidth, this);
    m_logo->setObjectName(QStringLiteral("brandLogo"));
    // Reserves the full-size height, so the layout does not move while the logo grows from 85 %.
    m_logo->setMinimumHeight(m_logo->sizeHint().height());
    // The unscaled image or font is kept, and each animation step scales from it. Scaling the
    // previous step's result would add up blur and size errors.
    if (m_logo->showsImage())
        m_logoImage = m_logo->pixmap();
    m_logoFont = m_logo->font();
    m_logoOpacity = new QGraphicsOpacityEffect(m_logo);
    m_logo->setGraphicsEffect(m_logoOpacity);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    layout->addSpacing(28);

    m_loadingBlock = new QWidget(this);
    m_loadingBlock->setObjectName(QStringLiteral("loadingBlock"));
    auto *block = new QVBoxLayout(m_loadingBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(12);
    m_bar = new ThinProgressBar(m_loadingBlock);
    m_bar->setObjectName(QStringLiteral("loadingBar"));
    block->addWidget(m_bar, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(QStringLiteral("Mempersiapkan sistem..."), m_loadingBlock);
    caption->setObjectName(QStringLiteral("loadingCaption"));
    QFont captionFont = QivTheme::textFont(11, QFont::Normal);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    caption->setFont(captionFont);
    QivTheme::setRole(caption, QivTheme::Role::Faint);
    block->addWidget(caption, 0, Qt::AlignHCenter);
    m_loadingOpacity = new QGraphicsOpacityEffect(m_loadingBlock);
    // Invisible, but still laid out: the logo keeps its place when this block fades in.
    m_loadingOpacity->setOpacity(0.0);
    m_loadingBlock->setGraphicsEffect(m_loadingOpacity);
    layout->addWidget(m_loadingBlock, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // One controller drives both logo animations: opacity over its first
    // 60 %, scale over all of it.
    auto *logoAnimation = new QVariantAnimation(this);
    logoAnimation->setDuration(kLogoMs);
    logoAnimation->setStartValue(0.0);
    logoAnimation->setEndValue(1.0);
    connect(logoAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { applyLogoProgress(value.toDouble()); });
    // With the screen as the timer's context, a screen destroyed during the pause gets no late
    // call.
    connect(logoAnimation, &QVariantAnimation::finished, this,
        [this] { QTimer::singleShot(kLoadingFadeDelayMs, this, &SplashScreen::startLoadingFade); });
    applyLogoProgress(0.0);
    logoAnimation->start(QAbstractAnimation::DeleteWhenStopped);

    // Drives the bar through its Qt property, so the name must match the Q_PROPERTY. No easing
    // curve is set, so the fill is linear.
    auto *fill = new QPropertyAnimation(m_bar, "fraction", this);
    fill->setDuration(kLoadingFillMs);
    fill->setStartValue(0.0);
    fill->setEndValue(1.0);
    fill->start(QAbstractAnimation::DeleteWhenStopped);

    // QCoro starts a task at once and lets it run on after the returned Task is dropped, so
    // nothing has to hold it.
    QTimer::singleShot(options.decisionDelay, this,
        [this] { decide(QPointer<SplashScreen>(this), m_auth, &m_preferences, &m_cloud); });
}

// Takes progress from 0 to 1. At 0.3 the opacity is half-way through its part and eases to 0.875,
// while the scale is 0.85 + 0.15 * 0.657, about 0.949, which makes the image 246 pixels wide.
void SplashScreen::applyLogoProgress(double controller)
{
    const QEasingCurve easeOut(QEasingCurve::OutCubic);
    m_logoOpacity->setOpacity(easeOut.valueForProgress(std::min(1.0, controller / 0.6)));
    const double scale = 0.85 + 0.15 * easeOut.valueForProgress(controller);
    if (!m_logoImage.isNull()) {
        m_logo->setPixmap(m_logoImage.scaledToWidth(std::max(1, int(kLogoWidth * scale)), Qt::SmoothTransformation));
    } else {
        QFont font = m_logoFont;
        font.setPointSizeF(m_logoFont.pointSizeF() * scale);
        m_logo->setFont(font);
    }
}

void SplashScreen::startLoadingFade()
{
    auto *fade = new QPropertyAnimation(m_loadingOpacity, "opacity", this);
    fade->setDuration(kLoadingFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Static, with the screen passed as a QPointer, because the screen can be destroyed while a call
// is awaited; hence the check of self after the waits. The preferences and the cloud service are
// plain pointers and must outlive the coroutine.
QCoro::Task<void> SplashScreen::decide(
    QPointer<SplashScreen> self, AuthSource auth, Preferences *preferences, ApiSyncService *cloud)
{
    const bool loggedIn = co_await cloud->isLoggedIn();
    if (!self)
        co_return;
    if (!loggedIn) {
        Q_EMIT self->routeRequested(route(Routes::OwnerLogin));
        co_return;
    }

    const int status = co_await cloud->verifyToken();
    if (!self)
        co_return;
    if (status == 401) {
        QIV_DEBUG("Splash") << "Cloud token refused; signing in again";
        // Awaited before the signal, so the sign-in page is not requested until the clearing call
        // has finished.
        co_await cloud->clearToken();
        if (self)
            Q_EMIT self->routeRequested(route(Routes::OwnerLogin));
        co_return;
    }

    // Any other answer, no answer included, keeps the token: the till starts offline.
    const QString outletId = preferences->getString(PreferenceKeys::SelectedOutletId, QString());
    if (!outletId.isEmpty()) {
        // Not awaited: the choice of the next page does not depend on it.
        cloud->syncOutletSettings();
        if (!self || !auth)
            co_return;
        // The provider is asked for on this path alone, and ready() is awaited before
        // currentUser() is read.
        AuthProvider &provider = auth();
        co_await provider.ready();
        if (!self)
            co_return;
        const bool employeeSignedIn = provider.currentUser().has_value();
        Q_EMIT self->routeRequested(route(employeeSignedIn ? Routes::Main : Routes::Login));
        co_return;
    }

    // No outlet is stored yet. An empty list leads to the owner sign-in with the token left in
    // place.
    const QList<OrderedJson> outlets = co_await cloud->getMyOutlets();
    if (!self)
        co_return;
    if (outlets.isEmpty())
        Q_EMIT self->routeRequested(route(Routes::OwnerLogin));
    else
        Q_EMIT self->outletSelectionRequested(outlets);
}
