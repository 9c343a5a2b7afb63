#pragma once

#include "models/transaction.h"
#include "services/shifts/dashboard_screen_rules.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// "Riwayat Transaksi": the newest sales (or the sample sales while the till
// has none), all of them or those of a date range, with a print button on
// completed ones. A row opens nothing.
class DashboardRecentPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardRecentPanel(QWidget *parent = nullptr);

    void setRows(const QList<Transaction> &rows, bool showAll, const QDateTime &start, const QDateTime &end);

Q_SIGNALS:
    void rangeRequested();
    void rangeCleared();
    void printRequested(const Transaction &sale);

private:
    // A row's widgets stay from one load to the next and only take the new
    // sale's texts; its looks are set again only when they change, as
    // styling a widget is what a reload would otherwise spend its time on.
    struct Row
    {
        QWidget *widget = nullptr;
        QLabel *tile = nullptr;
        QLabel *number = nullptr;
        QLabel *typeChip = nullptr;
        QLabel *voidChip = nullptr;
        QLabel *subtitle = nullptr;
        QLabel *total = nullptr;
        QPushButton *print = nullptr;
        std::optional<DashboardScreenRules::OrderTypeLook> type;
        std::optional<bool> voided;
    };

    Row makeRow(int index);
    static void fill(Row &row, const Transaction &sale);

    QPushButton *m_chip = nullptr;
    QPushButton *m_clear = nullptr;
    QVBoxLayout *m_body = nullptr;
    QLabel *m_empty = nullptr;
    std::optional<bool> m_chipShowsAll;
    QList<Row> m_rows;
    // The sales the rows show, in their order.
    QList<Transaction> m_sales;
};
