#pragma once

#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class LocalDatabase;

// Decides whether the local data may be wiped for another outlet. The data
// of the outlet the till already holds is never wiped for that same outlet,
// and a wipe for another one waits until every pending sale, shift, cash
// entry, attendance and customer row has reached the cloud: those rows exist
// nowhere else.
class OutletSwitchGuard
{
public:
    // Sends what is waiting for upload; the count afterwards decides.
    using UploadPending = std::function<QCoro::Task<void>()>;
    // Rows still waiting for upload.
    using CountPending = std::function<Result<int>()>;

    struct StoredOutlet
    {
        QString id;
        QString name;
    };

    enum class Verdict { SameOutlet, Wipe, Refused };

    struct Decision
    {
        Verdict verdict = Verdict::Refused;
        // The outlet the local data belongs to, when the settings row names one.
        std::optional<StoredOutlet> stored;
        int pending = 0;
        // The operator's text for a refusal.
        QString message;
    };

    OutletSwitchGuard(LocalDatabase &database, UploadPending upload, CountPending count);

    // The outlet named by the settings row of the local data; nullopt when
    // the row or its outlet id is missing or cannot be read.
    static std::optional<StoredOutlet> storedOutlet(LocalDatabase &database);

    // Ids are compared as text, so a numeric id from the cloud matches its
    // stored decimal text.
    QCoro::Task<Decision> check(QString chosenOutletId);

    static QString refusalMessage(int pending);
    static QString uncountableMessage();

private:
    LocalDatabase &m_database;
    UploadPending m_upload;
    CountPending m_count;
};
