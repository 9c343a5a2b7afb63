#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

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
    QVBoxLayout *m_body = nullptr;
};
