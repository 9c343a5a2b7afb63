/*
 * Shows the signed-in account with a lock button and a logout button, or a single refusal line
 * when the role may not log out. The constructor fills in a default confirmation and then builds
 * the widgets once, so a later change of user does not alter the page. A logout click goes through
 * requestLogout, which asks first, and then runLogoutWithWipe, a coroutine that shows progress
 * while the injected runLogout does the work. Two flags guard both steps: m_refused is set during
 * the build, and m_running is held while a logout is under way.
 */
#include "features/settings/account_page.h"

#include "providers/auth_provider.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Long enough to note where the refused rows were kept.
constexpr int kKeptNoticeMs = 15000;

// Replaces a null string, not an empty one: QString() becomes "-", while a non-null empty string
// is shown as blank.
QString orDash(const QString &text)
{
    return text.isNull() ? QStringLiteral("-") : text;
}

} // namespace

AccountPage::AccountPage(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("accountPage"));
    // Filled in before any click can happen, because requestLogout calls confirmLogout without
    // testing it for empty.
    if (!m_with.confirmLogout) {
        // Comparing with an optional that holds true makes consent explicit: a "no" and a dialog
        // that ends without an answer both count as a refusal.
        m_with.confirmLogout = [](QWidget *context) {
            return QivDialog::show(context, QStringLiteral("Konfirmasi Logout"),
                       QStringLiteral("Anda yakin ingin keluar? Data yang belum sinkron akan diunggah dulu, lalu "
                                      "SELURUH data lokal di perangkat ini akan dihapus."),
                       QivDialogType::warning, QStringLiteral("Ya, Keluar"), QStringLiteral("Batal"))
                == std::optional<bool>(true);
        };
    }
    build();
}

void AccountPage::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A missing provider and a missing user both end up as an empty role. mayLogout has to refuse
    // that case, because the name, email and role are read from user further down without another
    // check.
    const std::optional<User> user = m_with.auth ? m_with.auth->currentUser() : std::nullopt;
    const std::optional<QString> role = user ? std::optional<QString>(user->role) : std::nullopt;
    if (!AccountLogout::mayLogout(role)) {
        // The logout methods are public, so hiding the buttons is not enough; this flag stops them
        // even when they are called directly.
        m_refused = true;
        auto *refusal = new QLabel(QStringLiteral("Hanya owner/admin yang dapat mengakses fitur ini."), this);
        refusal->setObjectName(QStringLiteral("accountRefusal"));
        refusal->setAlignment(Qt::AlignCenter);
        refusal->setWordWrap(true);
        QivTheme::setRole(refusal, QivTheme::Role::Caption);
        outer->addWidget(refusal);
        return;
    }

    auto *scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so the long warning wraps. With the
    // horizontal bar switched off, anything wider could not be scrolled into view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *warning = new QWidget(content);
    warning->setObjectName(QStringLiteral("logoutWarning"));
    warning->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the border and background to the box; a bare declaration would also
    // apply to the labels inside it.
    warning->setStyleSheet(QivTheme::css(QStringLiteral(
        "#logoutWarning { background: @dangerBlush; border: 1px solid @dangerBorder; border-radius: @radiusCard; }")));
    auto *warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(16, 14, 16, 14);
    warningRow->setSpacing(12);
    auto *warningIcon = new QLabel(warning);
    warningIcon->setPixmap(QivIcons::pixmap(QivIcons::Shape::WarningTriangleOutlined, QivTheme::error(), 24));
    warningRow->addWidget(warningIcon, 0, Qt::AlignTop);
    auto *warningTexts = new QVBoxLayout;
    auto *warningTitle = new QLabel(QStringLiteral("Logout Akun"), warning);
    warningTitle->setStyleSheet(
        QivTheme::css(QStringLiteral("color: @danger; font-weight: bold; font-size: @fontLg;")));
    warningTexts->addWidget(warningTitle);
    auto *warningText = new QLabel(
        QStringLiteral("Tindakan ini akan mengeluarkan akun dari aplikasi. Data transaksi akan disinkronkan ke server "
                       "terlebih dahulu, lalu SELURUH data lokal di perangkat ini (produk, transaksi, pengaturan) "
                       "akan dihapus -- gunakan kalau perangkat akan dipindahtangankan/dipakai outlet lain."),
        warning);
    warningText->setWordWrap(true);
    warningText->setStyleSheet(QivTheme::css(QStringLiteral("color: @dangerDeep; font-size: @fontMd;")));
    warningTexts->addWidget(warningText);
    warningRow->addLayout(warningTexts, 1);
    column->addWidget(warning);

    auto *account = new QWidget(content);
    account->setObjectName(QStringLiteral("accountCard"));
    account->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(account, QivTheme::Role::Card);
    auto *accountRow = new QHBoxLayout(account);
    accountRow->setContentsMargins(16, 14, 16, 14);
    accountRow->setSpacing(12);
    auto *personIcon = new QLabel(account);
    personIcon->setPixmap(QivIcons::pixmap(QivIcons::Shape::Person, QivTheme::primary(), 32));
    accountRow->addWidget(personIcon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new QLabel(orDash(user->name), account);
    name->setObjectName(QStringLiteral("accountName"));
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    names->addWidget(name);
    auto *email = new QLabel(orDash(user->email), account);
    email->setObjectName(QStringLiteral("accountEmail"));
    QivTheme::setRole(email, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    names->addWidget(email);
    accountRow->addLayout(names, 1);
    auto *chip = new QLabel(AccountLogout::chipLabel(user->role), account);
    chip->setObjectName(QStringLiteral("accountRoleChip"));
    chip->setStyleSheet(
        QivTheme::css(QStringLiteral("background: @dangerSoft; color: @danger; font-weight: bold; "
                                     "font-size: @fontXs; border-radius: @radiusChip; padding: 3px 10px;")));
    accountRow->addWidget(chip);
    column->addWidget(account);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *lock = new QToolButton(content);
    lock->setObjectName(QStringLiteral("lockButton"));
    lock->setToolTip(QStringLiteral("Kunci"));
    lock->setFixedSize(48, 48);
    lock->setIcon(QivIcons::icon(QivIcons::Shape::Lock, QivTheme::primary(), 22));
    lock->setIconSize(QSize(22, 22));
    lock->setCursor(Qt::PointingHandCursor);
    lock->setStyleSheet(QivTheme::css(QStringLiteral(
        "QToolButton { background: @surface; border: 1.5px solid @primary; border-radius: @radiusButton; }")));
    connect(lock, &QToolButton::clicked, this, [this] {
        // The callback is tested at click time, so without one the button stays visible and does
        // nothing.
        if (m_with.openLockScreen)
            m_with.openLockScreen();
    });
    buttons->addWidget(lock);
    auto *logout = new QPushButton(QStringLiteral("Logout Akun"), content);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setFixedHeight(48);
    logout->setIcon(QivIcons::icon(QivIcons::Shape::Logout, QivTheme::onPrimary(), 20));
    logout->setCursor(Qt::PointingHandCursor);
    QivTheme::setRole(logout, QivTheme::Role::DangerButton);
    connect(logout, &QPushButton::clicked, this, &AccountPage::requestLogout);
    buttons->addWidget(logout, 1);
    column->addLayout(buttons);
    column->addStretch(1);

    // The scroll area takes ownership of content here, which is why content was created without a
    // parent.
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

// The path for the button: the confirmation comes first, and the coroutine starts after a yes.
void AccountPage::requestLogout()
{
    // The order matters: both flags are tested before confirmLogout, so a refused page or a
    // running logout does not open the dialog.
    if (m_refused || m_running || !m_with.confirmLogout(this))
        return;
    // The returned task is dropped. A QCoro task starts at once and carries on by itself after its
    // first wait.
    runLogoutWithWipe();
}

// Tests the flags again because it can be called without requestLogout. m_running is tested and
// set with no wait in between, so a second call during a logout returns at once.
QCoro::Task<void> AccountPage::runLogoutWithWipe()
{
    if (m_refused || m_running || !m_with.runLogout)
        co_return;
    m_running = true;
    // The page and the progress dialog can both be destroyed during the wait, so each is held by a
    // QPointer that turns null when its object goes.
    const QPointer<AccountPage> self(this);
    QPointer<QivLoadingDialog> progress = QivDialog::showLoading(this, AccountLogout::sendingText());
    // Named before the wait: GCC 12 destroys a lambda written inside a
    // co_await statement twice, and the second release of this QPointer's
    // guard frees it under the dialog (a corrupted heap in release builds).
    std::function<void(const QString &)> report = [progress](const QString &text) {
        if (progress)
            progress->setMessage(text);
    };
    const AccountLogout::Outcome outcome = co_await m_with.runLogout(std::move(report));
    // Done before the test of self: progress lives in the coroutine's own frame, so the dialog is
    // finished even when the page is already gone.
    if (progress)
        progress->finish();
    // From here on the code touches members, which is valid only while the page still exists.
    if (!self)
        co_return;
    // Cleared for every outcome, so a refused logout can be tried again from the same page.
    m_running = false;
    // A logout that did not go through shows its reason and stops here, leaving the page open and
    // the owner login uncalled.
    if (!outcome.signedOut) {
        QivSnackBar::show(this, outcome.refusal, QivDialogType::warning);
        co_return;
    }
    // Shown on the window, which outlives this page: the owner login follows.
    if (!outcome.notice.isEmpty())
        QivSnackBar::show(window(), outcome.notice, QivDialogType::info, kKeptNoticeMs);
    // Kept as the last step because the callback replaces the pages, this one included; no member
    // is used after it.
    if (m_with.toOwnerLogin)
        m_with.toOwnerLogin();
}
