/*
 * Builds the sign-in form once in the constructor and from then on lets refresh() bring it in line
 * with the input and the sign-in state. Edits in the two text fields and the changed signal of
 * AuthProvider both lead to refresh(), which sets the back arrow, the heading size, the submit
 * button and the error banner. The form signs nobody in itself: a click on the button sends out
 * submitRequested, and the outcome is read back from isLoading() and error() of the provider. The
 * cloud service serves only to find the page behind the two links.
 */
#include "features/auth/admin_login_form.h"

#include "cloud/api_sync_service.h"
#include "providers/auth_provider.h"
#include "ui/widgets/login_icons.h"
#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_dialog_type.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The @ marks are theme tokens, not Qt style sheet syntax, so this text has to pass through
// QivTheme::css before setStyleSheet; kLinkStyle holds none and is set as it stands.
const char *const kFieldStyle = "QLineEdit { background: @onPrimary/38; color: white; border: 1px solid @onPrimary/64;"
                                " border-radius: 12px; padding: 10px; }";

// Links, not buttons: no fill and no button padding (the theme's 20-pixel
// side padding cut "Daftar sekarang" at both ends).
const QString kLinkStyle = QStringLiteral("QPushButton { background: transparent; color: white; border: none;"
                                          " padding: 2px 2px; text-decoration: underline; }");

QLabel *inputLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QivTheme::textFont(12, QFont::DemiBold));
    label->setStyleSheet(QivTheme::css(QStringLiteral("color: @onPrimary/220; background: transparent;")));
    return label;
}

// The icon is a leading action inside the field, so Qt moves the text aside to make room for it.
// Echo mode, input hints and object name differ between the two inputs and are left to the caller.
QLineEdit *textField(const QString &hint, LoginIcons::Shape icon, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    field->setStyleSheet(QivTheme::css(QString::fromLatin1(kFieldStyle)));
    field->setMinimumHeight(46);
    field->addAction(LoginIcons::icon(icon, Qt::white), QLineEdit::LeadingPosition);
    return field;
}

} // namespace

AdminLoginForm::AdminLoginForm(AuthProvider &auth, ApiSyncService *cloud, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_cloud(cloud)
{
    setObjectName(QStringLiteral("adminLoginForm"));
    setMaximumWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, Qt::white, 22));
    m_back->setIconSize(QSize(22, 22));
    m_back->setToolTip(QStringLiteral("Kembali"));
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    heading->addWidget(m_back);
    m_welcome = new QLabel(QStringLiteral("Selamat Datang!"), this);
    m_welcome->setObjectName(QStringLiteral("welcomeLabel"));
    m_welcome->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    heading->addWidget(m_welcome, 1);
    column->addLayout(heading);
    auto *lead = new QLabel(QStringLiteral("Masuk untuk melanjutkan ke aplikasi kasir"), this);
    lead->setStyleSheet(QivTheme::css(QStringLiteral("color: @onPrimary/200; background: transparent;")));
    column->addWidget(lead);
    column->addSpacing(8);

    column->addWidget(inputLabel(QStringLiteral("Email"), this));
    m_email = textField(QStringLiteral("admin@usahaanda.id"), LoginIcons::Shape::Person, this);
    m_email->setObjectName(QStringLiteral("emailField"));
    // The hints steer an on-screen keyboard and validate nothing: text from a hardware keyboard
    // reaches submitRequested whatever its form.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(m_email);

    column->addWidget(inputLabel(QStringLiteral("Password"), this));
    m_password = textField(QStringLiteral("••••••••"), LoginIcons::Shape::Lock, this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    // The eye button is a child of the field, placed by a layout set on the field itself; the
    // stretch before it pushes it to the right edge, 8 pixels in.
    m_eye = new QToolButton(m_password);
    m_eye->setObjectName(QStringLiteral("togglePasswordButton"));
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    auto *eyeLayout = new QHBoxLayout(m_password);
    eyeLayout->setContentsMargins(0, 0, 8, 0);
    eyeLayout->addStretch(1);
    eyeLayout->addWidget(m_eye);
    connect(m_eye, &QToolButton::clicked, this, &AdminLoginForm::toggleObscure);
    column->addWidget(m_password);

    auto *options = new QHBoxLayout;
    m_remember = new QivCheckBox(QStringLiteral("Ingat saya"), this);
    m_remember->setObjectName(QStringLiteral("rememberCheck"));
    m_remember->setStyleSheet(QStringLiteral("QCheckBox { color: white; background: transparent; }"));
    // The choice is only mirrored here. submitRequested does not carry it, so a receiver that
    // needs it must ask rememberMe().
    connect(m_remember, &QCheckBox::toggled, this, [this](bool on) { m_rememberMe = on; });
    options->addWidget(m_remember);
    options->addStretch(1);
    auto *forgot = new QPushButton(QStringLiteral("Lupa Password?"), this);
    forgot->setObjectName(QStringLiteral("forgotPasswordLink"));
    forgot->setFlat(true);
    forgot->setCursor(Qt::PointingHandCursor);
    forgot->setStyleSheet(kLinkStyle);
    connect(forgot, &QPushButton::clicked, this, &AdminLoginForm::openSupportPage);
    options->addWidget(forgot);
    column->addLayout(options);

    m_submit = new QPushButton(QStringLiteral("MASUK"), this);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setFixedHeight(50);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setFont(QivTheme::textFont(14, QFont::Bold));
    m_submit->setStyleSheet(QivTheme::css(
        QStringLiteral("QPushButton { background: white; color: @primaryPressed; border-radius: @radiusCard; }"
                       "QPushButton:disabled { background: @onPrimary/110;"
                       " color: @primaryPressed/140; }")));
    // Both texts are read at the moment of the click. Only the e-mail is trimmed; a space at
    // either end of a password may belong to it and is passed on.
    connect(m_submit, &QPushButton::clicked, this,
        [this] { Q_EMIT submitRequested(m_email->text().trimmed(), m_password->text()); });
    column->addWidget(m_submit);

    auto *scan = new QPushButton(QStringLiteral("SCAN QR"), this);
    scan->setObjectName(QStringLiteral("scanQrButton"));
    scan->setFixedHeight(50);
    scan->setIcon(LoginIcons::icon(LoginIcons::Shape::QrScanner, Qt::white));
    scan->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: transparent; color: white; border: 1px solid "
                                     "@onPrimary/150; border-radius: 12px; font-weight: 600; }")));
    connect(scan, &QPushButton::clicked, this, [this] {
        QivSnackBar::show(
            this, QStringLiteral("Fitur scan QR belum tersedia — gunakan email & password."), QivDialogType::info);
    });
    column->addWidget(scan);

    m_errorBanner = new QFrame(this);
    m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
    // QLabel is itself a QFrame, so a selector without the object name would draw the border
    // around the icon and the text as well.
    m_errorBanner->setStyleSheet(
        QivTheme::css(QStringLiteral("QFrame#errorBanner { background: @error/60;"
                                     " border: 1px solid @onPrimary/90; border-radius: 10px; }")));
    auto *bannerRow = new QHBoxLayout(m_errorBanner);
    auto *bannerIcon = new QLabel(m_errorBanner);
    bannerIcon->setPixmap(LoginIcons::pixmap(LoginIcons::Shape::Error, Qt::white, 18));
    bannerRow->addWidget(bannerIcon);
    m_errorText = new QLabel(m_errorBanner);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setWordWrap(true);
    // The message comes from the provider; as plain text, characters such as < or & in it are
    // shown literally and not taken for markup.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setStyleSheet(QStringLiteral("color: white; background: transparent; border: none;"));
    bannerRow->addWidget(m_errorText, 1);
    column->addWidget(m_errorBanner);

    auto *signUp = new QHBoxLayout;
    signUp->setSpacing(0);
    signUp->addStretch(1);
    auto *noAccount = new QLabel(QStringLiteral("Belum punya akun? "), this);
    noAccount->setStyleSheet(QivTheme::css(QStringLiteral("color: @onPrimary/200; background: transparent;")));
    signUp->addWidget(noAccount);
    // The trailing underscore is needed because register is a reserved word in C++.
    auto *register_ = new QPushButton(QStringLiteral("Daftar sekarang"), this);
    register_->setObjectName(QStringLiteral("signUpLink"));
    register_->setFlat(true);
    register_->setCursor(Qt::PointingHandCursor);
    // The second rule has the same selector, so Qt merges the two: the link keeps the shared look
    // and only gains the bold weight.
    register_->setStyleSheet(kLinkStyle + QStringLiteral("QPushButton { font-weight: 700; }"));
    connect(register_, &QPushButton::clicked, this, &AdminLoginForm::openSupportPage);
    signUp->addWidget(register_);
    signUp->addStretch(1);
    column->addLayout(signUp);

    // Connected after all widgets exist, because refresh() touches the arrow, the button and the
    // banner without checking them for null. With the form as receiver, Qt drops the provider's
    // connection when the form is destroyed.
    connect(m_email, &QLineEdit::textChanged, this, &AdminLoginForm::refresh);
    connect(m_password, &QLineEdit::textChanged, this, &AdminLoginForm::refresh);
    connect(&m_auth, &AuthProvider::changed, this, &AdminLoginForm::refresh);
    // Starts from the opposite value so that the toggle ends at hidden and sets echo mode and icon
    // in the same place as a click does. Without this line the header's default of true would flip
    // and the password would start out readable.
    m_obscure = false;
    toggleObscure();
    refresh();
}

// The banner's own visibility decides, not the label's text. isVisibleTo(this) ignores whether the
// form is on screen, so the answer is also right before the form is first shown.
QString AdminLoginForm::errorText() const
{
    return m_errorBanner->isVisibleTo(this) ? m_errorText->text() : QString();
}

// Reads everything afresh and keeps nothing from the last run, so it may be called at any time and
// any number of times. It changes neither text field and therefore cannot set itself off again
// through textChanged.
void AdminLoginForm::refresh()
{
    // The back arrow stands only where the till has employees (all of role "staff").
    const bool hasUsers = !m_auth.users().isEmpty();
    m_back->setVisible(hasUsers);
    // The heading shares its row with the arrow: 20 when the arrow is shown, 26 when it has the
    // row to itself.
    m_welcome->setFont(QivTheme::textFont(hasUsers ? 20 : 26, QFont::Bold));

    const bool loading = m_auth.isLoading();
    // Disabled while a sign-in runs, so a second click cannot send another request. When loading
    // ends, the next refresh() enables it again if both fields still hold text.
    m_submit->setEnabled(!loading && !m_email->text().isEmpty() && !m_password->text().isEmpty());
    m_submit->setText(loading ? QStringLiteral("…") : QStringLiteral("MASUK"));

    const std::optional<QString> &error = m_auth.error();
    m_errorText->setText(error.value_or(QString()));
    // The presence of an error counts, not its length: an error holding an empty string still
    // shows the banner, and only an absent one hides it.
    m_errorBanner->setVisible(error.has_value());
}

// Flips the flag first, then derives echo mode and icon from it, so the three stay in step. The
// crossed-out eye stands for the current state, hidden, and not for what a click would do. The
// typed password is kept.
void AdminLoginForm::toggleObscure()
{
    m_obscure = !m_obscure;
    m_password->setEchoMode(m_obscure ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(LoginIcons::icon(m_obscure ? LoginIcons::Shape::EyeOff : LoginIcons::Shape::Eye, Qt::white));
}

void AdminLoginForm::openSupportPage()
{
    // The operator's web front lives at the cloud's address without "/api".
    if (!m_cloud)
        return;
    // The test guards the cut, since chop(4) would take four characters off any address. A base
    // ending in "till/api" gives "till"; one ending in "/api/" does not match and is opened
    // unchanged.
    QString page = m_cloud->baseUrl();
    if (page.endsWith(QLatin1String("/api")))
        page.chop(4);
    QDesktopServices::openUrl(QUrl(page));
}
