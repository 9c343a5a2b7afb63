#pragma once

#include "models/raw_material_record.h"
#include "models/raw_material_write.h"
#include "models/user.h"

#include <QDateTime>

#include <optional>

// The rules of the raw-material page: who does what, the card texts, the
// form's first texts and what a save stores.
class RawMaterialRules
{
public:
    struct Input
    {
        QString name;
        QString sku;
        QString unit;
        QString price;
        QString stock;
        bool trackingActive = true;
    };

    // Adding and editing need the stock permission; deleting is the owner's
    // alone (the role exactly "owner").
    static bool mayManage(const std::optional<User> &user);
    static bool mayDelete(const std::optional<User> &user);

    // "Stok: 12.0 kg • Modal: Rp 15.000".
    static QString cardLine(const RawMaterialRecord &material);
    // "12.0 kg", what a user without the permission sees instead of editing.
    static QString stockText(const RawMaterialRecord &material);
    // Nothing left to use: drawn in red.
    static bool isOut(const RawMaterialRecord &material);

    static Input initial(const std::optional<RawMaterialRecord> &material);
    // Name, then unit, then a purchase price that is no rupiah amount, below
    // 0 or above the ceiling (the product form's words; blank stores 0), then
    // a new material's stock that is no quantity (QuantityInput; blank
    // stores 0). An edit never writes the stock, so its field is not read.
    static std::optional<QString> refusal(const std::optional<RawMaterialRecord> &material, const Input &input);
    // An edit keeps the stored stock whatever the stock field holds.
    static RawMaterialWrite write(
        const std::optional<RawMaterialRecord> &material, const Input &input, const QDateTime &now);
};
