/*
 * Signs the owner in by password or QR code and takes the device on to its next screen. Both
 * handlers lock the form with beginBusy(), await the cloud and pass the answer to
 * afterAuthResponse(), which shows an error, asks for the outlet selection or an outlet switch, or
 * goes on to the full download and the employee sign-in. The view follows a few state members that
 * refresh() copies into the widgets. The screen can be destroyed during a wait, so the coroutines
 * hold a QPointer to it and test that before touching members again.
 */
#include "features/auth/owner_login_screen.h"

#include "config/preferences.h"
#include "models/login_qr_payload.h"
#include "providers/auth_provider.h"
#include "ui/widgets/barcode_scanner_dialog.h"
#include "ui/widgets/login_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/bounded_task.h"
#include "utils/log.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char *kEmployeeLoginRoute = "/login";
constexpr int kCardMaxWidth = 420;

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from reading markup into captions and messages that are set later.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

// Fills in just the functions the caller left empty, so a caller can replace one step and keep the
// others. The three cloud calls get a default when `cloud` is set, the scanner in either case.
OwnerLoginScreen::Collaborators withDefaults(OwnerLoginScreen::Collaborators with)
{
    if (ApiSyncService *cloud = with.cloud) {
        // The lambda holds the bare pointer, so the service must outlive the screen and a request
        // still running. It is no coroutine itself: it hands back the service's own task.
        if (!with.login)
            with.login = [cloud](QString account, QString password) { return cloud->login(account, password); };
        if (!with.redeemPairing)
            with.redeemPairing = [cloud](QString token) { return cloud->redeemPairing(token); };
        if (!with.fullDownload)
            with.fullDownload = [cloud](ApiSyncService::ProgressCallback progress) {
                return cloud->fullSyncWithProgress(std::move(progress));
            };
    }
    if (!with.scanner)
        with.scanner = [](QWidget *screen) { return BarcodeScannerDialog::scan(screen); };
    return with;
}

} // namespace

OwnerLoginScreen::OwnerLoginScreen(AuthProvider &auth, Preferences &preferences, QWidget *parent)
    : OwnerLoginScreen(auth, preferences, Collaborators {}, parent)
{ }

OwnerLoginScreen::OwnerLoginScreen(
    AuthProvider &auth, Preferences &preferences, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_preferences(preferences), m_collaborators(withDefaults(std::move(collaborators)))
{
    setObjectName(QStringLiteral("ownerLoginScreen"));
    // The widgets have to exist first, because refresh() writes to them without a null check.
    buildUi();
    refresh();
}

OwnerLoginScreen::~OwnerLoginScreen() = default;

// --- view ------------------------------------------------------------------------

void OwnerLoginScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QivTheme::primary());
    gradient.setColorAt(1, QivTheme::primaryNight());
    painter.fillRect(rect(), gradient);
}

void OwnerLoginScreen::buildUi()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ownerLoginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Scroll area and content must both be transparent, or they would hide the gradient from
    // paintEvent(). The selectors name just these two, so the card keeps its own background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #ownerLoginViewport { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);

    auto *viewport = new QWidget;
    viewport->setObjectName(QStringLiteral("ownerLoginViewport"));
    viewport->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(viewport);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // With 100 parts against 1 on each side the card takes nearly the whole width of a small
    // window. Once it reaches kCardMaxWidth, the two stretches share the rest equally and centre
    // it.
    row->addWidget(buildCard(), 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // Handed over after its layout is set, as QScrollArea requires; the scroll area owns it from
    // here on.
    scroll->setWidget(viewport);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

QWidget *OwnerLoginScreen::buildCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("ownerLoginCard"));
    card->setMaximumWidth(kCardMaxWidth);
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white fill and the round corners off the frames inside the card,
    // such as the error box.
    card->setStyleSheet(QStringLiteral("#ownerLoginCard { background: white; border-radius: 24px; }"));
    QivTheme::applyShadow(card, QivTheme::shadowLg());

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);

    auto *logo = new QLabel(card);
    logo->setObjectName(QStringLiteral("brandIcon"));
    logo->setAlignment(Qt::AlignCenter);
    // A resource when one is compiled in, else beside the executable.
    const QString asset = QStringLiteral("assets/images/launcher_icon.png");
    QPixmap launcher(QStringLiteral(":/") + asset);
    if (launcher.isNull())
        launcher.load(QDir(QCoreApplication::applicationDirPath()).filePath(asset));
    // If neither place has the image, a drawn shop front of the same height of 56 takes its place,
    // so the card looks complete without the asset.
    logo->setPixmap(launcher.isNull() ? LoginIcons::pixmap(LoginIcons::Shape::Storefront, QivTheme::primary(), 56)
                                      : launcher.scaledToHeight(56, Qt::SmoothTransformation));
    column->addWidget(logo);

    auto *brand
        = textLabel(QStringLiteral("braxmoor"), QivTheme::displayFont(22, QFont::Bold), QivTheme::primary(), card);
    brand->setAlignment(Qt::AlignCenter);
    column->addWidget(brand);
    auto *system
        = textLabel(QStringLiteral("system"), QivTheme::textFont(11, QFont::Medium), QivTheme::textSecondary(), card);
    system->setAlignment(Qt::AlignCenter);
    column->addWidget(system);
    column->addSpacing(8);

    auto *welcome = textLabel(
        QStringLiteral("Selamat Datang!"), QivTheme::displayFont(20, QFont::Bold), QivTheme::textOnSurface(), card);
    welcome->setAlignment(Qt::AlignCenter);
    column->addWidget(welcome);
    auto *subtitle = textLabel(QStringLiteral("Masuk untuk melanjutkan ke aplikasi kasir"),
        QivTheme::textFont(11, QFont::Normal), QivTheme::textSecondary(), card);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(8);

    // Enter in the account field deliberately does nothing: the password still has to be typed.
    m_accountField = new QLineEdit(card);
    m_accountField->setObjectName(QStringLiteral("accountField"));
    m_accountField->setPlaceholderText(QStringLiteral("Username / Email"));
    // These hints steer an on-screen keyboard; this class does not check the text for the form of
    // an e-mail, so a plain username goes through too.
    m_accountField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_accountField->setMinimumHeight(48);
    m_accountField->addAction(
        LoginIcons::icon(LoginIcons::Shape::Person, QivTheme::textSecondary()), QLineEdit::LeadingPosition);
    column->addWidget(m_accountField);

    m_passwordField = new QLineEdit(card);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setPlaceholderText(QStringLiteral("Password"));
    m_passwordField->setMinimumHeight(48);
    m_passwordField->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    m_passwordField->addAction(
        LoginIcons::icon(LoginIcons::Shape::Lock, QivTheme::textSecondary()), QLineEdit::LeadingPosition);
    // Starts without an icon; setPasswordObscured() at the end of this method supplies it.
    m_togglePassword = m_passwordField->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_togglePassword->setObjectName(QStringLiteral("togglePassword"));
    connect(m_togglePassword, &QAction::triggered, this, [this] { setPasswordObscured(!m_obscurePassword); });
    // The returned task is dropped on purpose here and at the buttons: a QCoro task starts at once
    // and runs on without its handle.
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { handleLogin(); });
    column->addWidget(m_passwordField);

    auto *options = new QHBoxLayout;
    m_rememberBox = new QCheckBox(QStringLiteral("Ingat saya"), card);
    m_rememberBox->setObjectName(QStringLiteral("rememberMe"));
    connect(m_rememberBox, &QCheckBox::toggled, this, [this](bool on) { m_rememberMe = on; });
    options->addWidget(m_rememberBox);
    options->addStretch(1);
    auto *forgot
        = textLabel(QStringLiteral("Lupa Password?"), QivTheme::textFont(10, QFont::Medium), QivTheme::primary(), card);
    forgot->setObjectName(QStringLiteral("forgotPassword"));
    options->addWidget(forgot);
    column->addLayout(options);

    m_errorBox = new QFrame(card);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->setStyleSheet(
        QivTheme::css(QStringLiteral("#errorBox { background: @dangerFill; border: 1px solid @dangerBorder; "
                                     "border-radius: @radiusButton; }")));
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    auto *errorIcon = new QLabel(m_errorBox);
    errorIcon->setPixmap(LoginIcons::pixmap(LoginIcons::Shape::Error, QivTheme::error(), 20));
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    // Empty until refresh() fills it; the box around it is hidden as long as m_errorText is unset.
    m_errorLabel = textLabel(QString(), QivTheme::textFont(10, QFont::Medium), QivTheme::error(), m_errorBox);
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    m_errorLabel->setWordWrap(true);
    errorRow->addWidget(m_errorLabel, 1);
    column->addWidget(m_errorBox);

    // This area and m_buttonsArea share one place in the card: refresh() shows the one or the
    // other, depending on m_isLoading.
    m_progressArea = new QWidget(card);
    m_progressArea->setObjectName(QStringLiteral("progressArea"));
    auto *progress = new QVBoxLayout(m_progressArea);
    progress->setContentsMargins(0, 4, 0, 0);
    progress->setSpacing(6);
    m_progressCaption
        = textLabel(QString(), QivTheme::textFont(11, QFont::Medium), QivTheme::textOnSurface(), m_progressArea);
    m_progressCaption->setObjectName(QStringLiteral("progressCaption"));
    m_progressCaption->setWordWrap(true);
    progress->addWidget(m_progressCaption);
    m_progressBar = new QProgressBar(m_progressArea);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setFixedHeight(8);
    m_progressBar->setTextVisible(false);
    m_progressBar->setStyleSheet(QivTheme::css(
        QStringLiteral("QProgressBar { background: @primaryFill; border: none; border-radius: @radiusTag; }"
                       "QProgressBar::chunk { background: %1; border-radius: @radiusTag; }"))
                                     .arg(QivTheme::primary().name()));
    progress->addWidget(m_progressBar);
    m_progressPercent
        = textLabel(QString(), QivTheme::textFont(10, QFont::Medium), QivTheme::textSecondary(), m_progressArea);
    m_progressPercent->setObjectName(QStringLiteral("progressPercent"));
    m_progressPercent->setAlignment(Qt::AlignRight);
    progress->addWidget(m_progressPercent);
    column->addWidget(m_progressArea);

    m_buttonsArea = new QWidget(card);
    auto *buttons = new QVBoxLayout(m_buttonsArea);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    auto *login = new QPushButton(QStringLiteral("MASUK"), m_buttonsArea);
    login->setObjectName(QStringLiteral("loginButton"));
    login->setMinimumHeight(48);
    login->setCursor(Qt::PointingHandCursor);
    connect(login, &QPushButton::clicked, this, [this] { handleLogin(); });
    buttons->addWidget(login);
    auto *scan = new QPushButton(QStringLiteral("SCAN QR"), m_buttonsArea);
    scan->setObjectName(QStringLiteral("scanQrButton"));
    scan->setProperty("qivRole", QStringLiteral("outlined"));
    scan->setIcon(LoginIcons::icon(LoginIcons::Shape::QrScanner, QivTheme::primary()));
    scan->setMinimumHeight(48);
    scan->setCursor(Qt::PointingHandCursor);
    connect(scan, &QPushButton::clicked, this, [this] { handleScanQrLogin(); });
    buttons->addWidget(scan);
    column->addWidget(m_buttonsArea);

    // Must follow the creation of both the field and its toggle action, since it changes the two.
    setPasswordObscured(true);
    return card;
}

void OwnerLoginScreen::setPasswordObscured(bool obscured)
{
    // Flag, echo mode and icon change together here, so they can't drift apart. The toggle passes
    // the negated flag.
    m_obscurePassword = obscured;
    m_passwordField->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // The crossed-out eye says "hidden now"; pressing it shows the password.
    m_togglePassword->setIcon(
        LoginIcons::icon(obscured ? LoginIcons::Shape::EyeOff : LoginIcons::Shape::Eye, QivTheme::textSecondary()));
}

void OwnerLoginScreen::refresh()
{
    // Copies the state members into the widgets and changes none of them, so it can be called at
    // will. Code that changes the error, the loading flag or the progress has to call it
    // afterwards, or the screen keeps showing the old state.
    m_errorBox->setVisible(m_errorText.has_value());
    m_errorLabel->setText(m_errorText.value_or(QString()));

    m_progressArea->setVisible(m_isLoading);
    m_buttonsArea->setVisible(!m_isLoading);
    // Stands in when there is no caption, as before the first sign-in and after a failed one.
    m_progressCaption->setText(m_progressText.value_or(QStringLiteral("Menghubungkan ke server...")));
    if (m_progressValue) {
        // The fraction is scaled to 1000 steps, finer than whole percents: 0.05 becomes 50.
        // Setting the range again also ends the moving-bar mode. The clamp keeps a report outside
        // 0 to 1 within the bar.
        m_progressBar->setRange(0, 1000);
        m_progressBar->setValue(int(std::lround(std::clamp(*m_progressValue, 0.0, 1.0) * 1000)));
    } else {
        // No fraction yet: a moving bar.
        m_progressBar->setRange(0, 0);
    }
    // Cut, not rounded; the small allowance keeps 0.58 from showing as 57.
    const int percent = m_progressValue ? int(std::floor(*m_progressValue * 100 + 1e-9)) : 0;
    // Because of the cut, 0.999 shows as 99%, and 100% appears when the fraction has reached 1.
    m_progressPercent->setText(QStringLiteral("%1%").arg(percent));
}

void OwnerLoginScreen::beginBusy(const QString &caption)
{
    // This flag is the lock both sign-in handlers test. It is released in one place, the failure
    // branch of afterAuthResponse(); on the other paths it stays set, because the screen is about
    // to be replaced.
    m_isLoading = true;
    m_errorText.reset();
    m_progressText = caption;
    // A small start value makes the bar show 5% at once instead of looking stuck while the cloud
    // is asked.
    m_progressValue = 0.05;
    refresh();
}

void OwnerLoginScreen::onProgress(const QString &caption, double fraction)
{
    m_progressText = caption;
    m_progressValue = fraction;
    refresh();
}

ApiSyncService::ProgressCallback OwnerLoginScreen::progressCallback()
{
    // The download may outlive the screen; its later reports are dropped.
    QPointer<OwnerLoginScreen> self(this);
    // onProgress() changes widgets, so the reports have to arrive on the GUI thread.
    return [self](const QString &caption, double fraction) {
        if (self)
            self->onProgress(caption, fraction);
    };
}

// --- sign-in -----------------------------------------------------------------

QCoro::Task<void> OwnerLoginScreen::handleLogin()
{
    // Enter in the password field while a sign-in runs must not start a second one.
    if (m_isLoading)
        co_return;
    // Trimmed first, so an account of blanks alone counts as empty below.
    const QString account = m_accountField->text().trimmed();
    // The password is sent as typed: blanks may be part of it.
    const QString password = m_passwordField->text();
    // Checked before the form is locked: the owner can correct the fields at once, and no request
    // is sent.
    if (account.isEmpty() || password.isEmpty()) {
        m_errorText = QString::fromUtf8(kFieldsRequired);
        refresh();
        co_return;
    }
    // Runs before the first co_await, thus still within the click or key press. A second call
    // can't get past the m_isLoading test.
    beginBusy(QStringLiteral("Mengecek kredensial..."));

    QPointer<OwnerLoginScreen> self(this);
    // A copy in the coroutine's frame: the function stays alive during the wait even if the screen
    // and its m_collaborators are destroyed.
    const SignIn signIn = m_collaborators.login;
    std::optional<OrderedJson> answer = co_await signIn(account, password);
    if (!self)
        co_return;
    co_await afterAuthResponse(std::move(answer), QString::fromUtf8(kLoginFailed));
}

QCoro::Task<void> OwnerLoginScreen::handleScanQrLogin()
{
    if (m_isLoading)
        co_return;
    QPointer<OwnerLoginScreen> self(this);
    const Scanner scanner = m_collaborators.scanner;
    // The scanner returns when it is done, and the screen may disappear while it is open, so
    // `self` is tested along with the result. Without a code nothing changes and no message
    // appears.
    const std::optional<QString> code = scanner(this);
    if (!code || !self)
        co_return;
    const std::optional<QString> token = LoginQrPayload::tokenOf(*code);
    if (!token) {
        // A code of another kind is reported in a passing message; the error box, the form and the
        // cloud stay untouched.
        QivSnackBar::show(this, QString::fromUtf8(kQrInvalid), QivDialogType::error);
        co_return;
    }
    // Locked from here on, not before the scan, so a scan that is given up or fails leaves nothing
    // to undo.
    beginBusy(QStringLiteral("Memverifikasi QR..."));

    const Redeem redeem = m_collaborators.redeemPairing;
    std::optional<OrderedJson> answer = co_await redeem(*token);
    if (!self)
        co_return;
    co_await afterAuthResponse(std::move(answer), QString::fromUtf8(kQrRefused));
}

// The common end of both sign-ins; they differ just in the message for a missing answer. The
// parameters are taken by value because a coroutine can run on after the caller's temporaries are
// gone.
QCoro::Task<void> OwnerLoginScreen::afterAuthResponse(std::optional<OrderedJson> answer, QString failureMessage)
{
    if (!answer) {
        // Unlocks the form for another try. Caption and fraction are cleared as well, so nothing
        // of this attempt is left.
        m_isLoading = false;
        m_progressText.reset();
        m_progressValue.reset();
        m_errorText = failureMessage;
        refresh();
        co_return;
    }

    // A new cloud session has begun: the expired-session warning is over.
    m_auth.dismissSessionExpiredWarningOnReauth();
    // Just the usable entries count: a list of one object and one number gives size 1, and that
    // outlet is taken without asking.
    const QList<OrderedJson> outlets = outletsOf(*answer);

    // Three cases: with two or more the outlet stored earlier decides, or else the owner; a single
    // one is taken directly; with none the download starts without a selection made here.
    if (outlets.size() >= 2) {
        m_auth.setAvailableOutlets(outlets);
        const std::optional<QString> stored = m_preferences.getString(PreferenceKeys::SelectedOutletId);
        // Points into `outlets`, which must therefore stay unchanged for as long as `match` is
        // used.
        const OrderedJson *match = nullptr;
        // An empty stored id must not be compared: textOf() returns an empty text for an outlet
        // without an id, and the two would match.
        if (stored && !stored->isEmpty()) {
            for (const OrderedJson &outlet : outlets) {
                if (textOf(outlet, "id") == *stored) {
                    match = &outlet;
                    break;
                }
            }
        }
        if (!match) {
            // The outlet selection leads on to the download itself.
            Q_EMIT replaceWithOutletSelectionRequested(outlets);
            co_return;
        }
        // On false the switch has already been requested, so the download below must not start.
        if (!selectUnlessSwitching(textOf(*match, "id"), textOf(*match, "name")))
            co_return;
    } else if (outlets.size() == 1) {
        if (!selectUnlessSwitching(textOf(outlets.first(), "id"), textOf(outlets.first(), "name")))
            co_return;
    }
    co_await runFullSyncThenNavigate();
}

bool OwnerLoginScreen::selectUnlessSwitching(const QString &id, const QString &name)
{
    // A till without this function is treated like one that holds no outlet.
    const std::optional<QString> held = m_collaborators.heldOutletId ? m_collaborators.heldOutletId() : std::nullopt;
    // With "7" held, choosing "9" requests the switch and leaves m_auth alone, while choosing "7"
    // goes on to the selection below. The comparison is by text, so the ids must come in the form
    // textOf() gives.
    if (held && !held->isEmpty() && *held != id) {
        // Another outlet's data is on this till: downloading now would mix
        // the two and upload its unsent rows under the new outlet.
        Q_EMIT replaceWithOutletSwitchRequested(id, name);
        return false;
    }
    m_auth.selectOutlet(id, name);
    return true;
}

QCoro::Task<void> OwnerLoginScreen::runFullSyncThenNavigate()
{
    QPointer<OwnerLoginScreen> self(this);
    // What is needed during or right after the wait is taken out of the members first. The
    // provider is a reference, not a copy, and must outlive this coroutine.
    AuthProvider &auth = m_auth;
    const FullDownload download = m_collaborators.fullDownload;
    const std::chrono::milliseconds limit = m_collaborators.fullDownloadLimit;
    ApiSyncService::ProgressCallback progress = progressCallback();

    // Waits for the download, but by default no longer than 60000 ms, one minute. A failure or
    // timeout comes back as text, is logged and does not stop the way to the employee sign-in, so
    // a slow cloud can't lock the till.
    const std::optional<QString> failure = co_await BoundedTask::waitAtMost(download(std::move(progress)), limit);
    if (failure)
        QIV_DEBUG("OwnerLogin") << "fullSyncWithProgress gagal/timeout, lanjut tanpa blokir: " + *failure;
    if (!self)
        co_return;
    // Comes after the wait and before the route request, so the employee sign-in opens on the
    // reloaded users.
    auth.reloadUsers();
    // Tested again because reloadUsers() runs code outside this class, which could take the screen
    // down.
    if (!self)
        co_return;
    // The last step, since the receiver may replace the screen; no member is used after it.
    Q_EMIT replaceWithRouteRequested(QString::fromLatin1(kEmployeeLoginRoute));
}

// --- answer reading ----------------------------------------------------------

QList<OrderedJson> OwnerLoginScreen::outletsOf(const OrderedJson &answer)
{
    QList<OrderedJson> outlets;
    // Each shape that can't hold outlets ends in an empty list, not an error, so the sign-in goes
    // on as one without outlets.
    if (!answer.is_object())
        return outlets;
    const auto list = answer.find("outlets");
    if (list == answer.end() || !list->is_array())
        return outlets;
    for (const OrderedJson &outlet : *list) {
        if (outlet.is_object())
            outlets.append(outlet);
        else
            QIV_DEBUG("OwnerLogin") << "Outlet yang bukan objek dilewati";
    }
    return outlets;
}

QString OwnerLoginScreen::textOf(const OrderedJson &outlet, const char *key)
{
    // A missing value becomes an empty text, so callers can't tell it from an empty one.
    return JsonUtil::string(outlet, key).value_or(QString());
}
