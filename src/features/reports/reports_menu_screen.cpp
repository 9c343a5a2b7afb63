/*
 * Offers the reports as a menu and opens the chosen one, beside the menu on a wide window and as a
 * page of its own on a narrow one. applyLayout() picks between the two from the width. In the wide
 * layout a tap goes to select(), which puts the report into the pane; in the narrow one it goes to
 * openPage(), which hands it to the pushPage collaborator. Both get their widget from
 * buildScreen(), where a closePage callback marks a page and an empty one the pane. The menu is
 * rebuilt rather than updated, so the selection and the state of the folding group live in
 * members.
 */
#include "features/reports/reports_menu_screen.h"

#include "features/reports/report_menu_icons.h"
#include "services/reports/report_configs.h"
#include "ui/widgets/missing_services_page.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMenuIconSquare = 36;

QLabel *menuIconSquare(const QIcon &icon, const QColor &accent, QWidget *parent)
{
    auto *square = new QLabel(parent);
    square->setFixedSize(kMenuIconSquare, kMenuIconSquare);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(icon.pixmap(20, 20));
    // HexArgb keeps the alpha in the colour string, so the square is a tint of the accent and not
    // the solid colour.
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px;")
                              .arg(QivTheme::withAlpha(accent, 31).name(QColor::HexArgb)));
    // Leaves the mouse to the button under the square, so that clicks and hover count for the
    // whole tile.
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    return square;
}

// The two lines of a tile; `bold` for the selected one.
QVBoxLayout *menuTexts(const QString &title, const QString &subtitle, bool bold, QWidget *parent)
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *titleLabel = new QLabel(title, parent);
    titleLabel->setObjectName(QStringLiteral("reportsMenuTitle"));
    titleLabel->setStyleSheet(QivTheme::css(
        QStringLiteral("color: @textOnSurface; font-size: @fontMd; font-weight: %1;").arg(bold ? 700 : 600)));
    auto *subtitleLabel = new QLabel(subtitle, parent);
    subtitleLabel->setObjectName(QStringLiteral("reportsMenuSubtitle"));
    QivTheme::setRole(subtitleLabel, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    for (QLabel *label : { titleLabel, subtitleLabel }) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Lets long titles shrink with the menu, whose width is fixed in the wide layout, instead
        // of pushing the arrow out of view.
        label->setMinimumWidth(1);
        texts->addWidget(label);
    }
    return texts;
}

} // namespace

ReportsMenuScreen::ReportsMenuScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("ReportsMenuScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_layouts = new QStackedWidget(this);
    layout->addWidget(m_layouts);

    auto *wide = new QWidget(m_layouts);
    wide->setObjectName(QStringLiteral("reportsMenuWide"));
    auto *row = new QHBoxLayout(wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The holder stays for the life of the screen; rebuildMenus() swaps the list inside it.
    m_wideMenuHolder = new QWidget(wide);
    m_wideMenuHolder->setFixedWidth(ReportsMenu::kMenuWidth);
    new QVBoxLayout(m_wideMenuHolder);
    m_wideMenuHolder->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_wideMenuHolder);
    auto *divider = new QFrame(wide);
    divider->setFixedWidth(1);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    row->addWidget(divider);
    m_pane = new QStackedWidget(wide);
    m_pane->setObjectName(QStringLiteral("reportsMenuPane"));
    row->addWidget(m_pane, 1);
    // Added first, so the wide layout has index 0 and the narrow one index 1; applyLayout()
    // switches by these numbers.
    m_layouts->addWidget(wide);

    m_narrowMenuHolder = new QWidget(m_layouts);
    m_narrowMenuHolder->setObjectName(QStringLiteral("reportsMenuNarrow"));
    new QVBoxLayout(m_narrowMenuHolder);
    m_narrowMenuHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_layouts->addWidget(m_narrowMenuHolder);
    applyLayout();
}

void ReportsMenuScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Acts on a change of layout alone, so dragging the window edge doesn't rebuild the menu at each
// step.
void ReportsMenuScreen::applyLayout()
{
    const int wide = ReportsMenu::isWide(width()) ? 1 : 0;
    if (wide == m_wide)
        return;
    // Must be set before the calls below, because rebuildMenus() reads it to choose the holder and
    // what a tap does.
    m_wide = wide;
    m_layouts->setCurrentIndex(wide ? 0 : 1);
    // select() ends in rebuildMenus() itself, so either branch builds the menu once. It also fills
    // the pane if that has no screen yet, which the narrow layout doesn't need.
    if (wide)
        select(m_selectedKey);
    else
        rebuildMenus();
}

void ReportsMenuScreen::rebuildMenus()
{
    // Only the shown layout's list; the other is built when it is shown.
    QWidget *holder = m_wide == 1 ? m_wideMenuHolder : m_narrowMenuHolder;
    // Direct children are enough, as deleting the list takes its tiles with it. The holder's
    // layout is no widget, so it stays and receives the new list.
    const auto children = holder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        holder->layout()->removeWidget(child);
        // Deferred because a tap on a tile can lead here through select(): the tile is still
        // handling its click and must outlive it.
        child->deleteLater();
    }
    // The wide menu works with the key, which select() needs to mark the tile and recognise the
    // report in the pane. The narrow one passes the entry straight on, as a pushed page leaves no
    // selection behind.
    QWidget *list = m_wide == 1
        ? buildMenuList([this](const QString &key, const ReportsMenu::Entry &) { select(key); }, m_selectedKey)
        : buildMenuList([this](const QString &, const ReportsMenu::Entry &entry) { openPage(entry); }, QString());
    holder->layout()->addWidget(list);
}

// Returns a list without a parent; the caller's layout adopts it. `onTap` is copied into each
// tile, so it may be a temporary.
QWidget *ReportsMenuScreen::buildMenuList(const OnTap &onTap, const QString &selectedKey)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportsMenuList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 14, 10, 14);
    column->setSpacing(4);

    auto *caption = new QLabel(QStringLiteral("Kategori Laporan"), content);
    caption->setStyleSheet(
        QivTheme::css(QStringLiteral("color: @textSecondary; font-size: @fontSm; font-weight: 700;")));
    caption->setContentsMargins(6, 0, 0, 6);
    column->addWidget(caption);

    const QList<ReportsMenu::Entry> main = ReportsMenu::mainEntries();
    for (int i = 0; i < main.size(); ++i) {
        // The key is made from the group and the position in it, so moving an entry within its
        // list changes what its key is made from. select() looks the entry up again by this key.
        const QString key = ReportsMenu::keyFor(ReportsMenu::kMainGroup, i);
        column->addWidget(buildTile(key, main[i], key == selectedKey, onTap));
    }

    auto *group = new QPushButton(content);
    group->setObjectName(QStringLiteral("reportsMoreGroup"));
    group->setCheckable(true);
    // Has to stay ahead of the connect() below. On a new button this emits toggled when the group
    // is open; with the slot attached, each build would queue the next one without end.
    group->setChecked(m_moreExpanded);
    group->setCursor(Qt::PointingHandCursor);
    // A push button sizes itself by its own text and icon, of which it has none here, and not by
    // the layout placed inside it. The row therefore needs an explicit height.
    group->setMinimumHeight(56);
    group->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton#reportsMoreGroup { background: transparent; border: none; border-radius: @radiusButton; }"
        "QPushButton#reportsMoreGroup:hover { background: @subtleFill; }")));
    auto *groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(8, 6, 8, 6);
    groupRow->setSpacing(12);
    groupRow->addWidget(menuIconSquare(ReportMenuIcons::moreDots(QivTheme::slate(), 20), QivTheme::slate(), group));
    groupRow->addLayout(menuTexts(QStringLiteral("Lainnya"), ReportsMenu::moreSubtitle(), false, group), 1);
    auto *arrow = new QLabel(group);
    // One downward chevron serves both states, turned by 180 degrees while the group is open.
    arrow->setPixmap(QivIcons::pixmap(QivIcons::Shape::ChevronDown, QivTheme::textFaint(), 18)
                         .transformed(QTransform().rotate(m_moreExpanded ? 180 : 0)));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    groupRow->addWidget(arrow);
    connect(group, &QPushButton::toggled, this, [this](bool open) {
        // Kept in the screen because the rebuild throws this button away; the next one takes its
        // checked state from here.
        m_moreExpanded = open;
        // After this click has been handled: the list is rebuilt under it.
        QMetaObject::invokeMethod(this, &ReportsMenuScreen::rebuildMenus, Qt::QueuedConnection);
    });
    column->addWidget(group);

    // The tiles of a closed group aren't built at all. A selected report among them stays selected
    // and in the pane, and its tile is marked again when the group opens.
    if (m_moreExpanded) {
        const QList<ReportsMenu::Entry> more = ReportsMenu::moreEntries();
        for (int i = 0; i < more.size(); ++i) {
            const QString key = ReportsMenu::keyFor(ReportsMenu::kMoreGroup, i);
            column->addWidget(buildTile(key, more[i], key == selectedKey, onTap));
        }
    }
    // Takes up the spare height, so that a short menu stays at the top.
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

// Makes a button whose contents are child labels in a layout. It has no parent until the caller
// adds it to the menu's column.
QWidget *ReportsMenuScreen::buildTile(
    const QString &key, const ReportsMenu::Entry &entry, bool selected, const OnTap &onTap)
{
    auto *tile = new QPushButton;
    tile->setObjectName(QStringLiteral("reportsMenuTile"));
    tile->setProperty("reportKey", key);
    tile->setProperty("selected", selected);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(56);
    tile->setStyleSheet(
        QivTheme::css(selected ? QStringLiteral("QPushButton#reportsMenuTile { background: @primaryFill; border: none;"
                                                " border-radius: @radiusButton; }")
                               : QStringLiteral("QPushButton#reportsMenuTile { background: transparent; border: none;"
                                                " border-radius: @radiusButton; }"
                                                "QPushButton#reportsMenuTile:hover { background: @subtleFill; }")));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(12);
    const QColor accent = ReportMenuIcons::accent(entry.accent);
    row->addWidget(menuIconSquare(ReportMenuIcons::icon(entry.icon, accent, 20), accent, tile));
    row->addLayout(menuTexts(entry.title, entry.subtitle, selected, tile), 1);
    auto *chevron = new QLabel(tile);
    chevron->setPixmap(
        ReportMenuIcons::chevron(selected ? QivTheme::primary() : QivTheme::textFaint(), 16).pixmap(16, 16));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    // All three are captured by copy: they are references here, and the tile outlives the lists
    // and the callback they refer to.
    connect(tile, &QPushButton::clicked, this, [onTap, key, entry] { onTap(key, entry); });
    return tile;
}

// Stands in for a report whose collaborators aren't set: logs the names and shows them on a page,
// so the caller still gets a widget to place.
QWidget *ReportsMenuScreen::missingReport(const ReportsMenu::Entry &entry, const QStringList &missing)
{
    QIV_CRITICAL("ReportsMenuScreen") << "Report" << entry.title << "built without its services:" << missing.join(", ");
    return new MissingServicesPage(entry.title, missing);
}

// Turns a menu entry into its widget, which has no owner until the caller places it. An empty
// `closePage` means the pane beside the menu; a set one is what the screen's way back calls.
QWidget *ReportsMenuScreen::buildScreen(const ReportsMenu::Entry &entry, std::function<void()> closePage)
{
    switch (entry.opens) {
    case ReportsMenu::Opens::Summary:
        if (!m_with.buildSummary)
            return missingReport(entry, { QStringLiteral("buildSummary") });
        return m_with.buildSummary(std::move(closePage));
    case ReportsMenu::Opens::List:
        if (!m_with.buildList || !m_with.configs || !entry.config)
            return missingReport(entry, { QStringLiteral("buildList"), QStringLiteral("configs") });
        // `entry.config` points to a member function of the configs object, so a list entry picks
        // the method that makes its config. The parentheses around ->* are needed because the call
        // would otherwise bind first.
        return m_with.buildList((m_with.configs->*entry.config)(), std::move(closePage));
    case ReportsMenu::Opens::Commission: {
        // Works on a copy: the stored collaborators serve later builds too, and the way back
        // differs between pane and page.
        CommissionReportScreen::Collaborators with = m_with.commission;
        with.onBack = std::move(closePage);
        return new CommissionReportScreen(std::move(with));
    }
    case ReportsMenu::Opens::Device: {
        auto *screen = new ReportScreen(m_with.device);
        if (!closePage)
            return screen;
        // The device report has no title row; as a page it gets one to go back by.
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("reportsDevicePage"));
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *bar = new QWidget(page);
        auto *barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(8, 6, 12, 6);
        auto *back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("reportsPageBack"));
        back->setAutoRaise(true);
        back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::textOnSurface(), 22));
        back->setIconSize(QSize(22, 22));
        // With `page` as the context the connection ends together with the page.
        connect(back, &QToolButton::clicked, page, closePage);
        auto *title = new QLabel(entry.title, bar);
        QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
        barRow->addWidget(back);
        barRow->addWidget(title, 1);
        column->addWidget(bar);
        screen->setParent(page);
        column->addWidget(screen, 1);
        return page;
    }
    }
    // Reached for a value that none of the cases names; the blank widget spares the callers a null
    // check.
    return new QWidget;
}

// Shows the report with this key in the pane and marks its tile. An unknown key changes nothing,
// neither the selection nor the pane nor the menu.
void ReportsMenuScreen::select(const QString &key)
{
    const std::optional<ReportsMenu::Entry> entry = ReportsMenu::entryFor(key);
    if (!entry)
        return;
    m_selectedKey = key;
    // The screen is kept when the same key is chosen again, for example on return from the narrow
    // layout, so the report doesn't start over.
    if (m_paneKey != key || !m_paneScreen) {
        if (m_paneScreen) {
            // removeWidget() takes the screen out of the stack but doesn't delete it, hence the
            // deleteLater(). The pane holds one report at a time.
            m_pane->removeWidget(m_paneScreen);
            m_paneScreen->deleteLater();
        }
        // A screen beside the menu is no page of its own: no back arrow.
        m_paneScreen = buildScreen(*entry, {});
        m_paneScreen->setParent(m_pane);
        m_pane->addWidget(m_paneScreen);
        m_pane->setCurrentWidget(m_paneScreen);
        m_paneKey = key;
    }
    // Needed even when the screen was kept: after a change of layout the wide menu may be out of
    // date or not built yet.
    rebuildMenus();
}

void ReportsMenuScreen::openPage(const ReportsMenu::Entry &entry)
{
    // Checked before buildScreen(), because without pushPage nobody would take over the new
    // widget.
    if (!m_with.pushPage)
        return;
    // popPage becomes the page's way back. If it is empty, the device report comes without its
    // title row, as in the pane.
    m_with.pushPage(buildScreen(entry, m_with.popPage));
}
