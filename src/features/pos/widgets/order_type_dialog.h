#pragma once

#include "features/pos/widgets/order_type_option.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AuthProvider;
class BusySpinner;
class OrderProvider;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The new-order dialog, opened by a product tap while no order is open: the
// cashier picks the order type, adds a table and guests or a name, and the
// dialog starts the order (claiming the table first for "dine_in"). For
// "online" and "billing" it only hands the choice back.
class OrderTypeDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kWidth = 480;

    // The chosen type and, for "takeaway" and "reservation", the trimmed name.
    using OrderStarted = std::function<void(const QString &orderType, const std::optional<QString> &customerName)>;

    struct Collaborators
    {
        OrderProvider *orders = nullptr; // required
        AuthProvider *auth = nullptr; // the cashier's name; "Kasir" without it
    };

    OrderTypeDialog(QWidget *context, Collaborators collaborators, OrderStarted onOrderStarted);

    // --- state -----------------------------------------------------------------
    const QList<OrderTypeOption> &options() const { return m_options; }
    const std::optional<QString> &selectedType() const { return m_selectedType; }
    const std::optional<QString> &selectedTableId() const { return m_selectedTableId; }
    const std::optional<QString> &selectedTableName() const { return m_selectedTableName; }
    int guestCount() const { return m_guestCount; }
    bool isCreating() const { return m_isCreating; }
    bool canCreate() const;
    QString nameText() const;
    // The ids of the tables the strip offers, in order.
    QStringList offeredTableIds() const;

    // --- actions ---------------------------------------------------------------
    void selectType(const QString &id);
    void selectTable(const QString &tableId, const QString &tableName);
    void changeGuests(int step);
    void setNameText(const QString &text);
    // "Mulai Order".
    void createOrder();

private:
    void build();
    void redraw();
    void rebuildTableStrip();
    static QCoro::Task<void> runClaim(QPointer<OrderTypeDialog> self, OrderProvider *orders, QString tableId,
        QString tableName, QString cashier, int guests, OrderStarted onOrderStarted);

    Collaborators m_with;
    OrderStarted m_onOrderStarted;
    QList<OrderTypeOption> m_options;
    std::optional<QString> m_selectedType;
    std::optional<QString> m_selectedTableId;
    std::optional<QString> m_selectedTableName;
    int m_guestCount = 1;
    bool m_isCreating = false;

    QList<QPushButton *> m_cards;
    QWidget *m_nameSection = nullptr;
    QLineEdit *m_nameField = nullptr;
    QWidget *m_tableSection = nullptr;
    QHBoxLayout *m_tableStrip = nullptr;
    QList<QPushButton *> m_tableChips;
    QPushButton *m_guestMinus = nullptr;
    QLabel *m_guestLabel = nullptr;
    QPushButton *m_start = nullptr;
    BusySpinner *m_spinner = nullptr;
};
