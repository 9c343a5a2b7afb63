#pragma once

#include "models/catalogue_row.h"
#include "models/category_record.h"
#include "models/delivery_price_table.h"
#include "models/delivery_service_record.h"
#include "models/redeem_rule_record.h"
#include "services/pos/keyboard_wedge.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

// The selling screen's transient state, shared by every part of the screen
// (catalogue, cart, dialogs). Timers and subscriptions live on PosScreen,
// which owns this state for as long as it exists.
struct PosScreenState
{
    // The type of the order the screen opens by itself whenever none is open.
    static constexpr const char *kAutoOrderType = "lainnya";

    // "all" is every category.
    QString selectedCategoryId = QStringLiteral("all");
    QString searchQuery;
    // Narrow layout: the cart view instead of the catalogue.
    bool showMobileCart = false;
    // "list", "small", "medium" or "large".
    QString gridSize = QStringLiteral("small");
    QList<CatalogueRow> dbProducts;
    QList<CategoryRecord> dbCategories;
    QList<DeliveryServiceRecord> deliveryServices;
    // Delivery service id to (product id to price).
    DeliveryPriceTable deliveryPricesByService;
    QSet<QString> productIdsWithExtras;
    // Counts the rebuilds of the catalogue area.
    int productFilterVersion = 0;
    bool allowCustomAmount = false;
    bool showCategoryGrid = false;
    bool billBreakdownExpanded = true;
    QList<RedeemRuleRecord> redeemRules;
    int customerPoints = 0;
    // The keyboard-wedge reader: its buffer and the time of its last key.
    KeyboardWedge barcodeReader;
    // Catalogue loads started; only the newest applies its result.
    quint64 loadGeneration = 0;
    QHash<QString, int> lastRecipeServings;
    QHash<QString, int> lastExtraServings;
};
