#pragma once

#include "models/restaurant_table.h"

#include <QFrame>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

// One table on the floor plan: shape, name, the guest of its held order,
// status, capacity, amount and how long it has been occupied. Only an
// occupied card owns a ticker, which keeps that time current.
class TableCard : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 300;
    static constexpr int kMaxHeight = 120;
    static constexpr int kTickMs = 30000;

    TableCard(RestaurantTable table, std::optional<double> amount, std::optional<QString> customerName,
        std::function<void()> onTap, QWidget *parent = nullptr);

    // A new value of the same card: starts or stops the ticker as needed.
    void setTable(RestaurantTable table, std::optional<double> amount, std::optional<QString> customerName);
    const RestaurantTable &table() const { return m_table; }
    bool hasTicker() const { return m_ticker != nullptr; }
    QTimer *ticker() const { return m_ticker.get(); }
    QString nameText() const;
    QString customerText() const;
    QString statusText() const;
    QString amountText() const;
    QString timeText() const;
    QString capacityText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void elideName();

    RestaurantTable m_table;
    std::optional<double> m_amount;
    std::optional<QString> m_customerName;
    std::function<void()> m_onTap;
    std::unique_ptr<QTimer> m_ticker;
    QLabel *m_badge = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_customer = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_capacity = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLabel *m_timeIcon = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_firstBar = nullptr;
    QLabel *m_secondBar = nullptr;
};
