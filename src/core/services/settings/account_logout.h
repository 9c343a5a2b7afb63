#pragma once

#include "services/refused_rows_file.h"
#include "store/sync/sync_queue_store.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Signs the device out of the cloud and wipes its local data, for a till
// handed over or moved to another outlet. The wipe destroys the only copy of
// anything not yet uploaded, so everything pending is sent first and the
// logout stops, keeping token, outlet choice and database, when any row the
// cloud never answered is still waiting afterwards or the rows cannot be
// counted. Rows the cloud refused would wait for ever: they are written to
// a file first, and the logout names it.
class AccountLogout
{
public:
    using Step = std::function<QCoro::Task<void>()>;
    using CountPending = std::function<Result<QList<SyncQueueStore::Waiting>>()>;

    struct Steps
    {
        // The engine's forced push to its end, then the sale and attendance
        // uploads; each reports its own failures and throws none.
        Step pushPending;
        // The outlet switch's count of rows a wipe would lose.
        CountPending countPending;
        // Writes the refused rows to their file; nothing to do when empty.
        RefusedRowsFile::Keep keepRefused;
        Step clearToken;
        Step signOut;
        std::function<void()> stopSync;
        std::function<Result<void>()> wipeDatabase;
    };

    static const QString &sendingText();
    static const QString &clearingSessionText();
    static const QString &wipingText();

    // Only the owner and an administrator may sign the device out.
    static bool mayLogout(const std::optional<QString> &role);
    static QString chipLabel(const QString &role);
    static QString refusalMessage(int pending);
    static QString uncountableMessage();
    static QString unkeptMessage(const QString &why);
    static QString keptNotice(int count, const QString &path);

    struct Outcome
    {
        bool signedOut = false;
        // The operator's warning when the logout was stopped.
        QString refusal;
        // After a logout that kept refused rows: where they are.
        QString notice;
    };

    explicit AccountLogout(Steps steps);

    // `progress` gets each step's text as it starts.
    QCoro::Task<Outcome> run(std::function<void(const QString &)> progress);

private:
    Steps m_steps;
};
