/*
 * Looks up the "kasir" printers, works the customer's earlier points back from the present
 * balance, then awaits one receipt per printer and folds the results into a single outcome.
 */
#include "orders/sale_reprint.h"

#include "printing/multi_printer_manager.h"
#include "printing/printer_config.h"
#include "store/customers/customer_store.h"
#include "utils/log.h"

#include <QPointer>

#include <algorithm>

int SaleReprint::pointsBefore(const Transaction &sale, const std::function<Result<int>(const QString &)> &balance)
{
    if (!sale.customerId || (sale.pointsEarned < 1 && sale.pointsRedeemed < 1))
        return 0;
    const Result<int> now = balance(*sale.customerId);
    if (!now)
        return 0;
    // Undoes the sale's own movement: 120 now, 30 earned and 50 redeemed gives 140; 10 now with 30
    // earned would give -20, so 0.
    return std::max(0, now.value() - sale.pointsEarned + sale.pointsRedeemed);
}

QCoro::Task<SaleReprint::Outcome> SaleReprint::run(
    MultiPrinterManager &printers, Balance balance, Transaction sale, Notices notices)
{
    const QList<PrinterConfig> cashiers = printers.getPrintersByRole(QStringLiteral("kasir"));
    if (cashiers.isEmpty()) {
        if (notices.noPrinter)
            notices.noPrinter();
        co_return Outcome::NoPrinter;
    }
    if (notices.printing)
        notices.printing();

    const int points = balance ? pointsBefore(sale, balance) : 0;

    // The manager can be destroyed while a print is awaited; the pointer then turns null and the
    // loop stops before touching it.
    QPointer<MultiPrinterManager> manager(&printers);
    bool printed = false;
    for (const PrinterConfig &printer : cashiers) {
        if (!manager)
            break;
        const Result<bool> sent = co_await manager->printTransactionReceipt(printer.id, sale, points);
        if (!sent) {
            qCDebug(lcQiv).noquote() << notices.logPrefix + QStringLiteral(" error (printer ") + printer.name
                    + QStringLiteral("): ") + sent.errorMessage();
            continue;
        }
        if (sent.value())
            printed = true;
    }
    // Also reached when the manager went away midway, reporting whatever was printed until then.
    if (notices.finished)
        notices.finished(printed);
    co_return printed ? Outcome::Printed : Outcome::Failed;
}
