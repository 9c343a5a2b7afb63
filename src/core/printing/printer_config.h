#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One configured printer, as stored in the `printers` table.
class PrinterConfig
{
public:
    // The fields the printer dialog may change. An empty outer optional keeps
    // the field; `customHeader = std::optional<QString>{}` clears the header.
    struct Changes
    {
        std::optional<QStringList> kategoriProduk;
        std::optional<bool> autoPrintOrder;
        std::optional<bool> autoPrintPayment;
        std::optional<QString> paperSize;
        std::optional<int> jumlahCetak;
        std::optional<bool> hasCutter;
        std::optional<std::optional<QString>> customHeader;
        std::optional<QString> fontSize;
    };

    QString id;
    QString name;
    QString type; // "lan", "bluetooth" or "usb"
    std::optional<QString> macAddress; // Bluetooth address; for "usb" the spooler's printer name
    std::optional<QString> ipAddress;
    int port = 9100;
    QString role; // "kasir", "dapur", "bar", "checker" or "label"
    QStringList kategoriProduk { QStringLiteral("Semua") };
    bool autoReconnect = true;
    bool autoPrintOrder = false;
    bool autoPrintPayment = false;
    QString paperSize = QStringLiteral("58mm");
    int jumlahCetak = 1;
    bool hasCutter = false;
    std::optional<QString> customHeader;
    QString fontSize = QStringLiteral("normal");

    static PrinterConfig fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    [[nodiscard]] PrinterConfig copyWith(const Changes &changes) const;

    bool operator==(const PrinterConfig &other) const = default;
};
