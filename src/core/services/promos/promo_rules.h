#pragma once

#include "models/promo_record.h"
#include "models/promo_write.h"
#include "models/user.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class RolePermissions;

// The rules of the promo page: its two tabs, the card texts, what the form
// starts with, its refusals and what a save stores.
class PromoRules
{
public:
    enum class Status { Active, Ended, Inactive };

    // What the form holds until it is saved.
    struct Draft
    {
        QString name;
        QString description;
        QString value;
        QString minimum = QStringLiteral("0");
        QString type = QStringLiteral("percent");
        QString scope = QStringLiteral("per_transaksi");
        // In the order they were ticked; kept when the scope changes.
        QStringList productIds;
        bool isActive = true;
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
    };

    // Adding, editing and deleting need the discount permission of the
    // signed-in user's role.
    static bool mayChange(const std::optional<User> &user, const RolePermissions *permissions);

    // A promotion without scope is per transaction; one of any other scope
    // is in neither tab.
    static QList<PromoRecord> transactionPromos(const QList<PromoRecord> &promos);
    static QList<PromoRecord> productPromos(const QList<PromoRecord> &promos);

    static bool isPercent(const PromoRecord &promo);
    static Status status(const PromoRecord &promo, const QDateTime &now);
    static QString statusText(Status status);
    // "13%" for 12.75 percent; "Rp 15.000" for a nominal 15000.
    static QString valueText(const PromoRecord &promo);
    // "2 Produk", or "Produk Spesifik" when the ids are not a JSON array;
    // nothing for a per-transaction row or one without ids.
    static std::optional<QString> productCountText(const PromoRecord &promo);
    // "Periode: 01 Mar 2026 s/d -"; nothing when neither date reads.
    static std::optional<QString> periodText(const PromoRecord &promo);
    // "Min Qty: 3" or "Minimal order: Rp 25.000"; nothing for none.
    static std::optional<QString> minimumText(const PromoRecord &promo);

    // The stored product ids as the form offers them: a JSON array's
    // elements as text, text that is not JSON as one id, anything else none.
    static QStringList decodeProductIds(const std::optional<QString> &stored);
    static Draft initial(const std::optional<PromoRecord> &promo);
    // The picked day at its first moment, and at 23:59:59 for an end date.
    static QDateTime startOfDay(const QDate &day);
    static QDateTime endOfDay(const QDate &day);
    // The first refusal: the name, then the products, then the value, then
    // a minimum that is no amount or quantity (blank is none). An amount off
    // and a whole order's minimum are rupiah ("5.000" is five thousand, as
    // RupiahInput reads it); a percentage is a plain decimal and a product
    // promotion's minimum a quantity (QuantityInput).
    static std::optional<QString> refusal(const Draft &draft);
    static PromoWrite write(const std::optional<PromoRecord> &promo, const Draft &draft, const QDateTime &now);
};
