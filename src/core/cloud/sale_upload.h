#pragma once

#include "models/stored_sale.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QString>

// The upload object of one stored sale, in the single form (the push cycle)
// or the bulk form (the upload of a download). The cloud compares keys,
// their order and the number forms, so both are built here and nowhere else.
class SaleUpload
{
public:
    SaleUpload() = delete;

    // `deviceId` is the bulk form's device; the single form sends the sale's
    // own. Fails when the stored items or payments are not JSON lists.
    static Result<OrderedJson> of(const StoredSale &stored, bool bulk, const QString &deviceId);
};
