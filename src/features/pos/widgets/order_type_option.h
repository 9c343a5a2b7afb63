/*
 * Describes the order types offered to the cashier as plain values, so that the dialog can build
 * its cards in a loop.
 */
#pragma once

#include "ui/widgets/qiv_theme.h"
#include <QColor>
#include <QList>
#include <QString>

// One card of the new-order dialog.
struct OrderTypeOption
{
    // The key that the dialog compares and passes on as the order type; changing one here requires
    // the same change in its comparisons.
    QString id;
    QString label;
    QString subtitle;
    // An emoji shown as label text, not the name of an image.
    QString icon;
    QColor color;

    // The five cards, in the order they are offered.
    static QList<OrderTypeOption> all()
    {
        return {
            { QStringLiteral("dine_in"), QStringLiteral("Meja"), QStringLiteral("Pilih meja"),
                QStringLiteral("🍽️"), QivTheme::blue() },
            { QStringLiteral("takeaway"), QStringLiteral("Bungkus"), QStringLiteral("Bawa pulang"),
                QStringLiteral("🥡"), QivTheme::amber() },
            { QStringLiteral("online"), QStringLiteral("Ojek Online"), QStringLiteral("GoFood / GrabFood"),
                QStringLiteral("🛵"), QivTheme::emerald() },
            { QStringLiteral("reservation"), QStringLiteral("Reservasi"), QStringLiteral("Pre-order"),
                QStringLiteral("📅"), QivTheme::violetSoft() },
            { QStringLiteral("billing"), QStringLiteral("Billing"), QStringLiteral("Rental per-jam"),
                QStringLiteral("⏱️"), QivTheme::violetSoft() },
        };
    }
};
