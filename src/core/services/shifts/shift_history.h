#pragma once

#include "services/shifts/shift_history_rules.h"
#include "services/shifts/shift_session.h"
#include "store/sales/shift_store.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class CashEntryStore;
class MultiPrinterManager;
class SalesFiguresStore;

// The shift history's reads and the reprint of a shift's closing report,
// widget-free. Everything is read from this till's database: sales of the
// shift's cashier name pulled from other tills count too.
class ShiftHistory
{
public:
    struct Collaborators
    {
        ShiftSession session;
        ShiftStore *shifts = nullptr;
        SalesFiguresStore *sales = nullptr;
        CashEntryStore *cashEntries = nullptr;
        MultiPrinterManager *printers = nullptr;
    };

    explicit ShiftHistory(Collaborators collaborators);

    // The signed-in user's shifts (every cashier's for owners and managers),
    // of one day when given, newest first.
    Result<QList<ShiftRecord>> load(const std::optional<QDate> &day);
    // All zeros when the sales cannot be read.
    ShiftHistoryRules::Breakdown breakdown(const ShiftRecord &shift);
    // The copy's figures; an error when the sales or entries cannot be read.
    Result<ClosingReportInput> reprintInput(const ShiftRecord &shift, const ShiftHistoryRules::ReprintOptions &options);
    // True when at least one cashier printer printed.
    QCoro::Task<bool> print(ClosingReportInput input);

private:
    Collaborators m_with;
};
