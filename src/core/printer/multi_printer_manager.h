#pragma once

#include "printer/printer_config.h"
#include "printer/printer_status.h"
#include "utils/result.h"

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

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

    explicit MultiPrinterManager(QObject *parent = nullptr);
    ~MultiPrinterManager() override;

    static MultiPrinterManager &instance();

    // Table, configurations, connections at start-up, reconnect loop. Fails
    // only when the database cannot be opened.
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

    QList<PrinterConfig> getPrintersByRole(const QString &role) const;
    QList<PrinterConfig> allPrinters() const;
    PrinterStatusMap currentStatuses() const { return m_statuses; }

    // Test seams.
    void setReconnectInterval(std::chrono::milliseconds interval);
    void setConnectionFactory(ConnectionFactory factory);
    bool isCheckRunning(const QString &printerId) const { return m_checking.value(printerId); }

Q_SIGNALS:
    // A full snapshot of every printer's status after each change.
    void statusesChanged(const PrinterStatusMap &statuses);
    // Short notices for the operator, one per event.
    void notification(const QString &text);

private:
    Result<void> ensurePrintersTable();
    Result<void> loadConfigs();
    QCoro::Task<> autoConnectAll();
    void startReconnectLoop();
    void startQueueWorker();
    void runQueueOnce();
    void onReconnectTick();
    QCoro::Task<> checkSinglePrinterConnection(PrinterConfig config);
    std::shared_ptr<PrinterConnection> buildConnection(const PrinterConfig &config) const;
    std::shared_ptr<PrinterConnection> connectionFor(const PrinterConfig &config);
    void updateStatus(const QString &printerId, PrinterStatus status, std::optional<QString> error = std::nullopt);
    void emitStatus();
    void emitNotification(const QString &text);
    const PrinterConfig *config(const QString &printerId) const;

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
};
