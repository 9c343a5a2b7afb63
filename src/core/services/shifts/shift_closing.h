#pragma once

#include "services/shifts/closing_figures.h"
#include "services/shifts/shift_session.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class CashEntryStore;
class LocalDatabase;
class MultiPrinterManager;
class OutletInfo;
class SalesFiguresStore;
class ShiftStore;
struct ClosingReportInput;

// Ends the running shift: loads its figures, and on the cashier's word gives
// pending sales a short time to upload, prints the closing report (and the
// stock report when the outlet wants it), stores the closing summary as a
// `shifts` row for the push cycle, clears the shift and signs the employee
// out. Widget-free; the closing screen drives it.
class ShiftClosing
{
public:
    struct Collaborators
    {
        ShiftSession session;
        SalesFiguresStore *sales = nullptr;
        CashEntryStore *cashEntries = nullptr;
        ShiftStore *shifts = nullptr;
        MultiPrinterManager *printers = nullptr;
        const OutletInfo *outlet = nullptr;
        // The stock report's lists and the stock still held by sales the
        // cloud has not counted; no stock report without it.
        LocalDatabase *database = nullptr;
        // This device's id.
        std::function<QCoro::Task<QString>()> deviceId;
        // Starts an upload of pending rows; the closing never waits for it.
        std::function<void()> requestPush;
        // How long pending sales get to upload: this many recounts, this far apart.
        int recounts = 15;
        std::chrono::milliseconds recountInterval { 1000 };
        // The wait before each recount; sleeps recountInterval when empty.
        std::function<QCoro::Task<void>()> pause;
        // Runs once the closing row is stored and before the shift ends:
        // where tests stop the till in the middle of a close.
        std::function<void()> rowStored;
    };

    struct PrintOptions
    {
        bool report = true;
        bool products = true;
        bool extras = false;
        bool cashOutDetails = true;
    };

    explicit ShiftClosing(Collaborators collaborators);

    // The running shift's figures, read once per closing screen.
    QCoro::Task<Result<ClosingFigures>> loadFigures();

    // Closes the shift with the figures the screen loaded (nothing is
    // recomputed); `counted` is the blind count, none when the outlet asks
    // for none. On failure the shift stays open and the employee signed in;
    // the error text is for the operator. A shift closes once: while a close
    // runs, and after it until another shift starts, a further call (the
    // dialog and the full page, a double tap) is refused without printing
    // or signing anybody out.
    QCoro::Task<Result<void>> close(ClosingFigures figures, PrintOptions print, std::optional<double> counted);
    bool isClosing() const { return m_closing; }

    // Start-up, before anything uploads: a close cut off between storing its
    // row and ending the shift is undone when this till still has that
    // shift open (the row goes; the cashier closes again), and finished when
    // the shift had ended (the row goes up for upload). Answers how many
    // closes were resolved.
    Result<int> resolveInterruptedCloses();

    // The report's values, in the layout's terms.
    static ClosingReportInput reportInput(const ClosingFigures &figures, const PrintOptions &print,
        const std::optional<double> &counted, double openingCash, const QString &cashierName, const QDateTime &start,
        const QDateTime &end);
    // The closed shift's row id: the same device and shift start always give
    // the same id, so a close retried after a crash replaces its first row.
    static QString shiftRowId(const QString &deviceId, const QString &startIso);

private:
    QCoro::Task<Result<void>> runClose(ClosingFigures figures, PrintOptions print, std::optional<double> counted);
    QCoro::Task<Result<void>> waitForPendingSales();
    QCoro::Task<> printStockReport(QString cashierName);

    Collaborators m_with;
    bool m_closing = false;
    // A close has ended a shift: until another starts, nothing is left to close.
    bool m_closedOne = false;
};
