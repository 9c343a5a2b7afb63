#pragma once

#include "services/refused_rows_file.h"
#include "store/sync/sync_queue_store.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class LoadedOutletStore;

// Decides whether the local data may be wiped for another outlet. The data
// of the outlet the till already holds is never wiped for that same outlet,
// and a wipe for another one waits until nothing of the old outlet is left
// unsent: those rows exist nowhere else. The chosen outlet becomes the
// selected one only once the guard lets the switch go ahead, so every
// request of the upload before it still names the outlet its rows belong to.
class OutletSwitchGuard
{
public:
    // Sends what is waiting for upload; the count afterwards decides.
    using UploadPending = std::function<QCoro::Task<void>()>;
    // What is still waiting, per kind of row.
    using CountPending = std::function<Result<QList<SyncQueueStore::Waiting>>()>;
    // Makes an outlet the selected one (the cloud requests name it).
    using SelectOutlet = std::function<void(const QString &id, const QString &name)>;

    struct StoredOutlet
    {
        QString id;
        QString name;
    };

    // The outlet the local data belongs to, as storedOutlet() reads it.
    using ReadStored = std::function<std::optional<StoredOutlet>()>;

    enum class Verdict { SameOutlet, Wipe, Refused };

    struct Decision
    {
        Verdict verdict = Verdict::Refused;
        // The outlet the local data belongs to, when the settings row names one.
        std::optional<StoredOutlet> stored;
        int pending = 0;
        // The operator's text for a refusal.
        QString message;
        // With a wipe that kept refused rows: where they are.
        QString notice;
    };

    // `keep` writes the rows the cloud refused to their file before a wipe
    // goes ahead (a failure to keep them refuses the switch); rows the cloud
    // refused are never counted as waiting.
    OutletSwitchGuard(const LoadedOutletStore &stored, UploadPending upload, CountPending count, SelectOutlet select,
        RefusedRowsFile::Keep keep = {});
    OutletSwitchGuard(ReadStored readStored, UploadPending upload, CountPending count, SelectOutlet select,
        RefusedRowsFile::Keep keep = {});

    // The outlet named by the settings row of the local data; nullopt when
    // the row or its outlet id is missing or cannot be read.
    static std::optional<StoredOutlet> storedOutlet(const LoadedOutletStore &store);

    // Ids are compared as text, so a numeric id from the cloud matches its
    // stored decimal text. Selects `chosen` when the switch may go ahead;
    // after a refusal the outlet of the local data stays selected.
    QCoro::Task<Decision> check(StoredOutlet chosen);

    static QString refusalMessage(const QList<SyncQueueStore::Waiting> &waiting);
    static QString uncountableMessage();
    static QString unkeptMessage(const QString &why);
    static QString keptNotice(int count, const QString &path);

private:
    void select(const StoredOutlet &outlet);

    ReadStored m_readStored;
    UploadPending m_upload;
    CountPending m_count;
    SelectOutlet m_select;
    RefusedRowsFile::Keep m_keep;
};
