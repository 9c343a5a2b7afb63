#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// "Metode Pembayaran": today's cash / non-cash split bar with its legend and
// one bar per payment label.
class DashboardPaymentPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardPaymentPanel(QWidget *parent = nullptr);

    void setFigures(double cash, double nonCash, const QList<std::pair<QString, double>> &labels);

private:
    // A label's row stays from one load to the next and takes the new
    // amount and fill.
    struct Row
    {
        QWidget *widget = nullptr;
        QLabel *name = nullptr;
        QFrame *track = nullptr;
        QHBoxLayout *trackLine = nullptr;
        QLabel *value = nullptr;
    };

    static Row makeRow();
    static void setFill(const Row &row, double fill);
    void setSplit(double cash, double nonCash);

    QVBoxLayout *m_body = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_bar = nullptr;
    QHBoxLayout *m_segments = nullptr;
    QFrame *m_cash = nullptr;
    QFrame *m_nonCash = nullptr;
    QWidget *m_cashLegend = nullptr;
    QWidget *m_nonCashLegend = nullptr;
    QList<Row> m_rows;
};
