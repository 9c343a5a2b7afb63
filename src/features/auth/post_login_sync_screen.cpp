/*
 * Shows the waiting screen and drives the blocking part of the post-login download. Showing the
 * widget or calling start() launches runScreenPhase() once, which checks the token, lets
 * OutletSwitchGuard judge an outlet switch, runs the screen steps, asks for the main route and
 * then hands over to the background phase. The coroutine is static and works on copies plus a
 * QPointer, so it can go on after the widget has been deleted. Progress and warnings come back
 * through report() and raiseWarning(), which update the labels and emit the signals.
 */
#include "features/auth/post_login_sync_screen.h"

#include "features/auth/post_login_sync_flow.h"
#include "features/auth/thin_progress_bar.h"
#include "providers/sync_progress_state.h"
#include "services/outlet_switch_guard.h"
#include "ui/routes.h"
#include "ui/widgets/brand_logo.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QCoroTimer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// Lets the wipe step run and succeed without touching data when the chosen outlet is the one
// already loaded.
QCoro::Task<Result<void>> nothingToWipe()
{
    co_return Result<void>::success();
}

// The message is taken by value because the coroutine frame must own it.
QCoro::Task<Result<void>> wipeRefused(QString message)
{
    co_return Result<void>::failure(message);
}

// What the wipe step does after the guard's verdict. A refused wipe stays a
// step of its own so its log line names it like any other failed step.
PostLoginSyncActions::Step wipeStepFor(const OutletSwitchGuard::Decision &decision, const PostLoginSyncActions &actions)
{
    // Wipe is the only verdict that returns the real wipe action; Refused leaves the switch and
    // becomes a step that fails with the guard's message.
    switch (decision.verdict) {
    case OutletSwitchGuard::Verdict::Wipe:
        return actions.wipeLocalData;
    case OutletSwitchGuard::Verdict::SameOutlet:
        return &nothingToWipe;
    case OutletSwitchGuard::Verdict::Refused:
        break;
    }
    // Copied out because the step runs after the decision has gone out of scope in
    // runScreenPhase().
    const QString message = decision.message;
    return [message] { return wipeRefused(message); };
}

// Reports for a deleted screen are dropped while the steps themselves carry on. The member pointer
// comes from the caller because report() is private and cannot be named here.
PostLoginSyncFlow::Report reporterFor(
    QPointer<PostLoginSyncScreen> self, void (PostLoginSyncScreen::*report)(const QString &, double))
{
    return [self, report](const QString &caption, double progress) {
        if (self)
            (self.data()->*report)(caption, progress);
    };
}

} // namespace

PostLoginSyncScreen::PostLoginSyncScreen(bool isOutletSwitch, PostLoginSyncActions actions, QWidget *parent)
    : PostLoginSyncScreen(isOutletSwitch, std::move(actions), Options {}, parent)
{ }

PostLoginSyncScreen::PostLoginSyncScreen(
    bool isOutletSwitch, PostLoginSyncActions actions, Options options, QWidget *parent)
    : QWidget(parent), m_isOutletSwitch(isOutletSwitch), m_actions(std::move(actions)), m_options(options)
{
    setObjectName(QStringLiteral("postLoginSyncScreen"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QivTheme::surface());
    setPalette(background);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);

    m_logo = new BrandLogo(220, this);
    m_logo->setObjectName(QStringLiteral("brandLogo"));
    auto *fade = new QGraphicsOpacityEffect(m_logo);
    // Starts transparent so the logo does not appear at full strength before the animation takes
    // over.
    fade->setOpacity(0.0);
    m_logo->setGraphicsEffect(fade);
    auto *fadeIn = new QPropertyAnimation(fade, "opacity", this);
    fadeIn->setDuration(800);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::InCubic);
    fadeIn->start();
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    layout->addSpacing(28);

    auto *barRow = new QHBoxLayout;
    barRow->addStretch(1);
    m_bar = new ThinProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    barRow->addWidget(m_bar, 0, Qt::AlignVCenter);
    barRow->addSpacing(10);
    m_percentLabel = new QLabel(this);
    m_percentLabel->setObjectName(QStringLiteral("percentLabel"));
    m_percentLabel->setFont(QivTheme::textFont(10, QFont::Bold));
    QivTheme::setRole(m_percentLabel, QivTheme::Role::Accent);
    // Reserves room for the widest text, so the centred row does not shift when the number grows
    // from one digit to three.
    m_percentLabel->setMinimumWidth(m_percentLabel->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 2);
    barRow->addWidget(m_percentLabel);
    barRow->addStretch(1);
    layout->addLayout(barRow);
    layout->addSpacing(10);

    m_stepText = new QLabel(this);
    m_stepText->setObjectName(QStringLiteral("stepLabel"));
    m_stepText->setAlignment(Qt::AlignCenter);
    m_stepText->setFont(QivTheme::textFont(10, QFont::Normal));
    QivTheme::setRole(m_stepText, QivTheme::Role::Faint);
    layout->addWidget(m_stepText);

    m_warningText = new QLabel(this);
    m_warningText->setObjectName(QStringLiteral("warningLabel"));
    m_warningText->setAlignment(Qt::AlignCenter);
    m_warningText->setWordWrap(true);
    m_warningText->setMaximumWidth(520);
    m_warningText->setStyleSheet(QivTheme::css(QStringLiteral("color: @amberStrong; font-weight: 600;")));
    m_warningText->hide();
    layout->addSpacing(12);
    layout->addWidget(m_warningText, 0, Qt::AlignHCenter);

    layout->addStretch(1);
    // Sets the initial texts, and must come after the widgets are created because report() writes
    // to them. As m_started is still false, no progress signal is emitted.
    report(QString(), 0.0);
}

// The start is put off to the next event loop pass, so the show event finishes first. With `this`
// as context the timer does not fire for a destroyed screen. Two show events may queue two timers;
// the check in start() makes the second one harmless.
void PostLoginSyncScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started)
        QTimer::singleShot(0, this, &PostLoginSyncScreen::start);
}

void PostLoginSyncScreen::start()
{
    if (m_started)
        return;
    // Set before the phase runs, because a QCoro task begins executing at the call and report()
    // emits its signal only once this flag is true.
    m_started = true;
    // The returned task is dropped on purpose: the coroutine carries on by itself and owns copies
    // of its arguments.
    runScreenPhase(QPointer<PostLoginSyncScreen>(this), m_isOutletSwitch, m_actions, m_options.settleDelay);
}

// stepLabel() keeps the caption as given, even when empty; only the visible label falls back to
// the preparing text.
void PostLoginSyncScreen::report(const QString &caption, double progress)
{
    m_stepLabel = caption;
    m_progress = progress;
    m_bar->setFraction(progress);
    m_percentLabel->setText(QString::number(SyncProgressState::wholePercent(progress)) + QLatin1Char('%'));
    m_stepText->setText(caption.isEmpty() ? QStringLiteral("Mempersiapkan...") : caption);
    if (m_started)
        Q_EMIT progressReported(caption, progress);
}

// A later warning replaces the earlier one in the label and in warning(), but each call has its
// own snack bar and signal. If a refusal also carries a notice, the notice is what stays in the
// label.
void PostLoginSyncScreen::raiseWarning(const QString &message)
{
    m_warning = message;
    m_warningText->setText(message);
    m_warningText->show();
    QivSnackBar::show(this, message, QivDialogType::warning);
    Q_EMIT warningRaised(message);
}

// `self` has to be tested again after each co_await before it is used, since the screen may be
// deleted while the coroutine is suspended.
QCoro::Task<void> PostLoginSyncScreen::runScreenPhase(QPointer<PostLoginSyncScreen> self, bool isOutletSwitch,
    PostLoginSyncActions actions, std::chrono::milliseconds settleDelay)
{
    const PostLoginSyncFlow::Report report = reporterFor(self, &PostLoginSyncScreen::report);
    try {
        const bool signedIn = co_await actions.hasToken();
        // Without a token neither the downloads nor the background phase start.
        if (!signedIn) {
            QIV_DEBUG("PostLoginSync") << "No cloud token; back to the employee sign-in";
            if (self)
                Q_EMIT self->routeRequested(QString::fromLatin1(Routes::Login));
            co_return;
        }

        PostLoginSyncActions::Step wipe;
        if (isOutletSwitch) {
            report(QStringLiteral("Mempersiapkan..."), 0.0);
            // Without a way to read the stored outlet, nothing can tell whether a wipe is allowed,
            // so the phase ends before any step and no route is requested.
            if (!actions.storedOutlet) {
                QIV_CRITICAL("PostLoginSync") << "No database to check the outlet switch against";
                co_return;
            }
            OutletSwitchGuard guard(actions.storedOutlet, actions.uploadBeforeWipe, actions.countPending,
                actions.selectOutlet, actions.keepRefused);
            const OutletSwitchGuard::StoredOutlet chosen
                = actions.chosenOutlet ? actions.chosenOutlet() : OutletSwitchGuard::StoredOutlet {};
            const OutletSwitchGuard::Decision decision = co_await guard.check(chosen);
            // Only chooses what the wipe step will do; the data is touched later, when the
            // labelled steps run. The order engine is therefore cleared before the wipe begins.
            wipe = wipeStepFor(decision, actions);
            if (decision.verdict == OutletSwitchGuard::Verdict::Wipe && self && actions.clearOrderEngine)
                actions.clearOrderEngine();
            // After a refusal the downloads that follow refresh the outlet
            // whose sales are still on this till, not the one just chosen.
            if (decision.verdict == OutletSwitchGuard::Verdict::Refused && self)
                self->raiseWarning(decision.message);
            // Where the rows the cloud refused were kept, before they leave the tables.
            if (!decision.notice.isEmpty() && self)
                self->raiseWarning(decision.notice);
        }

        co_await PostLoginSyncFlow::runLabeledSteps(
            PostLoginSyncFlow::screenSteps(isOutletSwitch, actions, wipe), report);
        // Comes after the steps so that the users are reloaded once the employee download has had
        // its turn.
        if (self && actions.reloadUsers) {
            co_await actions.reloadUsers();
            if (actions.reloadTablesAndOrderSettings)
                actions.reloadTablesAndOrderSettings();
        }
    } catch (const std::exception &error) {
        QIV_DEBUG("PostLoginSync") << "Error: " + QString::fromLocal8Bit(error.what());
    }

    // Also reached after an exception or failed steps: a download problem does not keep the
    // operator out of the main shell.
    co_await QCoro::sleepFor(settleDelay);
    if (!self)
        co_return;
    // `self` is not used after this signal, whose receiver may remove the screen; the background
    // phase gets its own copy of the actions.
    Q_EMIT self->routeRequested(QString::fromLatin1(Routes::Main));
    PostLoginSyncFlow::runBackgroundSync(isOutletSwitch, actions);
}
