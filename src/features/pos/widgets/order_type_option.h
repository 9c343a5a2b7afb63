#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One card of the new-order dialog.
struct OrderTypeOption
{
    QString id;
    QString label;
    QString subtitle;
    QString icon;
    QColor color;

    // The five cards, in the order they are offered.
    static QList<OrderTypeOption> all()
    {
        return {
            { QStringLiteral("dine_in"), QStringLiteral("Meja"), QStringLiteral("Pilih meja"),
                QStringLiteral("🍽️"), QColor::fromRgb(0x3B82F6) },
            { QStringLiteral("takeaway"), QStringLiteral("Bungkus"), QStringLiteral("Bawa pulang"),
                QStringLiteral("🥡"), QColor::fromRgb(0xF59E0B) },
            { QStringLiteral("online"), QStringLiteral("Ojek Online"), QStringLiteral("GoFood / GrabFood"),
                QStringLiteral("🛵"), QColor::fromRgb(0x10B981) },
            { QStringLiteral("reservation"), QStringLiteral("Reservasi"), QStringLiteral("Pre-order"),
                QStringLiteral("📅"), QColor::fromRgb(0x8B5CF6) },
            { QStringLiteral("billing"), QStringLiteral("Billing"), QStringLiteral("Rental per-jam"),
                QStringLiteral("⏱️"), QColor::fromRgb(0x8B5CF6) },
        };
    }
};
