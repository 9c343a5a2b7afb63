/*
 * Keeps the state of the history page, such as filters, preset, active shift and loading flags,
 * and pushes it to the header, the list and the banner. Signals from the header and the list
 * change that state, and the handlers then call the refresh methods to redraw from it. Sales come
 * from HistoryLoads, the active shift from the signed-in session or else from the openShift
 * callback, and the list is drawn only when neither is still loading. Code that waits for a load,
 * a download or the date picker checks afterwards that the screen still exists before it touches a
 * member.
 */
#include "features/transactions/transaction_screen.h"

#include "features/transactions/history_list_view.h"
#include "orders/sale_reprint.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kDownloadFailedMs = 5000;
constexpr int kDownloadDoneMs = 3000;

} // namespace

TransactionScreen::TransactionScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("TransactionScreen"));
    // The callbacks pickRange, ask and readWindow get working defaults here, so later code uses
    // them without a check. The others may stay empty and are tested where they are used. The
    // default readWindow returns an empty window, which counts as a load without sales.
    if (!m_with.pickRange)
        m_with.pickRange = [](QWidget *context, QDate first, QDate last, DateRangeDialog::Range current) {
            return DateRangeDialog::ask(context, first, last, current);
        };
    if (!m_with.ask) {
        m_with.ask = [](QWidget *context, const QString &title, const QString &message, QivDialogType type,
                         const QString &confirmLabel, const std::optional<QString> &cancelLabel) {
            return QivDialog::show(context, title, message, type, confirmLabel, cancelLabel);
        };
    }
    if (!m_with.readWindow) {
        m_with.readWindow
            = [](QDateTime) -> QCoro::Task<Result<HistoryLoads::Window>> { co_return HistoryLoads::Window(); };
    }
    m_filters.range.end = HistoryFilters::endOfDay(Clock::now());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("activeShiftBanner"));
    m_banner->setStyleSheet(QivTheme::css(
        QStringLiteral("#activeShiftBanner { background: @successTint; border-bottom: 1px solid @successFill; }")));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(16, 8, 16, 8);
    auto *clock = new QLabel(m_banner);
    clock->setPixmap(QivIcons::pixmap(QivIcons::Shape::Timer, QivTheme::success(), 22, devicePixelRatioF()));
    bannerRow->addWidget(clock);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_bannerTitle = new QLabel(m_banner);
    m_bannerTitle->setObjectName(QStringLiteral("bannerTitle"));
    m_bannerTitle->setStyleSheet(QivTheme::css(QStringLiteral("color: @successDeep; font-weight: 600;")));
    m_bannerLine = new QLabel(m_banner);
    m_bannerLine->setObjectName(QStringLiteral("bannerLine"));
    QivTheme::setRole(m_bannerLine, QivTheme::Role::Caption);
    texts->addWidget(m_bannerTitle);
    texts->addWidget(m_bannerLine);
    bannerRow->addLayout(texts, 1);
    m_bannerBadge = new QLabel(m_banner);
    m_bannerBadge->setObjectName(QStringLiteral("bannerBadge"));
    m_bannerBadge->setStyleSheet(
        QivTheme::css(QStringLiteral("background: @successFill; color: @successDeep; border-radius: @radiusChip; "
                                     "padding: 3px 8px; font-weight: 600;")));
    bannerRow->addWidget(m_bannerBadge);
    m_banner->hide();
    column->addWidget(m_banner);

    m_header = new HistoryHeader(this);
    column->addWidget(m_header);
    m_list = new HistoryListView(this);
    column->addWidget(m_list, 1);

    // Desktop form of pulling the list down.
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    // The returned task is dropped here and in the other handlers: a QCoro task starts at once and
    // runs on without its handle.
    connect(refresh, &QShortcut::activated, this, [this] { loadTransactions(false); });

    connect(m_header, &HistoryHeader::searchToggled, this, [this] {
        m_searchOpen = !m_searchOpen;
        refreshHeader();
    });
    connect(m_header, &HistoryHeader::filterToggled, this, [this] {
        m_filterOpen = !m_filterOpen;
        refreshHeader();
    });
    connect(m_header, &HistoryHeader::dateRequested, this, &TransactionScreen::selectDateRange);
    connect(m_header, &HistoryHeader::clearRangeRequested, this, [this] {
        m_filters.range = {};
        refreshHeader();
        refreshList();
    });
    connect(m_header, &HistoryHeader::downloadRequested, this, [this] { downloadFromServer(); });
    connect(m_header, &HistoryHeader::searchChanged, this, [this](const QString &text) {
        m_filters.search = text;
        refreshHeader();
        refreshList();
    });
    connect(m_header, &HistoryHeader::presetChosen, this, &TransactionScreen::applyPreset);
    connect(m_header, &HistoryHeader::orderTypeChosen, this, [this](const QString &type) {
        m_filters.orderType = type;
        refreshHeader();
        refreshList();
    });
    connect(m_header, &HistoryHeader::statusChosen, this, [this](const QString &status) {
        m_filters.status = status;
        refreshHeader();
        refreshList();
    });
    connect(m_list, &HistoryListView::refreshRequested, this, [this] { loadTransactions(false); });
    connect(m_list, &HistoryListView::detailRequested, this, &TransactionScreen::openDetail);
    connect(m_list, &HistoryListView::printRequested, this, &TransactionScreen::reprint);
    connect(m_list, &HistoryListView::toggleRequested, this, &TransactionScreen::toggleSplit);

    m_loads = new HistoryLoads(m_with.readWindow, this);
    connect(m_loads, &HistoryLoads::salesChanged, this, &TransactionScreen::refreshList);
    m_badgeTimer.setInterval(m_with.bannerTick);
    connect(&m_badgeTimer, &QTimer::timeout, this, &TransactionScreen::tickBadge);
    m_badgeTimer.start();
    if (m_with.sync) {
        // The sales are read silently after a sync, so the rows on screen are not replaced by the
        // loading view.
        connect(m_with.sync, &SyncManagerService::onSyncComplete, this, [this] {
            loadTransactions(true);
            loadActiveShift();
        });
    }

    refreshHeader();
    refreshList();
    // This call returns at its first wait, so the shift is read without waiting for the sales.
    // Either may finish first; refreshList() keeps the loading view until both flags are down.
    loadTransactions(false);
    loadActiveShift();
}

TransactionScreen::~TransactionScreen() = default;

QCoro::Task<> TransactionScreen::reload()
{
    return loadTransactions(false);
}

// A silent load leaves the current rows up while it waits, and also when it fails. A loud one
// shows the loading view and has to take it down again on both outcomes.
QCoro::Task<> TransactionScreen::loadTransactions(bool silent)
{
    QPointer<TransactionScreen> self(this);
    if (!silent) {
        m_loading = true;
        refreshList();
    }
    const Result<void> loaded = co_await m_loads->load();
    if (!self)
        co_return;
    if (!loaded) {
        QIV_DEBUG("TransactionScreen") << "Error loading: " + loaded.errorMessage();
        // A failed silent load leaves m_loading alone, as it did not raise it; a loud load may
        // still be waiting.
        if (!silent) {
            m_loading = false;
            refreshList();
        }
        co_return;
    }
    m_loading = false;
    refreshList();
}

// Looks for the shift in the session first and only then through openShift. Under the "today"
// preset the range starts with the shift, not at midnight: a shift opened at 22:30 yesterday keeps
// the sales made before midnight in view. When openShift reports no shift, or a start that cannot
// be parsed, the range starts at the beginning of today.
void TransactionScreen::loadActiveShift()
{
    const bool today = m_preset == QLatin1String("today");
    if (m_with.auth && m_with.auth->shiftStartTime()) {
        const QDateTime start = *m_with.auth->shiftStartTime();
        const std::optional<User> &user = m_with.auth->currentUser();
        m_activeShift = ActiveShift { IsoTime::toLocalIso(start), user ? user->name : QString(),
            m_with.auth->initialCash(), QStringLiteral("open") };
        if (today)
            m_filters.range.start = start;
    } else {
        const Result<std::optional<ShiftRecord>> row
            = m_with.openShift ? m_with.openShift() : Result<std::optional<ShiftRecord>>(std::nullopt);
        if (!row) {
            QIV_DEBUG("TransactionScreen") << "Error loading active shift: " + row.errorMessage();
            m_filters.range.start = HistoryFilters::startOfDay(Clock::now());
        } else {
            // Cleared first, so that a shift closed since the last call disappears from the
            // banner.
            m_activeShift.reset();
            if (row.value()) {
                const ShiftRecord &shift = *row.value();
                m_activeShift = ActiveShift { shift.startTime, shift.cashierName, shift.startingCash,
                    shift.status.value_or(QString()) };
            }
            if (today) {
                const QDateTime start = m_activeShift ? IsoTime::parse(m_activeShift->startTime) : QDateTime();
                m_filters.range.start = start.isValid() ? start : HistoryFilters::startOfDay(Clock::now());
            }
        }
    }
    // Reached on failure too; otherwise the list would stay on the loading view. The flag must
    // drop before refreshList(), which tests it.
    m_loadingShift = false;
    refreshBanner();
    refreshHeader();
    refreshList();
}

// The shift's start is passed on only if it parses. When presetRange() gives no range, the preset
// is still marked as chosen but the dates stay as they were.
void TransactionScreen::applyPreset(const QString &preset)
{
    m_preset = preset;
    std::optional<QDateTime> shiftStart;
    if (m_activeShift) {
        const QDateTime start = IsoTime::parse(m_activeShift->startTime);
        if (start.isValid())
            shiftStart = start;
    }
    if (const std::optional<HistoryFilters::Range> range
        = HistoryFilters::presetRange(preset, Clock::now(), shiftStart))
        m_filters.range = *range;
    refreshHeader();
    refreshList();
}

void TransactionScreen::selectDateRange()
{
    const QDateTime now = Clock::now();
    const HistoryFilters::Range &range = m_filters.range;
    const DateRangeDialog::Range current = range.start && range.end
        ? DateRangeDialog::Range { range.start->date(), range.end->date() }
        : DateRangeDialog::Range { now.date(), now.date() };
    QPointer<TransactionScreen> self(this);
    const std::optional<DateRangeDialog::Range> chosen
        = m_with.pickRange(this, HistoryFilters::firstPickerDay(now), HistoryFilters::lastPickerDay(now), current);
    // The screen can be destroyed while the picker is open, so no member is used before this
    // check. A cancelled picker changes nothing.
    if (!self || !chosen)
        return;
    if (HistoryFilters::startTooEarly(chosen->first, now)) {
        m_with.ask(this, QStringLiteral("Rentang Terbatas"),
            QStringLiteral("Data lebih dari 3 bulan tidak tersedia di perangkat. Gunakan fitur Laporan di Dashboard "
                           "untuk melihat riwayat lebih lama."),
            QivDialogType::info, QStringLiteral("Mengerti"), std::nullopt);
        return;
    }
    // Leaving "today" stops loadActiveShift() from moving the start to that of the shift after the
    // next sync.
    m_preset = QStringLiteral("custom");
    QDateTime start = now;
    start.setDate(chosen->first);
    start.setTime(QTime(0, 0));
    QDateTime end = now;
    end.setDate(chosen->second);
    end.setTime(QTime(0, 0));
    m_filters.range = { start, end };
    refreshHeader();
    refreshList();
}

QCoro::Task<> TransactionScreen::downloadFromServer()
{
    // One download at a time: the flag is raised before the first wait, so a second request ends
    // here.
    if (m_downloading)
        co_return;
    QPointer<TransactionScreen> self(this);
    m_downloading = true;
    refreshHeader();
    const auto [from, to] = HistoryFilters::downloadDays(m_filters.range, Clock::now());
    int result = 0;
    bool failed = false;
    try {
        if (m_with.downloadHistory)
            result = co_await m_with.downloadHistory(from, to);
    } catch (const std::exception &error) {
        QIV_DEBUG("TransactionScreen") << QStringLiteral("_downloadFromServer error: ")
                + QString::fromUtf8(error.what());
        failed = true;
    }
    if (!self)
        co_return;
    // A thrown error and a negative result end in the same notice, with -1 passed for both. Zero
    // counts as a success, and is also the result when no download callback is set.
    if (failed || result < 0) {
        QivSnackBar::show(this, HistoryFilters::downloadNotice(-1), QivDialogType::error, kDownloadFailedMs);
    } else {
        // The reload runs while m_downloading is still set, so no second download can start in
        // between. It is another wait, hence the repeated check of self.
        co_await loadTransactions(false);
        if (!self)
            co_return;
        QivSnackBar::show(this, HistoryFilters::downloadNotice(result), QivDialogType::success, kDownloadDoneMs);
    }
    m_downloading = false;
    refreshHeader();
}

void TransactionScreen::reprint(const Transaction &sale)
{
    runReprint(sale);
}

// Takes the sale by value because the coroutine can outlive the reference that reprint() was
// given. Nothing happens without printers or the points callback. Each notice tests self on its
// own, as it may be called after the screen is gone; then only the message is dropped.
QCoro::Task<> TransactionScreen::runReprint(Transaction sale)
{
    if (!m_with.printers || !m_with.customerPoints)
        co_return;
    QPointer<TransactionScreen> self(this);
    SaleReprint::Notices notices;
    notices.noPrinter = [self] {
        if (self)
            QivSnackBar::show(self, QStringLiteral("Printer Kasir belum dikonfigurasi."), QivDialogType::error);
    };
    notices.printing = [self] {
        if (self)
            QivSnackBar::show(self, QStringLiteral("Mencetak ulang struk..."), QivDialogType::info);
    };
    notices.finished = [self](bool printed) {
        if (!self)
            return;
        if (printed)
            QivSnackBar::show(self, QStringLiteral("Struk berhasil dicetak ulang!"), QivDialogType::success);
        else
            QivSnackBar::show(self, QStringLiteral("Gagal mencetak struk"), QivDialogType::error);
    };
    SaleReprint::Balance balance = m_with.customerPoints;
    co_await SaleReprint::run(*m_with.printers, std::move(balance), std::move(sale), std::move(notices));
}

// The result of remove() tells whether the id was in the set: the first tap finds nothing and
// inserts it, the second takes it out. The set is also passed on by refreshList(), so an open bill
// stays open after a reload.
void TransactionScreen::toggleSplit(const QString &orderId)
{
    if (!m_expandedSplits.remove(orderId))
        m_expandedSplits.insert(orderId);
    m_list->setExpanded(m_expandedSplits);
}

void TransactionScreen::openDetail(const Transaction &sale)
{
    if (m_with.openDetail)
        m_with.openDetail(*this, sale);
}

void TransactionScreen::refreshList()
{
    if (m_loading || m_loadingShift) {
        // The loading view replaces the rows, so the remembered state is dropped. If it were kept,
        // an unchanged result would match it below and the rows would not come back.
        m_computed.reset();
        m_list->showLoading();
        return;
    }
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // method. No outlet means no totals; without a user the outlet decides on an empty role.
    const std::optional<User> &user = m_with.auth ? m_with.auth->currentUser() : std::optional<User>();
    const bool showTotals
        = m_with.outlet && m_with.outlet->canViewCashierTotals(user ? std::optional(user->role) : std::nullopt);
    // Skips the rebuild when nothing differs from what was last drawn. Sales are compared by
    // generation() alone, so a change to them shows only if that number moves.
    if (m_computed && m_computed->generation == m_loads->generation() && m_computed->filters == m_filters
        && m_computed->showTotals == showTotals)
        return;
    m_computed = Computed { m_loads->generation(), m_filters, showTotals };
    const QList<Transaction> &sales = m_loads->sales();
    const QList<int> shown = HistoryFilters::select(sales, m_loads->keys(), m_filters, Clock::now());
    m_list->showSales(sales, HistoryList::build(sales, m_loads->tallies(), shown), m_expandedSplits, showTotals);
}

// Sends the whole state each time. A handler that changes one of these members must call this, or
// the header keeps showing the old value.
void TransactionScreen::refreshHeader()
{
    HistoryHeader::State state;
    state.preset = m_preset;
    state.filters = m_filters;
    state.searchOpen = m_searchOpen;
    state.filterOpen = m_filterOpen;
    state.downloading = m_downloading;
    m_header->setState(state);
}

// Hides the banner when there is no shift or its start cannot be parsed. A valid start also proves
// that m_activeShift is set, so the lines below may dereference it.
void TransactionScreen::refreshBanner()
{
    const QDateTime start = m_activeShift ? IsoTime::parse(m_activeShift->startTime) : QDateTime();
    m_banner->setVisible(start.isValid());
    if (!start.isValid())
        return;
    m_bannerTitle->setText(QStringLiteral("Shift Aktif — ") + m_activeShift->cashierName.value_or(QStringLiteral("-")));
    m_bannerLine->setText(HistoryFilters::bannerLine(start, m_activeShift->startingCash, Clock::now()));
    tickBadge();
}

// The timer runs with or without a shift, so the start is checked first. Only the badge changes
// here; the other two texts wait for refreshBanner().
void TransactionScreen::tickBadge()
{
    const QDateTime start = m_activeShift ? IsoTime::parse(m_activeShift->startTime) : QDateTime();
    if (start.isValid())
        m_bannerBadge->setText(HistoryFilters::runningTime(start, Clock::now()));
}
