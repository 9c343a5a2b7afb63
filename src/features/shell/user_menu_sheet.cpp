/*
 * Fills a panel at the bottom edge of the shell with the signed-in user, a lock and a sign-out
 * button and, if a shift is open today, its start, its opening cash and a button to close it.
 * populate() discards the old content and reads everything afresh from the AuthProvider, so the
 * sheet holds no session data of its own. panelGeometry() takes its height from the content
 * populate() has built. The buttons leave the session untouched and only emit signals.
 */
#include "features/shell/user_menu_sheet.h"

#include "features/shell/shell_rules.h"
#include "providers/auth_provider.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxSheetWidth = 520;

} // namespace

// Keeps a reference to auth, not a copy, so the provider must outlive the sheet.
UserMenuSheet::UserMenuSheet(const AuthProvider &auth, QWidget *shell) : ShellOverlay(shell), m_auth(auth)
{
    setObjectName(QStringLiteral("userMenuSheet"));
    setStyleSheet(QivTheme::css(QStringLiteral("#menuAvatar { background:@primary; color:white; border-radius:22px;"
                                               " font-weight:700; }"
                                               "QPushButton#menuCloseShift { background:@primary; color:white;"
                                               " border:none; border-radius: @radiusButton; font-weight:600; }"
                                               "QPushButton#menuSignOut { background:transparent; color:@error;"
                                               " border:1px solid @error; border-radius: @radiusButton; }")));
    // Only the top corners are rounded, since the panel's lower edge lies on the shell's lower
    // edge.
    panel()->setStyleSheet(QStringLiteral("#overlayPanel { background: %1; border-top-left-radius: 18px;"
                                          " border-top-right-radius: 18px; }")
                               .arg(QivTheme::surface().name()));
}

// Centres the panel horizontally and rests it on the bottom of the area, never larger than the
// area. With an area of 800x600 at (0, 0) and a size hint 300 high, the width is 520, the left
// edge (800 - 520) / 2 = 140 and the top 599 + 1 - 300 = 300. The + 1 is needed because
// QRect::bottom() is the last row inside the rectangle, not the one after it.
QRect UserMenuSheet::panelGeometry(const QRect &area) const
{
    const int width = qMin(kMaxSheetWidth, area.width());
    const int height = qMin(panel()->sizeHint().height(), area.height());
    return { area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height };
}

// May run repeatedly. The old buttons are deleted at once, so it must not be called from inside
// one of their clicked handlers.
void UserMenuSheet::populate()
{
    QWidget *content = panel();
    // Direct children only: each takes its own children with it, and a list that also held those
    // would delete them twice.
    qDeleteAll(content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget refuses a second layout while it still has one, so the old one has to go before the
    // new column is made. On the first run this may be null, which delete accepts.
    delete content->layout();

    const std::optional<User> &user = m_auth.currentUser();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto *userRow = new QHBoxLayout;
    auto *avatar = new QLabel(ShellRules::userInitial(user), content);
    avatar->setObjectName(QStringLiteral("menuAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(44, 44);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = new QLabel(user ? user->name : QString(), content);
    name->setObjectName(QStringLiteral("menuUserName"));
    QivTheme::setRole(name, QivTheme::Role::Title);
    auto *role = new QLabel(user ? user->roleLabel() : QString(), content);
    role->setObjectName(QStringLiteral("menuUserRole"));
    QivTheme::setRole(role, QivTheme::Role::Caption);
    names->addWidget(name);
    names->addWidget(role);
    userRow->addWidget(avatar);
    userRow->addLayout(names, 1);
    column->addLayout(userRow);

    auto *lock = new QPushButton(QStringLiteral("Kunci Layar"), content);
    lock->setIcon(QivIcons::icon(QivIcons::Shape::Lock, QivTheme::primary(), 18));
    lock->setObjectName(QStringLiteral("menuLock"));
    lock->setProperty("qivRole", QStringLiteral("outlined"));
    lock->setMinimumHeight(42);
    // The signal is emitted after close(), so the sheet must still exist when close() returns.
    connect(lock, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT lockRequested();
    });
    column->addWidget(lock);

    if (m_auth.isShiftOpenToday()) {
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("menuShiftBox"));
        // Makes Qt paint the style sheet's background on this plain container widget.
        box->setAttribute(Qt::WA_StyledBackground, true);
        box->setStyleSheet(QivTheme::css(QStringLiteral("#menuShiftBox { background:@successFill; border-radius:10px; }"
                                                        " QLabel { color:@successDeep; font-weight:600; }")));
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(12, 8, 12, 8);
        // If the provider has no start time, the box shows the current time instead.
        const QDateTime start = m_auth.shiftStartTime().value_or(Clock::now());
        auto *timer = new QLabel(box);
        // A label takes a pixmap, which has one fixed resolution, so the screen's pixel ratio is
        // passed along.
        timer->setPixmap(QivIcons::pixmap(QivIcons::Shape::Timer, QivTheme::successDeep(), 16, devicePixelRatioF()));
        boxRow->addWidget(timer);
        auto *opened = new QLabel(QStringLiteral("Buka: ") + DateFormatter::formatOutletTime(start), box);
        opened->setObjectName(QStringLiteral("menuShiftOpened"));
        auto *cash
            = new QLabel(QStringLiteral("Modal: ") + CurrencyFormatter::formatCompact(m_auth.initialCash()), box);
        cash->setObjectName(QStringLiteral("menuShiftCash"));
        boxRow->addWidget(opened, 1);
        boxRow->addWidget(cash);
        column->addWidget(box);

        auto *closeShift = new QPushButton(QStringLiteral("Tutup Kasir"), content);
        closeShift->setIcon(QivIcons::icon(QivIcons::Shape::Lock, Qt::white, 18));
        closeShift->setObjectName(QStringLiteral("menuCloseShift"));
        closeShift->setMinimumHeight(42);
        connect(closeShift, &QPushButton::clicked, this, [this] {
            close();
            Q_EMIT closeShiftRequested();
        });
        column->addWidget(closeShift);
    }

    auto *signOut = new QPushButton(QStringLiteral("Keluar"), content);
    signOut->setIcon(QivIcons::icon(QivIcons::Shape::Logout, QivTheme::error(), 18));
    signOut->setObjectName(QStringLiteral("menuSignOut"));
    signOut->setMinimumHeight(42);
    connect(signOut, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT signOutRequested();
    });
    column->addWidget(signOut);
    content->adjustSize();
}
