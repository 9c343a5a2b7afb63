#pragma once

#include "models/delivery_service_record.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Picks the delivery service of an "online" order and, optionally, the
// orderer's name or the service's order code. Closing it changes nothing.
class DeliveryServicePicker : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kWidth = 400;
    // The chosen service and the orderer field as typed.
    using Chosen = std::function<void(const DeliveryServiceRecord &service, const QString &ordererText)>;

    DeliveryServicePicker(QWidget *context, QList<DeliveryServiceRecord> services, Chosen onChosen);

    const std::optional<int> &chosenIndex() const { return m_chosen; }
    QStringList serviceNames() const;
    QLineEdit *ordererField() const { return m_orderer; }
    void chooseService(int index);
    // "Buat Pesanan".
    void create();

private:
    void redraw();

    QList<DeliveryServiceRecord> m_services;
    Chosen m_onChosen;
    std::optional<int> m_chosen;
    QList<QPushButton *> m_rows;
    QWidget *m_ordererSection = nullptr;
    QLineEdit *m_orderer = nullptr;
};
