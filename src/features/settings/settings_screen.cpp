/*
 * Shows the settings as a menu, a page or both, depending on the window's width and on what
 * SettingsScreenState has selected. Taps on rows and back controls go to the state, whose changed
 * signal runs rebuild. That compares the wanted Frame with the one on show and either moves the
 * highlight or builds a new body, and refreshContent fills the content area with the welcome text,
 * a product tab or a sub-page. Before a page is built, missingServices checks the collaborators it
 * needs, and a gap leads to a page that names them.
 */
#include "features/settings/settings_screen.h"

#include "features/settings/devices_page.h"
#include "features/settings/receipt_and_fees_page.h"
#include "features/settings/settings_icons.h"
#include "features/settings/settings_menu_row.h"
#include "features/settings/settings_screen_state.h"
#include "features/settings/sync_data_page.h"
#include "providers/auth_provider.h"
#include "ui/widgets/missing_services_page.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The whole bar answers a tap, not only its arrow.
class SettingsBackBar : public QWidget
{
public:
    // `onTap` must hold a callable, since it is called without a check and an empty std::function
    // would throw.
    explicit SettingsBackBar(std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release still arrives here after the pointer has slid off the bar, so letting go
        // outside cancels the tap.
        if (rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The scroll area takes ownership of `content` and fits it to the viewport. With the horizontal
// bar off, content whose minimum width exceeds the viewport is cut off at the side. `content`
// should have its layout before it is passed in, as both callers see to.
QWidget *settingsScroll(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    scroll->setWidget(content);
    return scroll;
}

QColor settingsTint(const QColor &accent, int alpha)
{
    return QivTheme::withAlpha(accent, alpha);
}

} // namespace

SettingsScreen::SettingsScreen(SettingsScreenState &state, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_state(state), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("SettingsScreen"));
    // Account collaborators that come without an auth provider use the screen's own; one that is
    // already set there is kept.
    if (!m_with.account.auth)
        m_with.account.auth = m_with.auth;
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    // The width is provisional until the widget is laid out. resizeEvent compares against this
    // value and rebuilds if the real width falls on the other side of the limit.
    m_wide = SettingsMenu::isWide(width());
    // Comes before the connect, so a change signalled while attaching cannot start an early
    // rebuild, and before the first rebuild, because buildEntryPage asks the state for its
    // printing and sync parts.
    m_state.attachPages(m_with.syncData, m_with.printing);
    connect(&m_state, &SettingsScreenState::changed, this, &SettingsScreen::rebuild);
    rebuild();
}

std::optional<User> SettingsScreen::currentUser() const
{
    return m_with.auth ? m_with.auth->currentUser() : std::nullopt;
}

// With nobody signed in the role is passed as absent, not as an empty string, and SettingsMenu
// decides what is visible then.
QList<int> SettingsScreen::visibleEntries() const
{
    const std::optional<User> user = currentUser();
    return SettingsMenu::visibleEntries(user ? std::optional<QString>(user->role) : std::nullopt);
}

QList<SettingsMenu::Entry> SettingsScreen::visibleProductTabs() const
{
    const std::optional<User> user = currentUser();
    // Without a user the stock right counts as false.
    return SettingsMenu::visibleProductTabs(user && user->canManageStock);
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the wide limit changes the structure; the layouts handle other resizes. m_wide
    // has to be updated before rebuild, because currentFrame reads it.
    if (SettingsMenu::isWide(width()) != m_wide) {
        m_wide = SettingsMenu::isWide(width());
        rebuild();
    }
}

// Collects what decides the structure of the body, so equal frames can share one body. The
// selected entry is not stored itself: moving between two ordinary entries in the wide layout
// gives an equal frame and keeps the menu, while choosing ProductsAndCategories flips productMenu
// and forces a new body. A change in the visible entries, for instance after another user signs
// in, also makes the frames differ.
SettingsScreen::Frame SettingsScreen::currentFrame() const
{
    Frame frame;
    frame.wide = m_wide;
    frame.productMenu = m_wide && m_state.selectedMenuIndex() == SettingsMenu::ProductsAndCategories;
    frame.menuAlone = !m_wide && m_state.selectedMenuIndex() < 0;
    frame.entries = visibleEntries();
    frame.tabCount = int(visibleProductTabs().size());
    return frame;
}

void SettingsScreen::rebuild()
{
    const Frame frame = currentFrame();
    // Same frame: only the highlight moves (animated) and the content changes.
    if (m_frame == frame && (m_contentHolder || frame.menuAlone)) {
        // Rows are numbered by tab in the product menu and by menu entry otherwise, so the
        // highlight has to come from the matching selection. With nothing selected the index is
        // negative and matches no row.
        const int chosen = frame.productMenu ? m_state.selectedProductTab() : m_state.selectedMenuIndex();
        for (const auto &[index, row] : std::as_const(m_rows)) {
            if (row)
                row->setChosen(index == chosen);
        }
        refreshContent();
        return;
    }
    m_frame = frame;
    // menuList appends to this list while the new body is built, so the old rows have to leave it
    // first. In the narrow layout with a page open it stays empty, as no menu is built.
    m_rows.clear();
    if (m_body) {
        // The tap that got here may have come from a child of the old body.
        m_body->hide();
        // Until the deferred deletion runs, the old body is still in m_outer; being hidden, it
        // takes no room from the new one.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("settingsBody"));
    m_outer->addWidget(m_body);

    if (frame.menuAlone) {
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(buildSettingsSideMenu());
        // A layout only shows what it gets on a later pass of the loop.
        m_body->show();
        m_outer->activate();
        return;
    }

    m_contentHolder = new QWidget(m_body);
    m_contentHolder->setObjectName(QStringLiteral("settingsContent"));
    auto *holder = new QVBoxLayout(m_contentHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    if (frame.wide) {
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        QWidget *menu = frame.productMenu ? buildProductSideMenu() : buildSettingsSideMenu();
        // m_menuWidth is set by menuList during the build just above, so it can't be read any
        // earlier. A widest row of 236 gives 236 + 24 + 12 = 272, which is used when it exceeds
        // kMenuWidth.
        menu->setFixedWidth(qMax(SettingsMenu::kMenuWidth, m_menuWidth));
        row->addWidget(menu);
        auto *divider = new QWidget(m_body);
        divider->setFixedWidth(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        QivTheme::setRole(divider, QivTheme::Role::Divider);
        row->addWidget(divider);
        row->addWidget(m_contentHolder, 1);
    } else {
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(buildNarrowBackBar());
        column->addWidget(m_contentHolder, 1);
    }
    // Has to follow the creation of the holder's layout, because refreshContent adds the new page
    // to it.
    refreshContent();
    m_body->show();
    m_outer->activate();
}

void SettingsScreen::refreshContent()
{
    // Without a holder there is nowhere to put a page, as when the screen has started narrow with
    // the menu alone.
    if (!m_contentHolder)
        return;
    if (m_content) {
        // Hidden at once so that it does not share the holder with its successor, but freed only
        // from the event loop, since the signal being handled may come from a widget inside this
        // page.
        m_content->hide();
        m_content->deleteLater();
    }
    const int index = m_state.selectedMenuIndex();
    // Below zero means that no entry is chosen; in the wide layout the welcome text then fills the
    // space beside the menu.
    if (index < 0)
        m_content = buildSettingsWelcome();
    else if (index == SettingsMenu::ProductsAndCategories)
        m_content = buildProductContent();
    else
        m_content = buildSubPage();
    m_contentHolder->layout()->addWidget(m_content);
    m_content->show();
}

// Builds a scrolling column of rows and leaves two results in members: the rows in m_rows, for
// moving the highlight later, and the width they need in m_menuWidth, for rebuild. `top` is
// optional and is measured along with the rows. A `chosen` that matches no index leaves each row
// neutral. Object names come from the prefix, such as settingsEntry3 for a row and
// settingsEntryList for the column.
QWidget *SettingsScreen::menuList(const QList<QPair<int, SettingsMenu::Entry>> &rows, int chosen, const QString &prefix,
    const std::function<void(int)> &onTap, QWidget *top)
{
    auto *content = new QWidget;
    content->setObjectName(prefix + QStringLiteral("List"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    int widest = 0;
    if (top) {
        // Style sheet padding and font count in the size hint only once the widget is polished,
        // which would otherwise not happen until it is shown.
        top->ensurePolished();
        widest = top->sizeHint().width();
        column->addWidget(top);
    }
    for (const auto &[index, entry] : rows) {
        auto *row = new SettingsMenuRow(entry, content);
        row->setObjectName(prefix + QString::number(index));
        row->setChosen(index == chosen);
        // Captures copies, because `onTap` refers to the caller's temporary and the row outlives
        // this call.
        connect(row, &SettingsMenuRow::clicked, this, [onTap, index] { onTap(index); });
        column->addWidget(row);
        // A guarded pointer, because the row belongs to the body and can be deleted while it is
        // still listed; rebuild skips the ones that have become null.
        m_rows.append({ index, QPointer<SettingsMenuRow>(row) });
        widest = qMax(widest, row->sizeHint().width());
    }
    // The margins, and room for the scroll bar of a short window.
    m_menuWidth = widest + 24 + 12;
    // Takes the spare height of a tall window, so the rows stay together at the top.
    column->addStretch(1);
    return settingsScroll(content, m_body);
}

// Rows carry their position in the full entry list even when entries between them are hidden, so a
// tapped number can go straight to chooseEntry: with 0, 2 and 5 visible, the rows are
// settingsEntry0, settingsEntry2 and settingsEntry5.
QWidget *SettingsScreen::buildSettingsSideMenu()
{
    QList<QPair<int, SettingsMenu::Entry>> rows;
    for (int index : visibleEntries())
        rows.append({ index, SettingsMenu::entries().at(index) });
    return menuList(rows, m_state.selectedMenuIndex(), QStringLiteral("settingsEntry"),
        [this](int index) { m_state.chooseEntry(index); });
}

QWidget *SettingsScreen::buildProductSideMenu()
{
    auto *back = new QPushButton(QStringLiteral("Kembali ke Pengaturan"));
    back->setObjectName(QStringLiteral("productMenuBack"));
    back->setCursor(Qt::PointingHandCursor);
    back->setMinimumHeight(44);
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::primary(), 18));
    // Padding and size of its own: the application's button padding and
    // larger type would not leave the menu room for the whole text.
    back->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: @primaryFill; color: @primary; "
                                                     "border: none; border-radius: @radiusButton; font-weight: bold; "
                                                     "font-size: 11pt; text-align: left; padding: 0 12px; }")));
    connect(back, &QPushButton::clicked, this, [this] { m_state.clearEntry(); });

    QList<QPair<int, SettingsMenu::Entry>> rows;
    const QList<SettingsMenu::Entry> tabs = visibleProductTabs();
    // Unlike the settings entries, tabs are numbered by their place among the visible ones.
    // buildProductContent resolves the selected number against the same filtered list, and the two
    // must stay in step or a tap would open another tab's page.
    for (int i = 0; i < tabs.size(); ++i)
        rows.append({ i, tabs.at(i) });
    return menuList(
        rows, m_state.selectedProductTab(), QStringLiteral("productTab"),
        [this](int index) { m_state.chooseProductTab(index); }, back);
}

QWidget *SettingsScreen::buildSettingsWelcome()
{
    auto *welcome = new QWidget;
    welcome->setObjectName(QStringLiteral("settingsWelcome"));
    auto *column = new QVBoxLayout(welcome);
    // This stretch and its twin at the end share the spare height equally, which keeps the block
    // centred vertically.
    column->addStretch(1);
    auto *icon = new QLabel(welcome);
    icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::Settings, QivTheme::borderStrong(), 96, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Pilih Menu Pengaturan"), welcome);
    title->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxxl);
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Klik menu di sebelah kiri untuk mulai"), welcome);
    hint->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(hint, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    column->addWidget(hint);
    column->addStretch(1);
    return welcome;
}

// The way back to the menu in the narrow layout, where the page takes its place. Clearing the
// selection makes menuAlone true, and rebuild then replaces the body this bar sits in while the
// bar is still handling the tap, which is why bodies are not deleted on the spot.
QWidget *SettingsScreen::buildNarrowBackBar()
{
    auto *bar = new SettingsBackBar([this] { m_state.clearEntry(); }, m_body);
    bar->setObjectName(QStringLiteral("settingsBackBar"));
    // Lets the style sheet paint the background and border of this otherwise bare widget. The id
    // selector below limits the rule to the bar; without it the labels inside would get a border
    // as well.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QivTheme::css(QStringLiteral("#settingsBackBar { background: @surface; "
                                                    "border-bottom: 1px solid @border; }")));
    bar->setFixedHeight(52);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto *arrow = new QLabel(bar);
    arrow->setPixmap(QivIcons::pixmap(QivIcons::Shape::ArrowBack, QivTheme::primary(), 22, devicePixelRatioF()));
    row->addWidget(arrow);
    auto *title = new QLabel(QStringLiteral("Pengaturan"), bar);
    title->setStyleSheet(QivTheme::css(QStringLiteral("color: @primary; font-weight: bold; font-size: @fontXl;")));
    row->addWidget(title, 1);
    return bar;
}

// `index` must be a valid position in SettingsMenu::entries(); a negative one, meaning no
// selection, is sent to the welcome page by refreshContent and does not get this far.
QWidget *SettingsScreen::buildSubPageHeader(int index)
{
    const SettingsMenu::Entry &entry = SettingsMenu::entries().at(index);
    const QColor accent = QColor::fromRgba(entry.accent);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("settingsSubPageHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QivTheme::css(QStringLiteral("#settingsSubPageHeader { background: @surface; "
                                                       "border-bottom: 1px solid @border; }")));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    auto *icon = new QLabel(header);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(SettingsIcons::pixmap(entry.icon, accent, 20, devicePixelRatioF()));
    // HexArgb writes the alpha into the colour text. The default format leaves it out, and the
    // tile would then be solid accent and swallow the picture, which is drawn in that same accent.
    icon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 8px;").arg(settingsTint(accent, 30).name(QColor::HexArgb)));
    row->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Pengaturan > ") + entry.label, header);
    title->setObjectName(QStringLiteral("settingsSubPageTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    row->addWidget(title, 1);
    return header;
}

QWidget *SettingsScreen::buildSubPage()
{
    const int index = m_state.selectedMenuIndex();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settingsSubPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSubPageHeader(index));

    QWidget *body = nullptr;
    // Has to come before the switch, whose cases call the std::function collaborators directly; an
    // empty one would throw instead of showing which service is absent.
    if (const QStringList missing = missingServices(index, m_with); !missing.isEmpty()) {
        body = missingPage(SettingsMenu::entries().at(index).label, missing);
    } else {
        // Pages assigned directly fill the whole area below the header and get no scroll area from
        // here. Display and the entries left to the default branch are wrapped by inScrollingList,
        // so a new entry scrolls unless it gets its own case.
        switch (index) {
        case SettingsMenu::Employees:
            body = m_with.buildEmployees();
            break;
        case SettingsMenu::NewDeviceQr:
            body = m_with.buildQrPairing();
            break;
        case SettingsMenu::Promos:
            body = m_with.buildPromos();
            break;
        case SettingsMenu::LanPeers:
            body = m_with.buildLanPeers();
            break;
        case SettingsMenu::Logout:
            body = new AccountPage(m_with.account);
            break;
        case SettingsMenu::Display:
            body = inScrollingList(new DisplaySettingsPage(m_with.display));
            break;
        default:
            body = inScrollingList(buildEntryPage(index));
            break;
        }
    }
    column->addWidget(body, 1);
    return page;
}

// Builds the pages that go into the scrolling list. The printing and sync pages also need their
// part of the state, which can be null even when missingServices found each collaborator; those
// cases break out of the switch and end at the missing page below.
QWidget *SettingsScreen::buildEntryPage(int index)
{
    const QString label = SettingsMenu::entries().at(index).label;
    PrintingSettingsState *printing = m_state.printing();
    switch (index) {
    case SettingsMenu::ReceiptAndFees:
        if (printing)
            return new ReceiptAndFeesPage(*printing, m_with.printing);
        break;
    case SettingsMenu::Devices:
        if (printing)
            return new DevicesPage(*printing, m_with.printing);
        break;
    case SettingsMenu::PrintQueue:
        return m_with.buildPrintQueue();
    case SettingsMenu::OutletInfo:
        return new OutletInfoPage(m_with.outletInfo);
    case SettingsMenu::SyncData:
        if (SyncDataState *sync = m_state.syncData()) {
            // Runs for each build of the page, so the device information is loaded again whenever
            // rebuild renews the content.
            sync->loadDeviceInfo();
            return new SyncDataPage(*sync, {});
        }
        break;
    default:
        break;
    }
    // The shell's state kept the pages of the services it was first given.
    return missingPage(label, { QStringLiteral("state") });
}

// The page is requested by label, not by tab number, because the numbers shift with the tabs the
// user may see. A null result is handled too: the missing page then names the call with its label,
// which tells an unhandled label from an absent buildProductTab.
QWidget *SettingsScreen::buildProductContent()
{
    const QString label = SettingsMenu::productPageLabel(visibleProductTabs(), m_state.selectedProductTab());
    if (const QStringList missing = missingServices(SettingsMenu::ProductsAndCategories, m_with); !missing.isEmpty())
        return missingPage(label, missing);
    if (QWidget *page = m_with.buildProductTab(label))
        return page;
    return missingPage(label, { QStringLiteral("buildProductTab(") + label + QLatin1Char(')') });
}

// Names the services one entry's page cannot do without; an empty list means it can be built.
// Services are only tested for presence, never called. The names follow the member paths in
// Collaborators, so a logged name leads to the field to fill in.
QStringList SettingsScreen::missingServices(int position, const Collaborators &with)
{
    QStringList missing;
    const auto need = [&missing](bool present, const char *name) {
        if (!present)
            missing << QString::fromLatin1(name);
    };
    const PrintingSettingsCollaborators &printing = with.printing;
    switch (position) {
    case SettingsMenu::ProductsAndCategories:
        need(bool(with.buildProductTab), "buildProductTab");
        break;
    case SettingsMenu::ReceiptAndFees:
    case SettingsMenu::Devices:
        // Both entries receive the same printing collaborators, so they share one list of needs.
        need(printing.printers, "printing.printers");
        need(printing.orders, "printing.orders");
        need(printing.auth, "printing.auth");
        need(printing.outlet, "printing.outlet");
        need(printing.preferences, "printing.preferences");
        need(bool(printing.outletSettings), "printing.outletSettings");
        need(bool(printing.categoryNames), "printing.categoryNames");
        break;
    case SettingsMenu::PrintQueue:
        need(bool(with.buildPrintQueue), "buildPrintQueue");
        break;
    case SettingsMenu::OutletInfo:
        need(bool(with.outletInfo.settings), "outletInfo.settings");
        need(bool(with.outletInfo.reloadOutletInfo), "outletInfo.reloadOutletInfo");
        break;
    case SettingsMenu::Employees:
        need(bool(with.buildEmployees), "buildEmployees");
        break;
    case SettingsMenu::Promos:
        need(bool(with.buildPromos), "buildPromos");
        break;
    case SettingsMenu::SyncData:
        need(bool(with.syncData.steps), "syncData.steps");
        need(bool(with.syncData.deviceId), "syncData.deviceId");
        need(bool(with.syncData.appVersion), "syncData.appVersion");
        break;
    case SettingsMenu::Display:
        need(with.display.fontScale, "display.fontScale");
        break;
    case SettingsMenu::LanPeers:
        need(bool(with.buildLanPeers), "buildLanPeers");
        break;
    case SettingsMenu::NewDeviceQr:
        need(bool(with.buildQrPairing), "buildQrPairing");
        break;
    case SettingsMenu::Logout:
        need(bool(with.account.runLogout), "account.runLogout");
        break;
    default:
        // A position without a case counts as missing, for example "entry 99" for 99, so a new
        // menu entry shows no page until its needs are listed above, even if they are none.
        missing << QStringLiteral("entry %1").arg(position);
        break;
    }
    return missing;
}

// Goes through the whole menu, whatever the current user may see, so a gap is found even in an
// entry hidden from that user.
QStringList SettingsScreen::missingServices(const Collaborators &with)
{
    QStringList missing;
    for (int position = 0; position < SettingsMenu::entries().size(); ++position)
        missing << missingServices(position, with);
    // ReceiptAndFees and Devices report the same names, so a missing printing service would
    // otherwise be listed twice.
    missing.removeDuplicates();
    return missing;
}

// Reports the gap twice, in the log and on screen, and gives the caller a real widget to lay out
// in place of the page, so the rest of the settings stays usable.
QWidget *SettingsScreen::missingPage(const QString &label, const QStringList &missing)
{
    QIV_CRITICAL("SettingsScreen") << "Entry" << label << "built without its services:" << missing.join(", ");
    return new MissingServicesPage(label, missing);
}

QWidget *SettingsScreen::inScrollingList(QWidget *page)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(page);
    // A short page keeps its own height; stretched, its card's header row
    // would take the spare room.
    column->addStretch(1);
    // No parent is needed yet: buildSubPage adds the result to its column, and that layout
    // reparents it.
    return settingsScroll(content, nullptr);
}
