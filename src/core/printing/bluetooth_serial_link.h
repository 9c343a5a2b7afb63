#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

// The serial (RFCOMM) link to a Bluetooth thermal printer. One link serves
// every Bluetooth printer of the till; tests replace it with their own.
class BluetoothSerialLink
{
public:
    virtual ~BluetoothSerialLink() = default;

    // False when the machine has no usable Bluetooth adapter.
    virtual bool isAvailable() = 0;
    // Absent when the link cannot tell.
    virtual QCoro::Task<std::optional<bool>> isConnected() = 0;
    virtual QCoro::Task<Result<void>> disconnect() = 0;
    // Whether the device is paired with this machine.
    virtual QCoro::Task<Result<bool>> isBonded(QString address) = 0;
    virtual QCoro::Task<Result<void>> connectTo(QString address) = 0;
    // The number of bytes the link took.
    virtual QCoro::Task<Result<qint64>> write(QByteArray bytes) = 0;
};

// The link over Qt Bluetooth.
class QtBluetoothSerialLink : public BluetoothSerialLink
{
public:
    QtBluetoothSerialLink();
    ~QtBluetoothSerialLink() override;

    bool isAvailable() override;
    QCoro::Task<std::optional<bool>> isConnected() override;
    QCoro::Task<Result<void>> disconnect() override;
    QCoro::Task<Result<bool>> isBonded(QString address) override;
    QCoro::Task<Result<void>> connectTo(QString address) override;
    QCoro::Task<Result<qint64>> write(QByteArray bytes) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
