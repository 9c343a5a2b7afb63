#include "services/reports/device_sale_lines.h"

#include "models/plain_json_reader.h"

namespace {

// Lines, their options and the options' own fields; anything deeper is left
// to the general reader.
constexpr int kDeviceLinesMostDepth = 8;

// The members of a line that count; any other is skipped.
enum DeviceLineKey { kDeviceProductId, kDeviceProductIdAlias, kDeviceProductName, kDeviceQuantity, kDevicePrice };

// The keys of a line in the order the till writes them, then the old
// spelling of the id.
constexpr PlainJsonReader::Key kDeviceLineKeys[] = {
    { kDeviceProductId, "productId" },
    { kDeviceProductName, "productName" },
    { kDeviceQuantity, "quantity" },
    { kDevicePrice, "price" },
    { PlainJsonReader::kOtherKey, "total" },
    { PlainJsonReader::kOtherKey, "notes" },
    { PlainJsonReader::kOtherKey, "extras" },
    { PlainJsonReader::kOtherKey, "batchNumber" },
    { kDeviceProductIdAlias, "product_id" },
};

// An id field: absent for null, else its text or, for a value of another
// type, an empty text.
[[gnu::always_inline]] inline const char *deviceIdField(
    const PlainJsonReader &reader, const char *p, bool &given, std::string_view &out)
{
    out = {};
    if (const char *null = reader.at(p, 'n')) {
        given = false;
        return reader.literal(null, "null");
    }
    given = true;
    return reader.at(p, '"') ? reader.string(p, out) : reader.skipValue(p, 2, kDeviceLinesMostDepth);
}

// One line; a key given twice counts with its last value, as the general
// reader keeps it.
[[gnu::always_inline]] inline const char *deviceLine(
    const PlainJsonReader &reader, const char *p, DeviceSaleLines::Line &out)
{
    if (!(p = reader.after(p, '{')))
        return nullptr;
    if (const char *closed = reader.after(p, '}'))
        return closed;
    bool idGiven = false;
    bool aliasGiven = false;
    std::string_view id;
    std::string_view alias;
    size_t next = 0;
    for (;;) {
        int tag = PlainJsonReader::kOtherKey;
        if (!(p = reader.key(p, kDeviceLineKeys, next, tag)))
            return nullptr;
        switch (tag) {
        case kDeviceProductId:
            p = deviceIdField(reader, p, idGiven, id);
            break;
        case kDeviceProductIdAlias:
            p = deviceIdField(reader, p, aliasGiven, alias);
            break;
        case kDeviceProductName: {
            out.productName = {};
            const char *null = reader.at(p, 'n');
            out.named = !null;
            p = out.named ? reader.string(p, out.productName) : reader.literal(null, "null");
            break;
        }
        case kDeviceQuantity:
            p = reader.numberOr(p, out.quantity, 1);
            break;
        case kDevicePrice:
            p = reader.numberOr(p, out.price, 0);
            break;
        default:
            p = reader.skipValue(p, 2, kDeviceLinesMostDepth);
            break;
        }
        if (!p)
            return nullptr;
        const char *comma = reader.after(p, ',');
        if (!comma)
            break;
        p = comma;
    }
    out.productId = id;
    out.keptId = idGiven ? id : alias;
    return reader.after(p, '}');
}

} // namespace

bool DeviceSaleLines::read(std::string_view items, std::vector<Line> &lines)
{
    lines.clear();
    const PlainJsonReader reader(items);
    const char *p = reader.after(reader.begin(), '[');
    if (!p)
        return false;
    if (const char *closed = reader.after(p, ']')) {
        p = closed;
    } else {
        for (;;) {
            if (!(p = deviceLine(reader, p, lines.emplace_back())))
                return false;
            const char *comma = reader.after(p, ',');
            if (!comma)
                break;
            p = comma;
        }
        if (!(p = reader.after(p, ']')))
            return false;
    }
    return reader.atEnd(p);
}
