#include "services/shifts/bill_rest.h"

#include "services/shifts/closing_figures.h"
#include "store/sales/sale_takings.h"
#include "utils/json_util.h"

namespace BillRest {

bool isRestRow(const std::optional<QByteArray> &itemsJson)
{
    if (!itemsJson)
        return false;
    // A shift holds hundreds of lists and nearly none carries a rest: only a
    // list naming the prefix, or one with an escape that might spell it, is
    // parsed.
    const QByteArrayView prefix(SaleTakings::kRemainderPrefix.data(), SaleTakings::kRemainderPrefix.size());
    if (!itemsJson->contains(prefix) && !itemsJson->contains('\\'))
        return false;
    const Result<OrderedJson> items = JsonUtil::parse(*itemsJson);
    if (!items || !items->is_array())
        return false;
    for (const OrderedJson &line : *items) {
        if (line.is_object() && ClosingFiguresRules::isBillRemainder(line))
            return true;
    }
    return false;
}

} // namespace BillRest
