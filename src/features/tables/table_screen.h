#pragma once

#include "models/customer_record.h"
#include "models/restaurant_table.h"
#include "models/user.h"
#include "ui/widgets/qiv_header.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ApiSyncService;
class AuthProvider;
class OrderProvider;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class RolePermissions;
class TableCard;

// The floor plan of the outlet's tables, opened over the selling page. It
// keeps nothing of its own: tables and held orders are the order engine's,
// redrawn on each of its notifications. A free table starts a new dine-in
// order; any other opens the table's actions. Opening or starting an order
// leaves the screen, and the selling page shows the engine's open order.
class TableScreen : public QWidget
{
    Q_OBJECT

public:
    // The employee who authorises voiding a table's orders, or none.
    using AskSupervisor
        = std::function<QCoro::Task<std::optional<User>>(QWidget *context, QString title, QString subtitle)>;

    struct Collaborators
    {
        // Required.
        OrderProvider *orders = nullptr;
        // Required for joining a table's running order.
        ApiSyncService *cloud = nullptr;
        // The signed-in employee and supervisor PINs; nobody is signed in when null.
        AuthProvider *auth = nullptr;
        // Who may void orders; only the owner when null.
        RolePermissions *permissions = nullptr;
        // The customers the picker offers (at most `limit`); the picker
        // stays closed when empty.
        std::function<Result<QList<CustomerRecord>>(int limit)> customerPickerRows;
        // The header's services; a plain bar stands in when `sync` is null.
        QivHeader::Collaborators header;
        // Back to the selling page, which shows the engine's open order.
        // Without it the screen only closes itself.
        std::function<void()> returnToPos;
        // The supervisor PIN dialog over `auth` when empty.
        AskSupervisor askSupervisor;
    };

    static constexpr int kNarrowBelow = 600;
    static constexpr int kCardSpacing = 16;
    static constexpr int kSearchWidth = 160;
    static constexpr int kNoticeMs = 4000;

    TableScreen(Collaborators collaborators, bool openedFromPos = true, QWidget *parent = nullptr);
    ~TableScreen() override;

    bool openedFromPos() const { return m_openedFromPos; }
    // Still on screen: steps after a wait go on only while it is.
    bool isShown() const;

    // --- state for tests and the shell ------------------------------------------
    QString selectedZone() const { return m_selectedZone; }
    QString searchText() const { return m_search; }
    bool summaryExpanded() const { return m_summaryExpanded; }
    QStringList zoneChipLabels() const;
    QPushButton *zoneChip(const QString &label) const;
    QLineEdit *searchField() const { return m_searchField; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *actionMenu() const { return m_menu; }
    QList<TableCard *> cards() const;
    TableCard *card(const QString &tableId) const;
    bool showsEmptyState() const;
    bool filterIsTwoLines() const { return m_twoLines; }
    QString summaryText() const;
    QPushButton *summaryBar() const { return m_summary; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *backButton() const { return m_back; }

    void selectZone(const QString &label);
    void setSearchText(const QString &text);
    void toggleSummary();
    // The back arrow.
    void goBack();

    // --- flows ---------------------------------------------------------------------
    void tapTable(const RestaurantTable &table);
    QCoro::Task<void> createNewOrder(RestaurantTable table);
    QCoro::Task<void> showTableActions(RestaurantTable table);
    void openExistingOrder(const RestaurantTable &table);
    void navigateToPosAndRefresh();
    // "pindah", "gabung", "pisah" or "kosongkan".
    QCoro::Task<void> showSelectTableForAction(QString action);
    QCoro::Task<void> showMoveTableDialog(RestaurantTable source);
    QCoro::Task<void> showMergeTableDialog(RestaurantTable source);
    void showSplitTableDialog(const RestaurantTable &source);
    QCoro::Task<void> clearTable(RestaurantTable table);
    QCoro::Task<void> showConvertToFreeTableDialog(RestaurantTable table);
    QCoro::Task<void> joinTableOrder(RestaurantTable table);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> runSplit(QPointer<TableScreen> self, OrderProvider *orders, QString cashier,
        RestaurantTable source, QList<QPair<QString, double>> lines, RestaurantTable destination);
    // The name clearing records: the signed-in employee when they may void,
    // else a supervisor who authorised it; none when nobody did.
    QCoro::Task<std::optional<QString>> authoriseVoid(QString tableName);
    static QCoro::Task<std::optional<User>> askSupervisorPin(
        QPointer<QWidget> context, AuthProvider *auth, QString title, QString subtitle);

    void build();
    QWidget *buildPlainHeader();
    void placeFilterRow();
    void redraw();
    void redrawChips();
    void redrawGrid();
    void placeCards();
    void redrawSummary();
    int columnCount() const;
    QString cashierName() const;
    void notice(const QString &message, int kind);

    Collaborators m_with;
    bool m_openedFromPos = true;
    bool m_left = false;
    bool m_firstShow = true;
    QString m_selectedZone;
    QString m_search;
    bool m_summaryExpanded = true;
    bool m_twoLines = false;
    int m_placedColumns = 0;

    QPushButton *m_back = nullptr;
    QPushButton *m_refresh = nullptr;
    QWidget *m_filterArea = nullptr;
    QGridLayout *m_filterLayout = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<QPushButton *> m_chips;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QScrollArea *m_gridScroll = nullptr;
    QWidget *m_gridHost = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_emptyState = nullptr;
    QHash<QString, TableCard *> m_cards;
    QList<TableCard *> m_cardOrder;
    QPushButton *m_summary = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QLabel *m_summaryArrow = nullptr;
};
