/*
 * Shows the cash drawer of the current period: sales recap, cash summary and the list of cash
 * entries, or the list alone for users who may not see totals. Signals from the drawer, the login
 * and the orders lead to refresh(), which lets one load() run at a time. load() reads entries and
 * figures into m_entries and m_figures, and render() rebuilds the pages from those two.
 * entryAdded() puts a new entry on screen without waiting for a read, and raises m_generation so
 * that an older read cannot overwrite it.
 */
#include "features/cash_register/cash_register_screen.h"

#include "features/cash_register/cash_entry_dialog.h"
#include "orders/order_provider.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/cash_entry_rules.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The text is shown as plain text because some of it, such as an entry's note, is typed by people;
// markup in it then appears as written. With a null parent the label gets its owner from the
// layout it joins.
QLabel *drawerLabel(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Returns the card and hands its inner layout back through `column`, with the title already in it.
// The caller adds rows to `column` and puts the card itself into a layout of the page.
QFrame *drawerCard(QWidget *parent, const QString &title, QVBoxLayout *&column)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("drawerCard"));
    // The #drawerCard selector keeps the border and background on the card; a bare rule would pass
    // down to the labels inside it.
    card->setStyleSheet(QivTheme::css(
        QStringLiteral("#drawerCard { background: white; border: 1px solid @border; border-radius: 12px; }")));
    column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addWidget(drawerLabel(title, QivTheme::titleStyle(16), card));
    return card;
}

// A label with a money amount on the right.
void drawerRow(QVBoxLayout *column, const QString &label, double amount, const QString &name, bool bold = false,
    const QColor &colour = {})
{
    // The labels are made without a parent. Adding the row to `column` at the end gives them to
    // the card, so `column` must already belong to a widget.
    auto *row = new QHBoxLayout;
    const QString weight = bold ? QStringLiteral("font-weight: 700;") : QString();
    row->addWidget(drawerLabel(label, QivTheme::css(QStringLiteral("color: @textStrong; %1").arg(weight)), nullptr));
    row->addStretch(1);
    // An invalid colour, the default argument, stands for the normal text colour. The weight
    // applies to label and amount alike, the colour to the amount alone.
    const QString colourCss = colour.isValid() ? QStringLiteral("color: %1;").arg(QivTheme::hex(colour))
                                               : QivTheme::css(QStringLiteral("color: @textOnSurface;"));
    row->addWidget(drawerLabel(CurrencyFormatter::format(amount), colourCss + weight, nullptr, name));
    column->addLayout(row);
}

QWidget *drawerTile(
    QWidget *parent, const QString &title, const QString &value, const QColor &colour, const QString &name)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("drawerTile"));
    tile->setStyleSheet(QStringLiteral("#drawerTile { background: %1; border-radius: 10px; }")
                            .arg(QivTheme::sheetColour(QivTheme::withAlpha(colour, 28))));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    // The caption's object name comes from the value's: "recapSales" gives "recapSalesTitle" for
    // the caption.
    column->addWidget(drawerLabel(title, QivTheme::captionStyle(12), tile, name + QStringLiteral("Title")));
    column->addWidget(drawerLabel(
        value, QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(QivTheme::hex(colour)), tile, name));
    return tile;
}

QIcon drawerPlusIcon()
{
    return QivIcons::iconAtBothDensities([](qreal dpr) {
        return QivIcons::strokeCanvas(
            16, dpr, Qt::white, [](QPainter &p) { QivIcons::drawGlyph(p, QivIcons::Glyph::Plus); });
    });
}

} // namespace

CashRegisterScreen::CashRegisterScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("CashRegisterScreen"));
    const std::optional<User> &user = m_with.auth->currentUser();
    // Decided once, from the user's role, before the widgets are built. render() uses this flag to
    // choose between three page bodies and one, so changing it later without rebuilding the stack
    // would index bodies that do not exist.
    m_showTotals = m_with.outlet->canViewCashierTotals(user ? std::optional<QString>(user->role) : std::nullopt);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    if (m_showTotals) {
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("drawerTabs"));
        m_tabs->setExpanding(false);
        m_tabs->setDrawBase(false);
        // The tab order has to match the page order in render(), because the tab index is used
        // directly as the stack index.
        for (const char *tab : { "Rekap Penjualan", "Ringkasan Kas", "Riwayat In/Out" })
            m_tabs->addTab(QString::fromUtf8(tab));
        bar->addWidget(m_tabs);
    } else {
        bar->addWidget(drawerLabel(
            QStringLiteral("Riwayat In/Out Laci"), QivTheme::titleStyle(18), this, QStringLiteral("drawerTitle")));
    }
    bar->addStretch(1);
    auto *refreshButton = new QToolButton(this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setText(QStringLiteral("Muat Ulang"));
    refreshButton->setToolTip(QStringLiteral("Muat Ulang (F5)"));
    refreshButton->setCursor(Qt::PointingHandCursor);
    refreshButton->setStyleSheet(QivTheme::textButtonStyle());
    connect(refreshButton, &QToolButton::clicked, this, &CashRegisterScreen::refresh);
    bar->addWidget(refreshButton);
    auto *kas = new QPushButton(drawerPlusIcon(), QStringLiteral("Kas"), this);
    kas->setObjectName(QStringLiteral("kasButton"));
    kas->setMinimumHeight(36);
    kas->setCursor(Qt::PointingHandCursor);
    kas->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: @primary; border: none; color: white; "
                                                    "font-weight: 600; padding: 0 14px; border-radius: 8px; }")));
    connect(kas, &QPushButton::clicked, this, &CashRegisterScreen::addEntry);
    bar->addWidget(kas);
    outer->addLayout(bar);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    outer->addWidget(divider);

    m_pages = new QStackedWidget(this);
    const int pageCount = m_showTotals ? 3 : 1;
    // Each page is a scroll area around a body whose layout is kept in m_pageBodies. The scroll
    // areas and bodies stay for the life of the screen; render() replaces what is inside them, so
    // a redraw leaves the selected tab as it is.
    for (int i = 0; i < pageCount; ++i) {
        auto *scroll = new QScrollArea(m_pages);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        scroll->setWidget(body);
        m_pages->addWidget(scroll);
        m_pageBodies.append(column);
    }
    outer->addWidget(m_pages, 1);
    // Without totals there is a single page and no tab bar, so nothing needs connecting.
    if (m_tabs)
        connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on this screen or one of its children, and leaves the key free
    // for other parts of the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &CashRegisterScreen::refresh);

    // A refund or a cash entry stored anywhere in the till changes the cash.
    connect(m_with.drawer, &CashDrawer::changed, this, &CashRegisterScreen::refresh);
    // These two signals can come for changes that do not concern the drawer, so they go through a
    // comparison instead of straight to refresh().
    connect(m_with.auth, &AuthProvider::changed, this, &CashRegisterScreen::checkReloadTriggers);
    if (m_with.orders)
        connect(m_with.orders, &OrderProvider::changed, this, &CashRegisterScreen::checkReloadTriggers);
    // Draws the pages with the starting values, so the screen is not blank while the first read
    // runs.
    render();
    refresh();
    // Records the current shift start and order counter, which later signals are compared with.
    checkReloadTriggers();
}

// Reloads when the shift start changes or the order counter moves. The last seen values are
// updated in the same pass, so a repeated signal with the same values does nothing.
void CashRegisterScreen::checkReloadTriggers()
{
    const std::optional<QDateTime> &shiftStart = m_with.auth->shiftStartTime();
    // -1 stands for an order counter that is not known, as when the screen has no order provider.
    const qint64 counter = m_with.orders ? m_with.orders->orderCounter() : -1;
    bool reload = false;
    if (shiftStart != m_lastShiftStart) {
        // The counter is taken over together with the new shift, so a counter that changed along
        // with the shift does not cause a second reload.
        m_lastShiftStart = shiftStart;
        m_lastCounter = counter;
        reload = true;
    } else if (counter != m_lastCounter) {
        // The first real counter after -1 is just remembered: -1 to 5 does not reload, 5 to 6
        // does.
        reload = m_lastCounter != -1;
        m_lastCounter = counter;
    }
    if (reload) {
        QPointer<CashRegisterScreen> self(this);
        // Waits for the event loop, so the reload starts after the signal that led here has been
        // handled. The screen is the timer's context, so nothing runs if it is destroyed first.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->refresh();
        });
    }
}

void CashRegisterScreen::refresh()
{
    // One load at a time and at most one waiting behind it.
    if (m_loading) {
        // A flag and not a count: five calls during one load lead to a single further load, which
        // reads the state after all five.
        m_loadWaiting = true;
        return;
    }
    load();
}

// Reads entries and figures one after the other and redraws when both are in. It should start
// through refresh() or from its own end, because it does not test m_loading itself.
QCoro::Task<> CashRegisterScreen::load()
{
    m_loading = true;
    // Remembers which state this read belongs to. If entryAdded() raises m_generation from 7 to 8
    // during the read, the 7 kept here no longer matches and the result is dropped.
    const quint64 generation = ++m_generation;
    QPointer<CashRegisterScreen> self(this);
    // Both reads use the same period start, so the entries and the figures cover the same span
    // even if a new period begins between them.
    const QString from = m_with.drawer->periodStart();
    // Both start as errors, so a read that never finishes because of an exception counts as
    // failed. If loadSummary() throws, entries read before it are still used.
    Result<QList<CashEntry>> entries = Error { QString() };
    Result<DrawerFigures> figures = Error { QString() };
    try {
        entries = co_await m_with.drawer->loadEntries(from);
        figures = co_await m_with.drawer->loadSummary(from);
    } catch (const std::exception &failure) {
        figures = Error { QString::fromUtf8(failure.what()) };
    }
    if (!entries)
        QIV_DEBUG("CashRegister") << "Load error: " + entries.errorMessage();
    // The screen may have been destroyed during the waits, and what follows writes to its members.
    if (!self)
        co_return;
    if (!figures)
        QIV_DEBUG("CashRegister") << "Summary load error: " + figures.errorMessage();
    if (generation == m_generation) {
        // A result replaces the old one when its own read succeeded. After a failure the last good
        // value stays on screen, so new entries can stand beside earlier figures until the next
        // load.
        if (entries)
            m_entries = std::move(*entries);
        if (figures)
            m_figures = *figures;
        render();
    } else {
        // Something newer (an entry just saved) came in while this read ran.
        m_loadWaiting = true;
    }
    // Cleared before the waiting load starts; left set, it would make later refresh() calls queue
    // behind a load that has already ended.
    m_loading = false;
    if (m_loadWaiting) {
        // Reset before the call, since requests that arrive during the new load set it again for
        // one more round.
        m_loadWaiting = false;
        load();
    }
}

// The permission is read at each click, so it follows the user logged in at that moment. No user
// counts as no permission.
void CashRegisterScreen::addEntry()
{
    const std::optional<User> &user = m_with.auth->currentUser();
    if (!user || !user->posCanOpenDrawer) {
        QivSnackBar::show(this, QStringLiteral("Anda tidak punya izin kas masuk/keluar."), QivDialogType::error);
        return;
    }
    auto *dialog = new CashEntryDialog(this, *m_with.drawer, *m_with.outlet);
    // The dialog frees itself when it closes, so no pointer to it is kept here.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CashEntryDialog::saved, this, &CashRegisterScreen::entryAdded);
    // open() returns at once, and the result arrives later through the saved() signal.
    dialog->open();
}

// Shows a stored entry right away and then the success message. The signal comes while the entry
// dialog is still open.
void CashRegisterScreen::entryAdded(const CashEntry &entry)
{
    // A read already under way may have begun before the entry was stored and would then lack it.
    // Raising the number makes load() drop that result and read again.
    ++m_generation;
    // A read that began once it was stored lists it already.
    const bool listed = std::any_of(
        m_entries.cbegin(), m_entries.cend(), [&entry](const CashEntry &known) { return known.id == entry.id; });
    // The history draws m_entries from first to last, so the new entry appears at the top.
    if (!listed)
        m_entries.prepend(entry);
    render();
    const QString title = QStringLiteral("Berhasil");
    // Worked out now because `entry` is a reference that need not outlive this call; the timer
    // below gets its own copies of the two texts.
    const QString message = CashEntryRules::successMessage(entry.type, entry.amount);
    QPointer<CashRegisterScreen> self(this);
    // After the entry dialog has closed.
    QTimer::singleShot(0, this, [self, title, message] {
        if (!self)
            return;
        if (self->m_with.showSuccess)
            self->m_with.showSuccess(self, title, message);
        else
            QivDialog::show(self, title, message, QivDialogType::success);
    });
}

// Empties the page bodies and fills them again from m_entries and m_figures. Widgets inside the
// pages do not survive a redraw, so pointers to them must not be kept.
void CashRegisterScreen::render()
{
    for (QVBoxLayout *column : std::as_const(m_pageBodies)) {
        while (QLayoutItem *item = column->takeAt(0)) {
            // takeAt() only takes the item out of the layout; the widget still belongs to the body
            // and has to be deleted separately. deleteLater() leaves that to the event loop, so a
            // widget whose event is still being handled is not destroyed under it. The stretch at
            // the end has no widget.
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
    }
    if (m_showTotals) {
        // The order matches the tabs: recap, cash, history.
        m_pageBodies[0]->addWidget(recapPage());
        m_pageBodies[1]->addWidget(cashPage());
        m_pageBodies[2]->addWidget(historyPage());
    } else {
        m_pageBodies[0]->addWidget(historyPage());
    }
    for (QVBoxLayout *column : std::as_const(m_pageBodies))
        column->addStretch(1);
}

// Builds the sales recap from m_figures, with the refunds taken from the entries. It returns a
// page without a parent, which render() gives to the layout.
QWidget *CashRegisterScreen::recapPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("recapPage"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(drawerCard(page, QStringLiteral("Rekap Penjualan Hari Ini"), column));
    auto *tiles = new QHBoxLayout;
    tiles->addWidget(drawerTile(page, QStringLiteral("Transaksi"), QStringLiteral("%1 Trx").arg(m_figures.count),
        QivTheme::primary(), QStringLiteral("recapCount")));
    tiles->addWidget(drawerTile(page, QStringLiteral("Penjualan"), CurrencyFormatter::format(m_figures.sales),
        QivTheme::success(), QStringLiteral("recapSales")));
    column->addLayout(tiles);
    // The sales keep what refunds gave back, as the closing's do; the refunds stand beside them.
    const double refunded = DrawerRules::refundedTotal(m_entries);
    // The second row exists when at least one of its tiles has an amount. With a tax of 11000 and
    // no discount or refund, it holds the tax tile alone.
    if (m_figures.discount > 0 || m_figures.tax > 0 || refunded > 0) {
        auto *second = new QHBoxLayout;
        if (m_figures.discount > 0)
            second->addWidget(drawerTile(page, QStringLiteral("Diskon"),
                QStringLiteral("-") + CurrencyFormatter::format(m_figures.discount), QivTheme::danger(),
                QStringLiteral("recapDiscount")));
        // The tax carries the name set in the order provider, or "Pajak" when there is none.
        if (m_figures.tax > 0)
            second->addWidget(drawerTile(page, m_with.orders ? m_with.orders->taxName() : QStringLiteral("Pajak"),
                CurrencyFormatter::format(m_figures.tax), QivTheme::amberDeep(), QStringLiteral("recapTax")));
        if (refunded > 0)
            second->addWidget(
                drawerTile(page, QStringLiteral("Refund"), QStringLiteral("-") + CurrencyFormatter::format(refunded),
                    QivTheme::danger(), QStringLiteral("recapRefund")));
        column->addLayout(second);
    }
    auto *divider = new QFrame(page);
    divider->setFixedHeight(1);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    column->addWidget(divider);
    column->addWidget(drawerLabel(QStringLiteral("Rincian Non-Tunai"), QivTheme::titleStyle(14), page));
    const PaymentSplit::Shares &s = m_figures.split;
    const std::pair<const char *, double> lines[] = { { "QRIS", s.qris }, { "Debit", s.debit }, { "Kredit", s.credit },
        { "Transfer", s.transfer }, { "Lainnya", s.other } };
    // Kinds of payment without an amount are left out. If none remains, one line says so instead
    // of leaving the section empty under its heading.
    bool any = false;
    for (const auto &[label, amount] : lines) {
        if (amount <= 0)
            continue;
        any = true;
        drawerRow(column, QString::fromUtf8(label), amount, QStringLiteral("nonCash_") + QString::fromUtf8(label));
    }
    if (!any)
        column->addWidget(drawerLabel(QStringLiteral("Belum ada transaksi non-tunai"), QivTheme::faintTextStyle(), page,
            QStringLiteral("nonCashEmpty")));
    return page;
}

// Builds the cash summary: the opening cash from the login, the cash sales from the figures and
// the movements from the entries feed one estimate of what is in the drawer. The low-cash notice
// is judged by that same estimate, so the two cannot disagree.
QWidget *CashRegisterScreen::cashPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("cashPage"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(drawerCard(page, QStringLiteral("Ringkasan Kas"), column));
    const DrawerRules::CashMovements sums = DrawerRules::movements(m_entries);
    const double opening = m_with.auth->initialCash();
    const double estimate = DrawerRules::estimate(opening, m_figures.split.cash, sums);
    drawerRow(column, QStringLiteral("Modal Awal"), opening, QStringLiteral("openingValue"));
    drawerRow(column, QStringLiteral("Penjualan Tunai"), m_figures.split.cash, QStringLiteral("cashSalesValue"));
    // Cash in and cash out get a row when there is an amount, while opening cash and cash sales
    // are shown even at zero.
    if (sums.in > 0)
        drawerRow(
            column, QStringLiteral("Kas Masuk"), sums.in, QStringLiteral("cashInValue"), false, QivTheme::success());
    if (sums.out > 0)
        drawerRow(
            column, QStringLiteral("Kas Keluar"), sums.out, QStringLiteral("cashOutValue"), false, QivTheme::danger());
    drawerRow(column, QStringLiteral("Estimasi Uang Laci (Tunai)"), estimate, QStringLiteral("estimateValue"), true);
    drawerRow(
        column, QStringLiteral("Pendapatan Non-Tunai"), m_figures.split.nonCash(), QStringLiteral("nonCashValue"));

    const double minimum = m_with.outlet->minCashBalance;
    const DrawerRules::LowCash level = DrawerRules::lowCash(estimate, minimum);
    if (level != DrawerRules::LowCash::None) {
        // An empty drawer gets the danger colour and a cross; any other low level gets amber and a
        // warning triangle.
        const bool empty = level == DrawerRules::LowCash::Empty;
        const QColor colour = empty ? QivTheme::danger() : QivTheme::amberDeep();
        auto *notice = new QFrame(page);
        notice->setObjectName(QStringLiteral("lowCashNotice"));
        notice->setStyleSheet(QStringLiteral("#lowCashNotice { background: %1; border-radius: 10px; }")
                                  .arg(QivTheme::sheetColour(QivTheme::withAlpha(colour, 30))));
        auto *row = new QHBoxLayout(notice);
        auto *icon = new QLabel(notice);
        icon->setPixmap(QivIcons::pixmap(
            empty ? QivIcons::Shape::CrossCircleFilled : QivIcons::Shape::WarningTriangleOutlined, colour, 24));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->addWidget(drawerLabel(DrawerRules::lowCashTitle(level),
            QStringLiteral("font-weight: 700; color: %1;").arg(QivTheme::hex(colour)), notice,
            QStringLiteral("lowCashTitle")));
        auto *detail = drawerLabel(DrawerRules::lowCashDetail(estimate, minimum), QivTheme::secondaryTextStyle(),
            notice, QStringLiteral("lowCashDetail"));
        detail->setWordWrap(true);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        // Added to the page's own layout and not to `column`, so the notice stands below the card
        // instead of inside it.
        outer->addWidget(notice);
    }
    return page;
}

// Lists the entries in the order of m_entries. With no entries it returns early with an icon and a
// short text in the card.
QWidget *CashRegisterScreen::historyPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("historyPage"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(drawerCard(page, QStringLiteral("Riwayat In/Out Laci"), column));
    if (m_entries.isEmpty()) {
        auto *icon = new QLabel(page);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::Wallet, QivTheme::textFaint(), 40));
        column->addWidget(icon);
        auto *empty = drawerLabel(QStringLiteral("Belum ada manual kas masuk/keluar"), QivTheme::faintTextStyle(), page,
            QStringLiteral("entriesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        return page;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const CashEntry &entry = m_entries[i];
        // The divider goes before an entry and skips the first, so three entries get two dividers
        // and none at either end.
        if (i > 0) {
            auto *divider = new QFrame(page);
            divider->setFixedHeight(1);
            QivTheme::setRole(divider, QivTheme::Role::Divider);
            column->addWidget(divider);
        }
        // The entry's type decides its look in three ways. Cash in gets a down arrow, a plus and
        // the success colour; an entry that is not counted gets an up arrow, no sign and a faint
        // colour; what remains is shown as cash out. An incoming 50000 thus has a plus before the
        // formatted amount.
        const DrawerRules::EntryEffect effect = DrawerRules::effectOf(entry.type);
        const bool in = effect == DrawerRules::EntryEffect::In;
        const bool counted = effect != DrawerRules::EntryEffect::NotCounted;
        const QColor colour = !counted ? QivTheme::textFaint() : in ? QivTheme::success() : QivTheme::danger();
        auto *tile = new QWidget(page);
        tile->setObjectName(QStringLiteral("entryTile"));
        // Stores on the tile whether the entry counts, so it can be read from the widget without
        // going by its colours.
        tile->setProperty("counted", counted);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 4, 0, 4);
        auto *arrow = drawerLabel(in ? QStringLiteral("↓") : QStringLiteral("↑"),
            QStringLiteral("background: %1; color: %2; border-radius: 16px; font-weight: 700;")
                .arg(QivTheme::sheetColour(QivTheme::withAlpha(colour, 30)), QivTheme::hex(colour)),
            tile);
        // The fixed 32 by 32 size goes with the radius of 16 in the style: half the side makes the
        // background a circle.
        arrow->setFixedSize(32, 32);
        arrow->setAlignment(Qt::AlignCenter);
        row->addWidget(arrow);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(drawerLabel(entry.notes,
            counted ? QivTheme::css(QStringLiteral("color: @textOnSurface;")) : QivTheme::faintTextStyle(), tile,
            QStringLiteral("entryNotes")));
        // The stored time is converted to the outlet's time zone before formatting, so the list
        // does not depend on the zone set on the device.
        texts->addWidget(drawerLabel(DateFormatter::formatDateTime(DateFormatter::inOutletZone(entry.createdAt)),
            QivTheme::captionStyle(12), tile, QStringLiteral("entryTime")));
        row->addLayout(texts, 1);
        row->addWidget(drawerLabel((!counted    ? QString()
                                           : in ? QStringLiteral("+")
                                                : QStringLiteral("-"))
                + CurrencyFormatter::format(entry.amount),
            QStringLiteral("font-weight: 700; color: %1;").arg(QivTheme::hex(colour)), tile,
            QStringLiteral("entryAmount")));
        column->addWidget(tile);
    }
    return page;
}
