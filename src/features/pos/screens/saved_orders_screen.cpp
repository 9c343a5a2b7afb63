/*
 * Lets a cashier browse held orders, narrow them by date and text, and act on the chosen one. Its
 * data lives in m_state: reloadOrders() fills it from the loader, and refreshView() rebuilds the
 * list and the detail from it, so a change goes into the state first and is then refreshed. A wide
 * layout shows the chosen order in a side pane, a narrow one in a sheet. buildDetail() wires the
 * detail's signals to the actions. The printing, receipt and void coroutines hold the screen
 * through a QPointer, as it may be gone when they resume.
 */
#include "features/pos/screens/saved_orders_screen.h"

#include "features/pos/saved_orders/held_receipt_dialog.h"
#include "features/pos/saved_orders/reprint_stations_dialog.h"
#include "features/pos/saved_orders/saved_order_card.h"
#include "features/pos/saved_orders/saved_order_detail.h"
#include "features/pos/saved_orders/saved_order_sheet.h"
#include "features/pos/widgets/pos_icons.h"
#include "models/void_reason.h"
#include "orders/held_order_printing.h"
#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/pos/held_order_search.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/date_range_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kChatFailureMs = 4000;

// Parts are replaced while one of their own buttons may still be handling
// its click: they go once control is back in the event loop.
void savedScreenDiscard(QWidget *widget)
{
    // Null is a normal case: on the first build there is no earlier content to replace.
    if (!widget)
        return;
    widget->hide();
    // Detaching takes the widget out of its layout at once, so the replacement does not share the
    // space with it until the delete runs.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// The parent may be null; the header that receives the button then adopts it.
QPushButton *savedScreenBackButton(QWidget *parent, const QColor &color)
{
    auto *back = new QPushButton(parent);
    back->setObjectName(QStringLiteral("savedOrdersBack"));
    back->setFlat(true);
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, color, 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    return back;
}

} // namespace

// The order matters: the dates are set before build() because the date chip shows them, and the
// widgets exist before the signals are connected because the slots rebuild them. The local reload
// comes before the pull, so the orders at hand show without waiting for the network.
SavedOrdersScreen::SavedOrdersScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("SavedOrdersScreen"));
    setStyleSheet(QivTheme::css(QStringLiteral("#SavedOrdersScreen { background: @background; }"
                                               "#savedOrdersBar { background: white; border-bottom: 1px solid @border;"
                                               " }"
                                               "QPushButton#filterToggle { border: none;"
                                               " border-bottom: 1px solid @border; background: @primaryTint;"
                                               " color: @primary; font-weight: 600; }"
                                               "QLineEdit#searchField { border: 1px solid @border;"
                                               " border-radius: @radiusButton; padding: 0 8px; background: white; }"
                                               "#detailPane { background: white; border-left: 1px solid @border; }"
                                               "#savedOrdersScreenIcon { background: @subtleFill; border-radius: 36px;"
                                               " font-size: 30px; }"
                                               "QPushButton#showAllButton { border: 1px solid @primary;"
                                               " border-radius: @radiusButton; color: @primary; background: white;"
                                               " padding: 0 16px; font-weight: 600; }")));
    setAttribute(Qt::WA_StyledBackground);
    // Starts with today only, from the first to the last second. The loader is given just the
    // dates of these two values.
    const QDate today = Clock::now().date();
    m_state.startDate = QDateTime(today, QTime(0, 0));
    m_state.endDate = QDateTime(today, QTime(23, 59, 59));
    // A supplied picker replaces the dialog; without one the standard range dialog is used, so
    // selectDateRange() can call it unchecked.
    if (!m_with.pickDateRange) {
        m_with.pickDateRange = [](QWidget *context, QDate first, QDate last, DateRange current) {
            return DateRangeDialog::ask(context, first, last, current);
        };
    }
    build();
    // A provider change only redraws from m_state, while a finished sync reads the orders again.
    connect(m_with.orders, &OrderProvider::changed, this, &SavedOrdersScreen::refreshView);
    connect(m_with.sync, &SyncManagerService::onSyncComplete, this, &SavedOrdersScreen::reloadOrders);
    reloadOrders();
    // Held orders of the other tills arrive with the pull; its sync event reloads.
    m_with.sync->triggerPullNow();
}

SavedOrdersScreen::~SavedOrdersScreen()
{
    // The sheet covers the window and not just this page, so it is removed here explicitly. The
    // pointer is already null if the sheet has gone by itself.
    if (m_sheet)
        delete m_sheet.data();
}

// --- loading -------------------------------------------------------------------------

void SavedOrdersScreen::reloadOrders()
{
    // A call that arrives during a load is dropped, not queued. The flag is cleared on the common
    // path at the end, so an early return added in between would block later reloads.
    if (m_state.isLoading)
        return;
    m_state.isLoading = true;
    ++m_reloads;
    // An unset range asks the loader for orders of any date.
    std::optional<SavedOrdersLoader::Range> range;
    if (!m_state.showAllDates)
        range = SavedOrdersLoader::Range { m_state.startDate.date(), m_state.endDate.date() };
    Result<SavedOrdersLoader::Snapshot> loaded
        = m_with.loader->load(range, SavedOrdersLoader::Defaults::of(*m_with.orders));
    // A failed load is only logged: the orders of the previous load stay in place and are drawn
    // again.
    if (!loaded) {
        QIV_WARN("SavedOrders") << "Error loading: " + loaded.errorMessage();
    } else {
        SavedOrdersLoader::Snapshot &snapshot = loaded.value();
        // Totals and line counts are merged into the maps, not swapped in. A loaded value
        // overwrites the one for the same id, and entries of orders outside the current range are
        // kept.
        for (auto it = snapshot.storedTotals.cbegin(); it != snapshot.storedTotals.cend(); ++it)
            m_state.orderTotals.insert(it.key(), it.value());
        for (auto it = snapshot.storedLineCounts.cbegin(); it != snapshot.storedLineCounts.cend(); ++it)
            m_state.orderItemCounts.insert(it.key(), it.value());
        m_state.orders = std::move(snapshot.orders);
    }
    m_state.isLoading = false;
    refreshView();
}

QList<Order> SavedOrdersScreen::listedOrders() const
{
    // Filtered afresh on each call and never cached, so the result follows the orders and the
    // search text at once.
    return HeldOrderSearch::matching(m_state.orders, m_state.searchQuery);
}

// Looks among the listed orders, not the loaded ones. A search that hides the chosen order
// therefore empties the detail, but the id is kept, so the order returns when the search is
// cleared.
std::optional<Order> SavedOrdersScreen::chosenOrder() const
{
    if (!m_state.selectedOrderId)
        return std::nullopt;
    for (const Order &order : listedOrders()) {
        if (order.id == *m_state.selectedOrderId)
            return order;
    }
    return std::nullopt;
}

SavedOrderSheet *SavedOrdersScreen::sheet() const
{
    return m_sheet;
}

SavedOrderDetail *SavedOrdersScreen::detail() const
{
    // Gives null while the placeholder is shown, as the cast then fails. A detail inside the sheet
    // is not reported here.
    return qobject_cast<SavedOrderDetail *>(m_detailContent.data());
}

double SavedOrdersScreen::storedTotalOf(const Order &order) const
{
    // An id without a stored total gives 0.
    return m_state.orderTotals.value(order.id);
}

// --- filters ---------------------------------------------------------------------------

void SavedOrdersScreen::setSearchQuery(const QString &query)
{
    // The state is set before the field because setText() fires textChanged, whose handler ignores
    // a text equal to the state. Typing "12" thus comes in through the handler and finds the field
    // already right; a call from code updates the field and the handler stays quiet. Either way
    // the view is rebuilt once. Swapping the steps would call this method again from inside
    // itself.
    m_state.searchQuery = query;
    if (m_search->text() != query)
        m_search->setText(query);
    refreshView();
}

void SavedOrdersScreen::setShowFilters(bool show)
{
    m_state.showFilters = show;
    refreshFilters();
}

void SavedOrdersScreen::showAllDates()
{
    // The chosen dates are left as they are, so the picker opens on them next time.
    m_state.showAllDates = true;
    refreshFilters();
    reloadOrders();
}

QString SavedOrdersScreen::dateChipText() const
{
    if (m_state.showAllDates)
        return QStringLiteral("Semua Tanggal");
    return DateFormatter::formatShort(m_state.startDate) + QStringLiteral(" - ")
        + DateFormatter::formatShort(m_state.endDate);
}

void SavedOrdersScreen::selectDateRange()
{
    // The picker gets its answer from the user before it returns, and the screen may be destroyed
    // meanwhile. Members are touched again only after the check below.
    const QPointer<SavedOrdersScreen> self(this);
    // Adding 24 hours and taking the date makes tomorrow the last day on offer.
    const QDate last = Clock::now().addSecs(24 * 3600).date();
    const std::optional<DateRange> chosen
        = m_with.pickDateRange(this, QDate(2024, 1, 1), last, { m_state.startDate.date(), m_state.endDate.date() });
    // Cancelling changes nothing, so a view of all dates stays that way.
    if (!self || !chosen)
        return;
    // Widened to whole days, so choosing the same day twice covers that day from 00:00:00 to
    // 23:59:59.
    m_state.startDate = QDateTime(chosen->first, QTime(0, 0));
    m_state.endDate = QDateTime(chosen->second, QTime(23, 59, 59));
    m_state.showAllDates = false;
    refreshFilters();
    reloadOrders();
}

void SavedOrdersScreen::chooseOrder(const QString &orderId)
{
    // The refresh marks the new card and, in the wide layout, fills the side pane. It also
    // replaces the very card whose tap is being handled, which works because old widgets are
    // deleted later.
    m_state.selectedOrderId = orderId;
    refreshView();
    if (isWideLayout())
        return;
    // Nothing opens when the id is not among the listed orders.
    if (const std::optional<Order> order = chosenOrder())
        openSheet(*order);
}

// --- building ----------------------------------------------------------------------------

void SavedOrdersScreen::build()
{
    // Creates the fixed frame once: header, filter toggle, filter row and the two panes. List and
    // detail stay empty until refreshView() runs, so it has to be called after this.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Has no parent yet, because it goes either to the supplied header factory or into the plain
    // bar built below.
    QPushButton *back = savedScreenBackButton(nullptr, QivTheme::textOnSurface());
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_with.close)
            m_with.close();
    });
    if (m_with.makeHeader) {
        m_header = m_with.makeHeader(back);
    } else {
        m_header = new QWidget(this);
        m_header->setObjectName(QStringLiteral("savedOrdersBar"));
        m_header->setAttribute(Qt::WA_StyledBackground);
        m_header->setFixedHeight(56);
        auto *row = new QHBoxLayout(m_header);
        row->addWidget(back);
        auto *title = new QLabel(QStringLiteral("Daftar Order"), m_header);
        title->setStyleSheet(QivTheme::titleStyle(17));
        row->addWidget(title, 1);
    }
    column->addWidget(m_header);

    m_filterToggle = new QPushButton(this);
    m_filterToggle->setObjectName(QStringLiteral("filterToggle"));
    m_filterToggle->setMinimumHeight(40);
    m_filterToggle->setCursor(Qt::PointingHandCursor);
    connect(m_filterToggle, &QPushButton::clicked, this, [this] { setShowFilters(!m_state.showFilters); });
    column->addWidget(m_filterToggle);

    m_filterRow = new QWidget(this);
    m_filterRow->setObjectName(QStringLiteral("filterRow"));
    auto *filters = new QHBoxLayout(m_filterRow);
    filters->setContentsMargins(12, 8, 12, 8);
    filters->setSpacing(8);
    m_search = new QLineEdit(m_filterRow);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari no. order, meja, atau nama..."));
    m_search->addAction(PosIcons::icon(PosIcons::Shape::Search, QivTheme::textSecondary()), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    // The comparison stops the echo when setSearchQuery() writes into the field itself.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_state.searchQuery)
            setSearchQuery(text);
    });
    filters->addWidget(m_search, 1);
    m_dateChip = new QPushButton(m_filterRow);
    m_dateChip->setObjectName(QStringLiteral("dateRangeChip"));
    m_dateChip->setMinimumHeight(40);
    m_dateChip->setCursor(Qt::PointingHandCursor);
    connect(m_dateChip, &QPushButton::clicked, this, &SavedOrdersScreen::selectDateRange);
    filters->addWidget(m_dateChip);
    column->addWidget(m_filterRow);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("savedOrdersBody"));
    auto *panes = new QHBoxLayout(m_body);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    m_listPane = new QWidget(m_body);
    auto *listColumn = new QVBoxLayout(m_listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_listScroll = new QScrollArea(m_listPane);
    m_listScroll->setObjectName(QStringLiteral("orderList"));
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    listColumn->addWidget(m_listScroll);
    // List and detail share the width 4 to 6, so 1000 px split into about 400 and 600. When the
    // detail pane is hidden the list gets the full width.
    panes->addWidget(m_listPane, 4);
    m_detailPane = new QWidget(m_body);
    m_detailPane->setObjectName(QStringLiteral("detailPane"));
    m_detailPane->setAttribute(Qt::WA_StyledBackground);
    m_detailLayout = new QVBoxLayout(m_detailPane);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    panes->addWidget(m_detailPane, 6);
    column->addWidget(m_body, 1);
    // Comes last because it writes to the toggle, the filter row and the chip created above.
    refreshFilters();
}

void SavedOrdersScreen::refreshFilters()
{
    // The doubled ampersand shows as one; a single one would be taken as a shortcut mark in a
    // button's text.
    m_filterToggle->setText(m_state.showFilters ? QStringLiteral("▲  Sembunyikan Pencarian && Filter")
                                                : QStringLiteral("▼  Buka Pencarian && Filter"));
    m_filterRow->setVisible(m_state.showFilters);
    m_dateChip->setText(QStringLiteral("📅 ") + dateChipText());
    // The chip is in the primary colour while a date range limits the list, and grey when dates
    // are ignored.
    const QColor color = m_state.showAllDates ? QivTheme::textSecondary() : QivTheme::primary();
    m_dateChip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; color: %1;"
                                             " background: white; padding: 0 12px; font-weight: 600; }")
                                  .arg(color.name()));
}

void SavedOrdersScreen::refreshView()
{
    // The list and the detail are rebuilt together so that the marked card and the shown order
    // agree.
    rebuildList();
    rebuildDetail();
}

void SavedOrdersScreen::rebuildList()
{
    // Rebuilds the list from scratch on each call, so no card has to track changes of its order.
    const QList<Order> listed = listedOrders();
    QWidget *content = nullptr;
    if (listed.isEmpty()) {
        content = buildEmptyState();
    } else {
        content = new QWidget;
        content->setObjectName(QStringLiteral("orderCards"));
        auto *cards = new QVBoxLayout(content);
        cards->setContentsMargins(12, 12, 12, 12);
        cards->setSpacing(10);
        for (const Order &order : listed) {
            // With no selection the first test fails and the id is not read, so no card is marked.
            const bool chosen = m_state.selectedOrderId && *m_state.selectedOrderId == order.id;
            auto *card = new SavedOrderCard(
                order, chosen, { storedTotalOf(order), m_state.orderItemCounts.value(order.id) }, content);
            connect(card, &SavedOrderCard::tapped, this, &SavedOrdersScreen::chooseOrder);
            cards->addWidget(card);
        }
        cards->addStretch(1);
    }
    // Read before the old list is taken out, since the bar's range follows its content. setValue()
    // limits the position if the new list is shorter.
    const int scrolled = m_listScroll->verticalScrollBar()->value();
    // takeWidget() hands the old list back first; setWidget() alone would delete it on the spot,
    // possibly while one of its cards is still handling a tap.
    savedScreenDiscard(m_listScroll->takeWidget());
    m_listScroll->setWidget(content);
    m_listScroll->verticalScrollBar()->setValue(scrolled);
}

void SavedOrdersScreen::rebuildDetail()
{
    // Sets the pane's visibility first and, in the narrow layout, only clears the pane, as the
    // order then belongs in the sheet.
    m_detailPane->setVisible(isWideLayout());
    if (!isWideLayout()) {
        // The pointer turns null only when the deferred delete runs. A second call before that
        // discards the same widget again, which does no harm.
        savedScreenDiscard(m_detailContent);
        return;
    }
    const std::optional<Order> chosen = chosenOrder();
    savedScreenDiscard(m_detailContent);
    // An order that is not chosen, or is hidden by the search, leads to the placeholder, so the
    // wide pane is never blank.
    m_detailContent = chosen ? static_cast<QWidget *>(buildDetail(*chosen)) : buildDetailPlaceholder();
    m_detailContent->setParent(m_detailPane);
    m_detailLayout->addWidget(m_detailContent);
    // A widget added to a parent that is already visible has to be shown explicitly.
    m_detailContent->show();
}

SavedOrderDetail *SavedOrdersScreen::buildDetail(const Order &order)
{
    // A waiter gets no payment button. The total falls back to the stored one when the order's own
    // gives nothing.
    auto *detail = new SavedOrderDetail(order, SavedOrderCard::shownTotal(order, storedTotalOf(order)), !isWaiter());
    // The lambdas capture the order by value, because the reference passed in ends with this call
    // while the taps come later. An action therefore works on the order as it was when the detail
    // was built.
    connect(detail, &SavedOrderDetail::lockedTapped, this, [this, order] { showLockedNotice(order); });
    connect(detail, &SavedOrderDetail::addOrderRequested, this, [this, order] { addToOrder(order); });
    connect(detail, &SavedOrderDetail::payRequested, this, [this, order] { payOrder(order); });
    connect(detail, &SavedOrderDetail::printBillRequested, this, [this, order] { printBill(order); });
    connect(detail, &SavedOrderDetail::reprintRequested, this, [this, order] { reprintToStations(order); });
    connect(detail, &SavedOrderDetail::chatRequested, this, [this, order] { sendDigitalReceipt(order); });
    connect(detail, &SavedOrderDetail::voidRequested, this, [this, order] { showVoidDialog(order); });
    return detail;
}

QWidget *SavedOrdersScreen::buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto *icon = new QLabel(QStringLiteral("🧾"), empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(72, 72);
    icon->setObjectName(QStringLiteral("savedOrdersScreenIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // The title names the search as the cause if there is one. The line below and its button
    // depend on the date filter instead, so the two texts vary independently.
    auto *title = new QLabel(m_state.searchQuery.isEmpty() ? QStringLiteral("Tidak ada order disimpan")
                                                           : QStringLiteral("Pencarian tidak ditemukan"),
        empty);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QivTheme::css(QStringLiteral("font-size: 15px; font-weight: 700; color: @textStrong;")));
    column->addWidget(title);
    auto *line = new QLabel(m_state.showAllDates ? QStringLiteral("Belum ada order yang dibuat")
                                                 : QStringLiteral("Coba filter dengan rentang tanggal lain"),
        empty);
    line->setObjectName(QStringLiteral("emptyLine"));
    line->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(line, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    column->addWidget(line);
    // Offered only while a date range applies; with dates already ignored it could not bring up
    // more orders.
    if (!m_state.showAllDates) {
        auto *all = new QPushButton(QStringLiteral("Tampilkan Semua"), empty);
        all->setObjectName(QStringLiteral("showAllButton"));
        all->setMinimumHeight(38);
        all->setCursor(Qt::PointingHandCursor);
        connect(all, &QPushButton::clicked, this, &SavedOrdersScreen::showAllDates);
        column->addWidget(all, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return empty;
}

QWidget *SavedOrdersScreen::buildDetailPlaceholder()
{
    auto *placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("detailPlaceholder"));
    auto *column = new QVBoxLayout(placeholder);
    column->addStretch(1);
    auto *icon = new QLabel(placeholder);
    icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::ArrowBack, QivTheme::borderStrong(), 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Pilih order disamping\nuntuk melihat rincian nota"), placeholder);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(text, QivTheme::Role::Faint, QivTheme::FontSize::Base);
    column->addWidget(text);
    column->addStretch(1);
    return placeholder;
}

void SavedOrdersScreen::openSheet(const Order &order)
{
    // One sheet at a time: the earlier one is dismissed before the pointer moves on to the new
    // sheet, which presents itself when constructed.
    if (m_sheet)
        m_sheet->dismiss();
    m_sheet = new SavedOrderSheet(this, buildDetail(order));
}

void SavedOrdersScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWideLayout();
    // Rebuilds only when the layout kind flips or the pane disagrees with it, not on every pixel
    // of a drag. The second test catches a wide layout with a hidden pane (true == true) and a
    // narrow one with a shown pane (false == false). isHidden() is used because isVisible() is
    // also false while the screen itself is not yet shown.
    if (wide != m_wide || m_detailPane->isHidden() == wide) {
        m_wide = wide;
        rebuildDetail();
    }
}

// --- actions ---------------------------------------------------------------------------

QString SavedOrdersScreen::actingEmployee() const
{
    // Falls back to a general name when nobody is signed in, so callers never get an unset one.
    if (m_with.auth && m_with.auth->currentUser())
        return m_with.auth->currentUser()->name;
    return QStringLiteral("Kasir");
}

bool SavedOrdersScreen::isWaiter() const
{
    // With no signed-in user the answer is false, so the payment button is shown.
    return m_with.auth && m_with.auth->currentUser() && m_with.auth->currentUser()->role == QLatin1String("waiter");
}

void SavedOrdersScreen::showLockedNotice(const Order &order)
{
    QivSnackBar::show(this, SavedOrderDetail::lockedNoticeText(order), QivDialogType::warning);
}

void SavedOrdersScreen::addToOrder(const Order &order)
{
    // The recall comes first, since closing the page can end this screen. With a sheet open only
    // the sheet is dismissed and the page stays; otherwise the page is closed.
    m_with.orders->recallOrderDirect(order);
    if (m_sheet) {
        m_sheet->dismiss();
        return;
    }
    if (m_with.close)
        m_with.close();
}

void SavedOrdersScreen::payOrder(const Order &order)
{
    // Both callbacks are needed. They are checked before the sheet is dismissed, so without a
    // payment page the view stays as it was.
    if (!m_with.pushPage || !m_with.buildPaymentPage) {
        QIV_WARN("SavedOrders") << "Payment page not available";
        return;
    }
    // The payment page goes on top of the page, not of the sheet, which would cover it.
    if (m_sheet)
        m_sheet->dismiss();
    m_with.pushPage(m_with.buildPaymentPage(order));
}

QCoro::Task<void> SavedOrdersScreen::printBill(Order order)
{
    // Not a coroutine itself: it only passes the screen on as a QPointer, so that nothing after a
    // suspension relies on a bare this.
    return runPrintBill(this, std::move(order));
}

QCoro::Task<void> SavedOrdersScreen::runPrintBill(QPointer<SavedOrdersScreen> self, Order order)
{
    // The screen is used here before the first suspension, when it still exists. The order is
    // moved along by value, as a reference could end while the printer is busy.
    const HeldOrderPrinting::BillOutcome outcome
        = co_await HeldOrderPrinting::printBill(*self->m_with.printers, std::move(order));
    // If the page was left during printing, the outcome is dropped without a notice.
    if (!self)
        co_return;
    // A missing printer has its own message, so it can be told from a print that went wrong.
    switch (outcome) {
    case HeldOrderPrinting::BillOutcome::NoPrinter:
        QivSnackBar::show(self, QStringLiteral("Printer Kasir belum dikonfigurasi."), QivDialogType::error);
        break;
    case HeldOrderPrinting::BillOutcome::Printed:
        QivSnackBar::show(self, QStringLiteral("Bill berhasil dicetak!"), QivDialogType::success);
        break;
    case HeldOrderPrinting::BillOutcome::Failed:
        QivSnackBar::show(self, QStringLiteral("Gagal mencetak bill"), QivDialogType::error);
        break;
    }
}

void SavedOrdersScreen::reprintToStations(const Order &order)
{
    // exec() runs a nested event loop in which this screen, and with it the dialog, may be
    // destroyed. The pointer is then null and deleting it does nothing.
    QPointer<ReprintStationsDialog> dialog = new ReprintStationsDialog(this, order, *m_with.printers);
    dialog->exec();
    delete dialog.data();
}

QCoro::Task<void> SavedOrdersScreen::sendDigitalReceipt(Order order)
{
    return runDigitalReceipt(this, std::move(order));
}

QCoro::Task<void> SavedOrdersScreen::runDigitalReceipt(QPointer<SavedOrdersScreen> self, Order order)
{
    QString phone;
    // The contact is looked up only for an order with a customer id and when a lookup was
    // supplied.
    if (order.customerId && !order.customerId->isEmpty() && self->m_with.customerContact) {
        // Without a readable number the field simply starts empty.
        if (const std::optional<CustomerContacts::Contact> contact = self->m_with.customerContact(*order.customerId))
            phone = contact->phone;
    }
    // The screen is checked again after the lookup, before it becomes the dialog's parent.
    if (!self)
        co_return;
    QPointer<HeldReceiptDialog> dialog
        = new HeldReceiptDialog(self, HeldReceiptDialog::orderLine(order.orderNumber, order.customerName), phone);
    dialog->exec();
    // A dialog that vanished during exec() leaves no answer to read.
    if (!dialog)
        co_return;
    // The answer is copied out before the dialog is deleted. It is unset when no number was
    // confirmed, and nothing is sent then.
    const std::optional<QString> entered = dialog->answer();
    delete dialog.data();
    if (!self || !entered)
        co_return;
    const QString number = DigitalReceipt::normalizePhone(*entered);
    const QString link = DigitalReceipt::receiptLink(self->m_with.receipts, order.id);
    const QString message = DigitalReceipt::heldOrderMessage(self->m_with.outlet->namaOutlet, order, link);
    // A link that opens ends the action quietly; the notice below appears only when none could be
    // opened.
    if (DigitalReceipt::openFirst(DigitalReceipt::chatLinks(self->m_with.receipts, number, message),
            self->m_with.canOpenUrl, self->m_with.openUrl))
        co_return;
    QivSnackBar::show(self, QStringLiteral("Tidak dapat membuka WhatsApp. Pastikan WhatsApp terinstall."),
        QivDialogType::error, kChatFailureMs);
}

QPointer<VoidAuthDialog> SavedOrdersScreen::showVoidDialog(const Order &order)
{
    // Copies the services the dialog needs from this screen's own set and describes the void. The
    // dialog does the authorising; this screen supplies the rules and the two follow-ups below.
    VoidAuthDialog::Collaborators with;
    with.auth = m_with.auth;
    with.outlet = m_with.outlet;
    with.connectivity = m_with.connectivity;
    with.cloud = m_with.cloud;
    with.voidLog = m_with.voidLog;
    with.askPin = m_with.askPin;
    VoidAuthDialog::Params params;
    params.headerTitle = QStringLiteral("Void Order");
    params.detail = voidDialogDetail(order);
    // Decides who may approve the void: an owner or manager, or a user with the admin role.
    params.mayAuthorise = [](const User &user) { return user.isOwnerOrManager() || user.role == UserRoles::Admin; };
    params.reasons = VoidReason::lineReasons();
    params.requestItems = OrderVoids::requestItems(order.items);
    params.orderId = order.id;
    params.approvalIsFullOrder = true;
    // The callbacks may run after the screen has closed, so they hold it weakly. The void service
    // is captured on its own, which lets the void go through without the screen.
    const QPointer<SavedOrdersScreen> self(this);
    HeldOrderVoid *voids = m_with.voids;
    params.completion = [self, voids, order](VoidAuthorisation authorisation) {
        return runVoidNow(self, voids, order, authorisation.reason, authorisation.approver.name);
    };
    // Takes only the id, as marking the request needs nothing else of the order.
    params.onApprovalAccepted = [self, voids, id = order.id]() { return runApprovalAccepted(self, voids, id); };
    return VoidAuthDialog::present(this, std::move(with), std::move(params));
}

QString SavedOrdersScreen::voidDialogDetail(const Order &order)
{
    // Three items of order 0012 read "Order: 0012 • 3 item - " followed by the formatted total.
    return QStringLiteral("Order: ") + order.orderNumber + QStringLiteral(" • ")
        + DigitalReceipt::plainQuantity(order.totalItems()) + QStringLiteral(" item - ")
        + CurrencyFormatter::format(order.grandTotal());
}

QCoro::Task<bool> SavedOrdersScreen::voidOrderNow(Order order, QString reason, QString approvedBy)
{
    // The arguments are taken by value and moved on, so they live in the coroutine and not with
    // the caller.
    return runVoidNow(this, m_with.voids, std::move(order), std::move(reason), std::move(approvedBy));
}

QCoro::Task<bool> SavedOrdersScreen::runVoidNow(
    QPointer<SavedOrdersScreen> self, HeldOrderVoid *voids, Order order, QString reason, QString by)
{
    // Goes through the separate service pointer and not through self, which may be null already.
    // The service therefore has to outlive this screen.
    const Result<void> voided = co_await voids->voidNow(order, reason, by);
    // On failure the list and the selection stay untouched, so the void can be tried again; false
    // tells the caller that it did not happen.
    if (!voided) {
        if (self)
            QivSnackBar::show(self,
                QStringLiteral("Gagal menyimpan void order ") + order.orderNumber + QStringLiteral(". Coba lagi."),
                QivDialogType::error);
        co_return false;
    }
    // Still true without a screen, because the void itself succeeded and only the display is left
    // out.
    if (!self)
        co_return true;
    // The order is removed and the selection cleared before the refresh, so the list and detail
    // drop it at once without another load.
    self->m_state.orders.removeIf([&order](const Order &listed) { return listed.id == order.id; });
    self->m_state.selectedOrderId.reset();
    if (self->m_sheet)
        self->m_sheet->dismiss();
    self->refreshView();
    QivSnackBar::show(self, QStringLiteral("Order ") + order.orderNumber + QStringLiteral(" di-void oleh ") + by,
        QivDialogType::success);
    co_return true;
}

QCoro::Task<void> SavedOrdersScreen::runApprovalAccepted(
    QPointer<SavedOrdersScreen> self, HeldOrderVoid *voids, QString orderId)
{
    // A failed mark is logged; the request itself stands.
    (void)voids->markApprovalRequested(orderId);
    // Reloads whether or not the mark succeeded, so the list shows what is actually stored.
    if (self)
        self->reloadOrders();
    // Nothing is awaited here; co_return is what makes this a coroutine and gives the caller a
    // finished task.
    co_return;
}
