#pragma once

#include "features/transactions/history_header.h"
#include "models/shift_record.h"
#include "orders/sale_reprint.h"
#include "services/transactions/history_list.h"
#include "services/transactions/history_loads.h"
#include "ui/widgets/date_range_dialog.h"
#include "ui/widgets/qiv_dialog_type.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AuthProvider;
class HistoryListView;
class MultiPrinterManager;
class OutletInfo;
class QLabel;
class QFrame;
class SyncManagerService;

// The transaction history page of the main shell. It lives as long as the
// shell: it loads the till's last 90 days of sales (at most 5000) off the
// screen's thread, again after every sync event, and filters, groups and
// sums them in memory, once per load and filter change.
class TransactionScreen : public QWidget
{
    Q_OBJECT

public:
    // The services are required; a missing download answers 0, a missing
    // open-shift lookup finds none, and the dialogs default to the shared ones.
    struct Collaborators
    {
        AuthProvider *auth = nullptr;
        const OutletInfo *outlet = nullptr;
        SyncManagerService *sync = nullptr;
        MultiPrinterManager *printers = nullptr;
        // A customer's points now, for the balance a reprinted receipt shows.
        SaleReprint::Balance customerPoints;
        // One read of the window of sales (HistoryLoads::onWorker in the till).
        HistoryLoads::Read readWindow;
        // The newest stored shift with status "open".
        std::function<Result<std::optional<ShiftRecord>>()> openShift;
        // The cloud's history for the days (yyyy-MM-dd): rows stored or
        // changed, negative on failure.
        std::function<QCoro::Task<int>(QString dateFrom, QString dateTo)> downloadHistory;
        // A tap on a sale (its row or its "Detail"). The screen is handed
        // over so the detail can reprint through it and reload it.
        std::function<void(TransactionScreen &screen, const Transaction &sale)> openDetail;
        std::function<std::optional<DateRangeDialog::Range>(
            QWidget *context, QDate first, QDate last, DateRangeDialog::Range current)>
            pickRange;
        std::function<std::optional<bool>(QWidget *context, const QString &title, const QString &message,
            QivDialogType type, const QString &confirmLabel, const std::optional<QString> &cancelLabel)>
            ask;
        std::chrono::milliseconds bannerTick { 60000 };
    };

    explicit TransactionScreen(Collaborators collaborators, QWidget *parent = nullptr);
    ~TransactionScreen() override;

    // Loads the window again with the spinner; completes once the list
    // shows a load that began after the call (a refund awaits this).
    QCoro::Task<> reload();
    // A copy of the sale on every cashier printer, with this page's notices.
    void reprint(const Transaction &sale);

private:
    struct ActiveShift
    {
        QString startTime;
        std::optional<QString> cashierName;
        double startingCash = 0;
        QString status;
    };

    QCoro::Task<> loadTransactions(bool silent);
    void loadActiveShift();
    void applyPreset(const QString &preset);
    void selectDateRange();
    QCoro::Task<> downloadFromServer();
    QCoro::Task<> runReprint(Transaction sale);
    void toggleSplit(const QString &orderId);
    void openDetail(const Transaction &sale);
    // Filters, groups and sums again only when the loaded sales or the
    // filters changed since the last time.
    void refreshList();
    void refreshHeader();
    void refreshBanner();
    void tickBadge();

    Collaborators m_with;
    HistoryLoads *m_loads = nullptr;
    QString m_preset = QStringLiteral("today");
    HistoryFilters::Filters m_filters;
    bool m_searchOpen = false;
    bool m_filterOpen = false;
    bool m_downloading = false;
    bool m_loading = true;
    bool m_loadingShift = true;
    QSet<QString> m_expandedSplits;
    std::optional<ActiveShift> m_activeShift;

    // What the list shows, and what it was computed from.
    struct Computed
    {
        quint64 generation = 0;
        HistoryFilters::Filters filters;
        bool showTotals = false;
    };
    std::optional<Computed> m_computed;

    QFrame *m_banner = nullptr;
    QLabel *m_bannerTitle = nullptr;
    QLabel *m_bannerLine = nullptr;
    QLabel *m_bannerBadge = nullptr;
    QTimer m_badgeTimer;
    HistoryHeader *m_header = nullptr;
    HistoryListView *m_list = nullptr;
};
