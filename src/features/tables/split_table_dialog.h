#pragma once

#include "models/order.h"
#include "models/restaurant_table.h"
#include "orders/floor_plan.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TableChoiceDialog;

// "Pisah Meja": step 0 chooses quantities of the held order's lines, step 1
// the free table they go to. It works on the order and the tables it was
// opened with. The confirm operation runs after the dialog has closed.
class SplitTableDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    using SplitList = QList<QPair<QString, double>>;
    using Confirm = std::function<void(SplitList lines, RestaurantTable destination)>;

    SplitTableDialog(
        QWidget *context, RestaurantTable source, Order order, QList<RestaurantTable> destinations, Confirm confirm);

    int step() const { return m_step; }
    const SplitChoice &choice() const { return m_choice; }
    QString title() const;
    // Row controls of a line, for taps.
    QPushButton *checkBox(const QString &lineId) const;
    QPushButton *plusButton(const QString &lineId) const;
    QPushButton *minusButton(const QString &lineId) const;
    QLabel *quantityLabel(const QString &lineId) const;
    QPushButton *nextButton() const { return m_next; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *destinationButton(const QString &tableId) const;
    TableChoiceDialog *emptyingQuestion() const { return m_question; }

    // "Pilih Meja Tujuan": asks first when the source would be emptied.
    QCoro::Task<void> goToDestinations();
    void goBack();

private:
    void buildItemList();
    void buildTableList();
    void redrawItems();
    void chooseDestination(const RestaurantTable &table);

    RestaurantTable m_source;
    Order m_order;
    QList<RestaurantTable> m_destinations;
    Confirm m_confirm;
    SplitChoice m_choice;
    int m_step = 0;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_items = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_back = nullptr;
    QPointer<TableChoiceDialog> m_question;
};
