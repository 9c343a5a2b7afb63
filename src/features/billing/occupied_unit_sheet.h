#pragma once

#include "features/billing/extend_dialog.h"
#include "features/billing/move_unit_dialog.h"
#include "models/billing_extension_record.h"
#include "models/billing_session.h"
#include "models/billing_unit.h"
#include "ui/widgets/qiv_dialog_type.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>

#include <functional>

class BillingSessionService;
class OrderProvider;
class QLabel;
class QPushButton;

// The sheet of an occupied unit: how long it has run or has left, what it
// costs so far, its extensions, and the four things a cashier does with it.
// It shows the session as the grid last read it and recomputes times and
// amounts only when it redraws.
class OccupiedUnitSheet : public QivModalBarrier
{
    Q_OBJECT

public:
    struct Inputs
    {
        BillingUnit unit;
        BillingSession session;
        QList<BillingExtensionRecord> extensions;
        QList<BillingUnit> units;
        QSet<QString> occupiedIds;
        std::function<void()> reload;
        std::function<QString(const QDateTime &)> formatTime;
        std::function<QString(qint64 seconds)> formatDuration;
        // Required.
        BillingSessionService *sessions = nullptr;
        OrderProvider *orders = nullptr;
        std::function<QString()> cashierName;
        // Closes the grid page: the cashier goes on with the order in the cart.
        std::function<void()> closeGrid;
    };

    OccupiedUnitSheet(QWidget *context, Inputs inputs);

    QCoro::Task<> tambahOrder();
    QCoro::Task<> bayar();
    QCoro::Task<> perpanjang();
    QCoro::Task<> pindahUnit();

    bool isBusy() const { return m_busy; }
    QString titleText() const;
    // The label and value rows of the info box, top to bottom.
    QList<QPair<QString, QString>> infoRows() const;
    QStringList extensionLines() const;
    QPushButton *addOrderButton() const { return m_addOrder; }
    QPushButton *payButton() const { return m_pay; }
    QPushButton *extendButton() const { return m_extend; }
    QPushButton *moveButton() const { return m_move; }
    // The dialogs while they are open.
    ExtendDialog *extendDialog() const { return m_extendDialog; }
    MoveUnitDialog *moveDialog() const { return m_moveDialog; }

    // The one-off cart product that carries the session's time.
    static QString timeProductId(const QString &sessionId, qint64 epochMs);

    // Ends an action: clears the busy flag and shows why it stopped.
    void finishBusy(const QString &notice, QivDialogType type);
    // Ends an action that leaves for the selling page.
    void closeWithGrid();

private:
    void build();
    void addInfoRow(const QString &label, const QString &value);
    QPushButton *actionButton(const QString &label, const QColor &color, bool filled);
    void setBusy(bool busy);
    void closeAndReload();
    static QCoro::Task<> runPerpanjang(QPointer<OccupiedUnitSheet> sheet);
    static QCoro::Task<> runPindahUnit(QPointer<OccupiedUnitSheet> sheet);

    Inputs m_in;
    bool m_busy = false;
    QLabel *m_title = nullptr;
    QWidget *m_infoBox = nullptr;
    QList<QPair<QLabel *, QLabel *>> m_infoRows;
    QList<QLabel *> m_extensionLines;
    QPushButton *m_addOrder = nullptr;
    QPushButton *m_pay = nullptr;
    QPushButton *m_extend = nullptr;
    QPushButton *m_move = nullptr;
    QPointer<ExtendDialog> m_extendDialog;
    QPointer<MoveUnitDialog> m_moveDialog;
};
