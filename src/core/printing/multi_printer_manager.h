#pragma once

#include "printing/print_formatter.h"
#include "printing/printer_config.h"
#include "printing/printer_status.h"
#include "store/printing/print_queue_store.h"
#include "store/printing/printer_store.h"
#include "utils/result.h"

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class LocalDatabase;
class Order;
class OutletInfo;
class Preferences;
class BluetoothLinkShare;
class PrinterConnection;

// The one owner of the till's printers: their configurations (table
// `printers`), a live connection per printer, their statuses, and the
// reconnect loop. Every printout reaches a printer through printTo().
class MultiPrinterManager : public QObject
{
    Q_OBJECT

public:
    // Builds the connection of a configuration; nullptr when the
    // configuration lacks the address its type needs.
    using ConnectionFactory = std::function<std::shared_ptr<PrinterConnection>(const PrinterConfig &)>;

    // Printouts show the outlet as `outlet` holds it at the time of printing.
    MultiPrinterManager(LocalDatabase &db, Preferences &prefs, const OutletInfo &outlet, QObject *parent = nullptr);
    ~MultiPrinterManager() override;

    // Configurations, connections at start-up, reconnect loop. Fails only
    // when the database cannot be opened.
    QCoro::Task<Result<void>> initialize();
    QCoro::Task<Result<void>> savePrinter(PrinterConfig config);
    QCoro::Task<Result<void>> deletePrinter(QString printerId);
    QCoro::Task<bool> connectPrinter(QString printerId);
    QCoro::Task<> disconnectPrinter(QString printerId);
    QCoro::Task<> reconnectAll();
    // Sends the bytes `jumlahCetak` times (at least once), one copy after
    // the other; false at the first copy that fails.
    QCoro::Task<bool> printTo(QString printerId, QByteArray bytes);
    QCoro::Task<bool> isPrinterConnected(QString printerId);

    // The persistent queue of station tickets; printed by the queue worker.
    Result<QString> enqueueJob(const OrderedJson &payload, const QString &printerId, const QString &jobType);
    static OrderedJson orderToPayload(const Order &order);
    Result<QList<PrintJobRecord>> getQueueJobs();
    Result<void> cancelQueueJob(const QString &jobId);
    Result<void> clearCompletedJobs();
    // One worker run: prints at most one due job per printer, each printer's
    // oldest first. Runs never overlap.
    QCoro::Task<> processQueue();

    // One "order_add" job per station printer that wants lines of the order.
    // Only a failed insert is an error; the jobs queued before it stay.
    QCoro::Task<Result<void>> queueOrderToStations(Order order);
    // Direct prints do not wait for the queue; false when nothing printed.
    QCoro::Task<bool> printOrderDirect(QString printerId, Order order, QString jobType, KasirPayment payment = {});
    QCoro::Task<bool> testPrint(QString printerId);
    // On every cashier printer; true when at least one printed.
    QCoro::Task<bool> printClosingReport(ClosingReportInput input);
    QCoro::Task<bool> printStockReport(
        QString cashierName, QList<QVariantMap> rawMaterials, QList<QVariantMap> products);
    // A copy of a stored sale on one printer, laid out for its paper; an
    // error when the layout cannot be built (the caller logs it under its
    // own name), else whether printTo() printed it.
    QCoro::Task<Result<bool>> printTransactionReceipt(QString printerId, Transaction sale, int pointsBefore);

    QList<PrinterConfig> getPrintersByRole(const QString &role) const;
    QList<PrinterConfig> allPrinters() const;
    PrinterStatusMap currentStatuses() const { return m_statuses; }

    // Test seams.
    void setReconnectInterval(std::chrono::milliseconds interval);
    void setConnectionFactory(ConnectionFactory factory);
    void setQueueInterval(std::chrono::milliseconds interval);
    bool isQueueRunning() const { return m_queueRunning; }
    bool isCheckRunning(const QString &printerId) const { return m_checking.value(printerId); }

Q_SIGNALS:
    // A full snapshot of every printer's status after each change.
    void statusesChanged(const PrinterStatusMap &statuses);
    // Short notices for the operator, one per event.
    void notification(const QString &text);

private:
    Result<void> loadConfigs();
    QCoro::Task<> autoConnectAll();
    void startReconnectLoop();
    void startQueueWorker();
    void runQueueOnce();
    QCoro::Task<> processQueueRun();
    QCoro::Task<bool> printQueueJob(PrintJobRecord job);
    // A report's bytes for one printer, made with that printer's generator.
    using ReportLayout = std::function<Result<QByteArray>(EscPosGenerator &, const PrinterConfig &)>;
    // Prints on every cashier printer; `caller` starts the log lines.
    QCoro::Task<bool> printReportOnCashiers(QString caller, ReportLayout layout);
    std::optional<qint64> pacingWaitLeft(const QString &printerId) const;
    Result<QByteArray> buildBytesFromJob(const QString &printerId, const QString &jobType, const OrderedJson &payload);
    void onReconnectTick();
    void printerCameBack(const QString &printerId);
    QCoro::Task<> checkSinglePrinterConnection(PrinterConfig config);
    std::shared_ptr<PrinterConnection> buildConnection(const PrinterConfig &config) const;
    std::shared_ptr<PrinterConnection> connectionFor(const PrinterConfig &config);
    void updateStatus(const QString &printerId, PrinterStatus status, std::optional<QString> error = std::nullopt);
    void emitStatus();
    void emitNotification(const QString &text);
    const PrinterConfig *config(const QString &printerId) const;

    // Before the connections, which use it until they are gone.
    std::unique_ptr<BluetoothLinkShare> m_bluetooth;
    QList<QString> m_order; // configuration order
    QHash<QString, PrinterConfig> m_configs;
    QHash<QString, std::shared_ptr<PrinterConnection>> m_connections;
    PrinterStatusMap m_statuses;
    QHash<QString, bool> m_lastKnownConnected;
    QHash<QString, bool> m_checking;
    QTimer m_reconnectTimer;
    std::chrono::milliseconds m_reconnectInterval { 3000 };
    ConnectionFactory m_factory;
    bool m_queueRunning = false;
    QTimer m_queueTimer;
    std::chrono::milliseconds m_queueInterval { 3000 };
    Preferences &m_prefs;
    PrintFormatter m_formatter;
    PrinterStore m_printerStore;
    PrintQueueStore m_queue;
    std::optional<qint64> m_lastQueueJobDoneMs; // epoch ms of the last completed queue job
};
