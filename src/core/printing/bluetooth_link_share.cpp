/*
 * Creates the shared serial link on first use and wakes the operations waiting for its lock once
 * that lock is released.
 */
#include "printing/bluetooth_link_share.h"

#include "printing/bluetooth_serial_link.h"

BluetoothLinkShare::BluetoothLinkShare(std::unique_ptr<BluetoothSerialLink> link, QObject *parent)
    : QObject(parent), m_link(std::move(link))
{ }

BluetoothLinkShare::~BluetoothLinkShare() = default;

BluetoothSerialLink &BluetoothLinkShare::link()
{
    if (!m_link)
        m_link = std::make_unique<QtBluetoothSerialLink>();
    return *m_link;
}

void BluetoothLinkShare::unlock()
{
    // Cleared before the signal, so that a waiter resumed by it finds the lock free and can take
    // it.
    m_locked = false;
    Q_EMIT released();
}

void BluetoothLinkShare::setLinkForTesting(std::unique_ptr<BluetoothSerialLink> link)
{
    m_link = std::move(link);
    holder.clear();
}

void BluetoothLinkShare::setSettleDelaysForTesting(std::chrono::milliseconds drop, std::chrono::milliseconds connect)
{
    afterDrop = drop;
    afterConnect = connect;
}
