#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// Looks for printers on the till's own /24: every host that accepts a TCP
// connection on the printer port. Where the till's address comes from is
// a seam, so tests scan loopback addresses only.
class LanPrinterScan
{
public:
    // The machine's addresses, interface after interface, each interface's
    // in the order the system gives them.
    using AddressSource = std::function<QList<QHostAddress>()>;

    // Without a source the machine's interfaces are read.
    explicit LanPrinterScan(AddressSource source = {});

    // The addresses of the machine's interfaces without loopback and
    // link-local ones.
    static QList<QHostAddress> systemAddresses();
    // "a.b.c." of the first IPv4 address in `addresses`; the source has
    // already left out the addresses that do not count (loopback, link-local).
    static std::optional<QString> subnetPrefix(const QList<QHostAddress> &addresses);
    // Ascending by the number after the last "."; an unreadable one counts as 0.
    static QStringList sortedByLastNumber(QStringList hosts);
    // Whether `host` accepts a connection on `port` within `timeout`; the
    // connection is closed at once.
    static QCoro::Task<bool> reachable(QString host, int port, std::chrono::milliseconds timeout);

    // Probes hosts 1..254 of the subnet at once and answers those that
    // accepted, sorted; empty when the machine has no usable IPv4 address.
    QCoro::Task<QStringList> scan(int port, std::chrono::milliseconds timeout = std::chrono::milliseconds(400)) const;

private:
    AddressSource m_source;
};
