#pragma once

#include "printing/bluetooth_serial_link.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

// The till's one Bluetooth serial link, shared by every Bluetooth printer:
// which printer holds it, and the lock that lets only one Bluetooth
// operation run at a time. The printer manager owns one for all its
// printers.
class BluetoothLinkShare : public QObject
{
    Q_OBJECT

public:
    // Without a link, Qt Bluetooth is opened on first use.
    explicit BluetoothLinkShare(std::unique_ptr<BluetoothSerialLink> link = nullptr, QObject *parent = nullptr);
    ~BluetoothLinkShare() override;

    BluetoothSerialLink &link();

    // The address whose device the link is connected to; empty when none.
    QString holder;
    // Settling pauses after dropping and after connecting a device.
    std::chrono::milliseconds afterDrop { 300 };
    std::chrono::milliseconds afterConnect { 600 };

    bool isLocked() const { return m_locked; }
    void lock() { m_locked = true; }
    void unlock();

    // Test seams: another link (nullptr goes back to Qt Bluetooth), other
    // settling pauses, and the address holding the link.
    void setLinkForTesting(std::unique_ptr<BluetoothSerialLink> link);
    void setSettleDelaysForTesting(std::chrono::milliseconds drop, std::chrono::milliseconds connect);
    QString linkHolder() const { return holder; }

Q_SIGNALS:
    void released();

private:
    std::unique_ptr<BluetoothSerialLink> m_link;
    bool m_locked = false;
};
