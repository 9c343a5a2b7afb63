#pragma once

#include <QCoroTask>
#include <QString>

// The cloud back end's address as the operator types it in the server
// dialog. Only http(s) addresses with a host are taken; a token issued by one
// server is never sent to another.
class ApiSyncService;
class ServerAddress
{
public:
    struct Check
    {
        bool valid = false;
        // Valid but unencrypted: allowed on a local network, with a warning.
        bool plainHttp = false;
        // What the cloud client would make of the text.
        QString normalized;
    };

    struct Outcome
    {
        bool saved = false;
        // The stored cloud token belonged to the previous server and is gone.
        bool tokenCleared = false;
        QString error;
    };

    ServerAddress() = delete;

    static QString invalidMessage();
    static QString plainHttpWarning();

    static Check check(const QString &entered);
    // Same host (case-insensitive) and same port, the scheme's default port
    // counting for a missing one.
    static bool sameServer(const QString &first, const QString &second);
    // Validates, stores through `cloud` and, when the server changes,
    // deletes the stored token so the owner signs in there again.
    static QCoro::Task<Outcome> apply(ApiSyncService &cloud, QString entered);
};
