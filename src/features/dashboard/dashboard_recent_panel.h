#pragma once

#include "models/transaction.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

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
    QWidget *row(const Transaction &sale);

    QPushButton *m_chip = nullptr;
    QPushButton *m_clear = nullptr;
    QVBoxLayout *m_body = nullptr;
};
