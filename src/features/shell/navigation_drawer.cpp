/*
 * Builds the drawer's panel from a stored list of entries and the signed-in user. setItems only
 * remembers the list while the drawer is closed; populate turns it into widgets on opening, or at
 * once when the drawer is already open. populate discards the previous content and lays out a
 * head, a scrolling list and a footer, reading the user afresh on every run. A click hides the
 * drawer and emits a signal, and an entry reports its position in the stored list, so the receiver
 * must resolve that index against the same list.
 */
#include "features/shell/navigation_drawer.h"

#include "providers/auth_provider.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The fixed 36 px side and the 18 px radius of the #drawerAvatar style make this a circle; change
// one together with the other.
QLabel *avatar(const QString &initial, QWidget *parent)
{
    auto *label = new QLabel(initial, parent);
    label->setObjectName(QStringLiteral("drawerAvatar"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(36, 36);
    return label;
}

// An entry's pictogram in a small rounded square, tinted when selected.
QIcon entryTile(QivIcons::Shape shape, bool selected)
{
    constexpr int kTile = 32;
    constexpr qreal kRatio = 2.0;
    // The pixmap holds 64 by 64 device pixels but, with its ratio of 2, is painted in 32 by 32
    // logical units, so the tile stays sharp on dense screens.
    QPixmap tile(kTile * kRatio, kTile * kRatio);
    tile.setDevicePixelRatio(kRatio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = selected ? QivTheme::primary() : QivTheme::inputFill();
    // Only the selected tile is made translucent; the glyph on it uses the same primary colour at
    // full strength and would vanish on an opaque fill.
    if (selected)
        fill.setAlphaF(0.16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, kTile, kTile), 8, 8);
    const QColor ink = selected ? QivTheme::primary() : QivTheme::textSecondary();
    // An offset of 7 centres the 18 px glyph in the tile: (32 - 18) / 2 = 7.
    painter.drawPixmap(QPointF(7, 7), QivIcons::pixmap(shape, ink, 18, kRatio));
    painter.end();
    return QIcon(tile);
}

} // namespace

// The user is read through the auth reference on each populate, so the provider must outlive the
// drawer. The style sheet set here reaches the panel's later content by object name, which is why
// populate has to keep those names.
NavigationDrawer::NavigationDrawer(const AuthProvider &auth, QWidget *shell) : ShellOverlay(shell), m_auth(auth)
{
    setObjectName(QStringLiteral("navigationDrawer"));
    setStyleSheet(QivTheme::css(QStringLiteral("#drawerAvatar { background:@primary; color:white; border-radius:18px;"
                                               " font-weight:700; }"
                                               "#drawerTitle { font-weight:700; font-size:15pt; }"
                                               "QPushButton#drawerCloseShift { color:@error; border-color:@error; }"
                                               "#navigationDrawerIcon { background:@primary; color:white;"
                                               " border-radius: @radiusButton; font-weight:800; }")));
}

void NavigationDrawer::setItems(const QList<ShellRules::NavItem> &items, int selectedIndex)
{
    m_items = items;
    m_selected = selectedIndex;
    // A closed drawer needs no rebuild, because open() runs populate before showing the panel.
    if (isOpen())
        populate();
}

// Takes the full height at the left edge, at most kWidth wide: a 1024 px area gives a 290 px
// panel, a 240 px area is covered completely.
QRect NavigationDrawer::panelGeometry(const QRect &area) const
{
    return { area.left(), area.top(), qMin(kWidth, area.width()), area.height() };
}

void NavigationDrawer::populate()
{
    QWidget *content = panel();
    // Only direct children are listed, since each deletes its own descendants; a recursive list
    // would delete nested widgets twice. The layout goes as well, because a widget that still has
    // one does not accept another.
    qDeleteAll(content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete content->layout();

    // May be empty when nobody is signed in: the role line is then blank and the avatar shows "?".
    const std::optional<User> &user = m_auth.currentUser();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);

    auto *head = new QWidget(content);
    head->setObjectName(QStringLiteral("drawerHead"));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 18, 16, 14);
    auto *icon = new QLabel(QStringLiteral("Q"), head);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(40, 40);
    icon->setObjectName(QStringLiteral("navigationDrawerIcon"));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("QIV POS"), head);
    title->setObjectName(QStringLiteral("drawerTitle"));
    auto *role = new QLabel(user ? user->roleLabel() : QString(), head);
    role->setObjectName(QStringLiteral("drawerRole"));
    QivTheme::setRole(role, QivTheme::Role::Caption);
    titles->addWidget(title);
    titles->addWidget(role);
    headRow->addWidget(icon);
    headRow->addLayout(titles, 1);
    headRow->addWidget(avatar(ShellRules::userInitial(user), head));
    column->addWidget(head);

    auto *list = new QWidget(content);
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(10, 6, 10, 6);
    entries->setSpacing(4);
    for (int i = 0; i < m_items.size(); ++i) {
        const bool selected = i == m_selected;
        auto *entry = new QPushButton(QStringLiteral("  ") + m_items[i].label, list);
        entry->setObjectName(QStringLiteral("drawerItem_%1").arg(i));
        entry->setIcon(entryTile(m_items[i].icon, selected));
        entry->setIconSize(QSize(32, 32));
        // A click toggles a checkable button, even the selected one. That state does not last, as
        // the next opening builds the entries again from m_selected.
        entry->setCheckable(true);
        entry->setChecked(selected);
        entry->setMinimumHeight(44);
        QColor tint = QivTheme::primary();
        tint.setAlphaF(0.10);
        // The tint is written as HexArgb because the plain colour name drops the alpha, which
        // would turn the 10 percent tint into solid primary behind text of the same colour.
        entry->setStyleSheet(
            QStringLiteral("QPushButton { text-align:left; padding:4px 8px; border:none; border-radius:10px;"
                           " background:%1; color:%2; font-weight:%3; }")
                .arg(selected ? tint.name(QColor::HexArgb) : QStringLiteral("transparent"),
                    selected ? QivTheme::primary().name() : QivTheme::textOnSurface().name(),
                    selected ? QStringLiteral("700") : QStringLiteral("400")));
        // Closing comes first for a reason: if the receiver answers with setItems, the drawer is
        // already hidden and only stores the list. Were it still open, populate would delete this
        // very button while its click is being handled. The index is captured by value, since the
        // loop variable is gone by then.
        connect(entry, &QPushButton::clicked, this, [this, i] {
            close();
            Q_EMIT itemChosen(i);
        });
        entries->addWidget(entry);
    }
    // The stretch keeps a short list at the top instead of spreading the entries over the height.
    entries->addStretch(1);
    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the viewport's width, so the entries fill the drawer; a longer list
    // scrolls vertically only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list gets its layout before this call, as QScrollArea requires for its widget to be
    // visible. The scroll area owns the list from here on.
    scroll->setWidget(list);
    // The list takes all spare height, so the footer stays at the bottom and in sight however many
    // entries there are.
    column->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 0);
    auto *account = new QPushButton(QStringLiteral("Akun"), content);
    account->setObjectName(QStringLiteral("drawerAccount"));
    account->setProperty("qivRole", QStringLiteral("outlined"));
    account->setIcon(QivIcons::icon(QivIcons::Shape::Person, QivTheme::primary(), 18));
    account->setIconSize(QSize(18, 18));
    // "Tutup" ends the cashier's shift, not the drawer: the lock and the red
    // outline tell it apart from a close button.
    auto *closeShift = new QPushButton(QStringLiteral("Tutup"), content);
    closeShift->setObjectName(QStringLiteral("drawerCloseShift"));
    closeShift->setProperty("qivRole", QStringLiteral("outlined"));
    closeShift->setIcon(QivIcons::icon(QivIcons::Shape::Lock, QivTheme::error(), 18));
    closeShift->setIconSize(QSize(18, 18));
    closeShift->setToolTip(QStringLiteral("Tutup Kasir"));
    connect(account, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT accountRequested();
    });
    connect(closeShift, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT closeShiftRequested();
    });
    footer->addWidget(account, 1);
    footer->addWidget(closeShift, 1);
    column->addLayout(footer);
}
