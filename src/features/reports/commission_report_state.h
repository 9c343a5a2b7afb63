#pragma once

#include "cloud/cloud_reports_api.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// The commission report's state: the range, the last good answer and the
// outcome of the last load. Nothing is stored; it lives as long as its screen.
// A 429 brings one reload after the retry delay, and no second one until a
// load has succeeded; a load by hand cancels the pending reload. A load that
// a newer one replaced is aborted, so its answer can never overwrite the
// newer one's.
class CommissionReportState : public QObject
{
    Q_OBJECT

public:
    using Fetch
        = std::function<QCoro::Task<CloudReportsApi::CommissionAnswer>(QDate from, QDate to, QObject *abortWith)>;

    static constexpr std::chrono::milliseconds kRetryDelay { 5000 };
    static constexpr int kTooManyRequests = 429;

    struct Options
    {
        Fetch fetch;
        std::chrono::milliseconds retryDelay = kRetryDelay;
    };

    explicit CommissionReportState(Options options, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    std::optional<int> errorCode() const { return m_errorCode; }
    const OrderedJson &summaryRows() const { return m_summary; }
    const OrderedJson &detailRows() const { return m_detail; }
    double grandTotal() const { return m_grandTotal; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    bool retryPending() const { return m_retryTimer.isActive(); }
    QString activePresetLabel() const;

    // Starts a load; the first show, the retry button, a range change and
    // the automatic reload all come here.
    void load();
    // Sets the range (its calendar dates) and loads.
    void applyRange(const QDate &from, const QDate &to);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> run(
        QPointer<CommissionReportState> self, QCoro::Task<CloudReportsApi::CommissionAnswer> answer, int number);
    void take(const CloudReportsApi::CommissionAnswer &answer);

    Options m_options;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<int> m_errorCode;
    OrderedJson m_summary = OrderedJson::array();
    OrderedJson m_detail = OrderedJson::array();
    double m_grandTotal = 0;
    QDate m_from;
    QDate m_to;
    QTimer m_retryTimer;
    bool m_retried = false;
    int m_loadNumber = 0;
    // Destroyed when a newer load starts, which aborts the older exchange.
    QPointer<QObject> m_inFlight;
};
