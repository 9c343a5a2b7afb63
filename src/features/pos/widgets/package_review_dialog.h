#pragma once

#include "models/commission_group.h"
#include "models/order_item.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class OrderProvider;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// "Paket <label>": the lines one tap on a package put into the order, where
// the cashier sets each component's options and commission employee, drops
// the whole package or finishes. It follows the order engine: every change
// redraws the rows, and lines that left the order leave the list.
class PackageReviewDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 460;

    PackageReviewDialog(QWidget *context, OrderProvider &orders, const QString &label, const QString &instanceId,
        const QSet<QString> &productIdsWithExtras);

    const QString &instanceId() const { return m_instanceId; }
    // The open order's lines of this package, in order.
    QList<OrderItem> lines() const;
    // A component's commission group once looked up; until then its rows
    // behave as if it had none.
    void setCommissionGroup(const QString &productId, const std::optional<CommissionGroup> &group);
    bool hasCommissionGroup(const QString &productId) const;
    std::optional<CommissionGroup> commissionGroup(const QString &productId) const;
    // Mandatory, with someone to choose.
    static bool isMandatory(const std::optional<CommissionGroup> &group);
    QList<QPushButton *> rowButtons() const { return m_rows; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *finishButton() const { return m_finish; }

    QPushButton *buildPackageReviewRow(const OrderItem &line);

Q_SIGNALS:
    void rowTapped(const OrderItem &line);
    void cancelRequested();
    void finishRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // The list as high as its rows, within 80 % of the window.
    void fitHeight();

    QPointer<OrderProvider> m_orders;
    QString m_instanceId;
    QSet<QString> m_productIdsWithExtras;
    QHash<QString, std::optional<CommissionGroup>> m_groups;
    QWidget *m_cardWidget = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QPushButton *> m_rows;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_finish = nullptr;
};
