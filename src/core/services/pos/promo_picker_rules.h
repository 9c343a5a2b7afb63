#pragma once

#include "models/order.h"
#include "store/catalogue/promo_picker_store.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// What the promo picker shows of a promotion on the open order, and what
// choosing it applies. The saving shown is the one applied: a fixed product
// discount is capped at the eligible lines' amount in both.
class PromoPickerRules
{
public:
    struct Evaluation
    {
        bool outOfTime = false;
        bool perProduct = false;
        QStringList productIds;
        double eligibleBase = 0;
        double eligibleQuantity = 0;
        bool hasEligibleLines = false;
        bool applicable = false;
        double saving = 0;
        // Product promotions only.
        QString scopeText;
    };

    struct Application
    {
        QString id;
        QString name;
        QString type;
        double value = 0;
    };

    // The promotions the picker offers: a row whose value is not above 0
    // would take nothing off or make the bill dearer, so it is left out
    // (one log line names them).
    static QList<PromoPickerStore::Promo> offered(QList<PromoPickerStore::Promo> promos);
    static Evaluation evaluate(const PromoPickerStore::Promo &promo, const Order &order, const QDateTime &now,
        const QHash<QString, QString> &productNames);
    // "10% OFF" or "-Rp 5.000".
    static QString discountText(const PromoPickerStore::Promo &promo);
    // Product promotions go to the order as a fixed amount named "(Prod) …".
    static Application application(const PromoPickerStore::Promo &promo, const Order &order);
    // A JSON list of ids; text that is not JSON is one id.
    static QStringList productList(const std::optional<QString> &productIds);
};
