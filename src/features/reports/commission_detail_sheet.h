#pragma once

#include "ui/widgets/bottom_sheet.h"
#include "utils/json_util.h"

#include <QList>

// One employee's commission entries in a sheet rising from the bottom of the
// window: it opens at 75 % of the height and its handle drags it between
// 40 % and 95 %. Header: the name, "N transaksi komisi" and the total.
class CommissionDetailSheet : public BottomSheet
{
    Q_OBJECT

public:
    static constexpr double kInitialHeight = 0.75;
    static constexpr double kMinHeight = 0.40;
    static constexpr double kMaxHeight = 0.95;

    CommissionDetailSheet(QWidget *context, const OrderedJson &summaryRow, const QList<OrderedJson> &entries);
};
