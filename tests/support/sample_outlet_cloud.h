#pragma once

#include "support/cloud_history.h"
#include "support/sample_stock.h"
#include "support/stand_in_cloud.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace sql {
class Database;
}

// The stand-in cloud with one owner account behind it: sign-in, outlets,
// settings, staff, catalogue and customers come from a sample file (see
// tests/standin/sample_outlet.json), and what the till uploads is kept in
// an SQLite file of its own, one row per record (a record sent again is
// counted, not stored twice, as the cloud keys records by their sync id).
// The sales and cash entries kept there answer the history pulls (see
// CloudHistory), so each till of the outlet shows what the others did.
// The raw materials' stock follows the sales uploaded (see SampleStock).
// Answers set on the stand-in by a test still take priority.
class SampleOutletCloud : public QObject
{
    Q_OBJECT

public:
    struct Upload
    {
        qint64 id = 0;
        QString kind; // "transaction", "shift", ... or the path it came to
        QString syncId;
        QString outletId;
        int timesReceived = 0;
        OrderedJson body;
    };

    SampleOutletCloud(StandInCloud &cloud, OrderedJson sample, QObject *parent = nullptr);
    ~SampleOutletCloud() override;

    static Result<OrderedJson> readSample(const QString &path);
    // The sample file kept with the tests' sources.
    static QString sourceSamplePath();

    // Opens (creating) the uploads file and starts answering.
    Result<void> open(const QString &uploadsFile);

    const OrderedJson &sample() const { return m_sample; }
    QString email() const;
    QString password() const;
    // "Name (role): PIN" for every employee.
    QStringList staffPins() const;

    QList<Upload> uploads(const QString &kind = QString()) const;
    // What GET /_standin/prints answers as plain text; no page without it.
    void setPrintsPage(std::function<QString()> render) { m_printsPage = std::move(render); }

Q_SIGNALS:
    // One line per request answered here.
    void requestLogged(const QString &line);

private:
    std::optional<StandInCloud::Answer> respond(const StandInCloud::Request &request);
    std::optional<StandInCloud::Answer> respondSignedIn(const StandInCloud::Request &request);
    StandInCloud::Answer respondToUpload(const StandInCloud::Request &request);
    StandInCloud::Answer outletSettings(const StandInCloud::Request &request) const;
    StandInCloud::Answer catalogue(const char *key, const StandInCloud::Request &request) const;
    StandInCloud::Answer picture(const QString &path) const;
    StandInCloud::Answer uploadList(const StandInCloud::Request &request) const;
    CloudHistory history() const;
    StandInCloud::Answer signInAnswer() const;
    StandInCloud::Answer createPairing();
    StandInCloud::Answer redeemPairing(const StandInCloud::Request &request);
    StandInCloud::Answer nextOrderNumber(const StandInCloud::Request &request);
    StandInCloud::Answer commissionReport(const StandInCloud::Request &request) const;
    void keepStockOf(const OrderedJson &item, const QString &syncId);
    bool store(const QString &kind, const QString &syncId, const QString &outletId, const OrderedJson &body);
    QString absolute(const QString &address) const;

    StandInCloud &m_cloud;
    OrderedJson m_sample;
    std::unique_ptr<sql::Database> m_uploads;
    // The raw materials and their stock, kept in the uploads file.
    std::unique_ptr<SampleStock> m_stock;
    std::function<QString()> m_printsPage;
    // One-time login tokens of the master's QR, with the moment each expires.
    QHash<QString, QDateTime> m_pairings;
    // The last order number given per outlet and day ("outlet|yyyy-MM-dd"),
    // also kept in the uploads file so a restart does not reuse one.
    QHash<QString, int> m_sequences;
};
