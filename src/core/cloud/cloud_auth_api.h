#pragma once

#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class CloudClient;

// Sign-in, pairing, device name and the account's outlets.
class CloudAuthApi
{
public:
    static constexpr std::chrono::milliseconds kDeviceNameTimeout { 10000 };
    // How long a successful sign-in waits before uploading pending error logs.
    static constexpr std::chrono::milliseconds kErrorLogFlushDelay { 2000 };

    // Uploads the error log entries that waited for a session.
    using FlushErrorLogs = std::function<QCoro::Task<void>()>;

    CloudAuthApi(CloudClient &client, FlushErrorLogs flushErrorLogs);

    // The decoded answer of "/auth/login" on HTTP 200 with a text token (then
    // stored); nullopt on any failure, with nothing stored.
    QCoro::Task<std::optional<OrderedJson>> login(QString email, QString password);
    // Asks the cloud to end the session without waiting; the token is gone
    // locally whatever the cloud answers.
    QCoro::Task<void> logout();
    // {"token", "expires_in"} of a one-time pairing token; nullopt on failure.
    QCoro::Task<std::optional<OrderedJson>> createPairing();
    // Like login(), for a pairing token read from another till's QR code.
    QCoro::Task<std::optional<OrderedJson>> redeemPairing(QString pairingToken);
    // True on HTTP 200 or 201.
    QCoro::Task<bool> registerDeviceName(QString deviceId, QString name);
    // The account's outlet objects; empty on any failure.
    QCoro::Task<QList<OrderedJson>> getMyOutlets();

private:
    struct SignInTexts
    {
        const char *failed;
        const char *error;
    };

    QCoro::Task<std::optional<OrderedJson>> signIn(QString path, OrderedJson body, SignInTexts texts);
    void scheduleErrorLogFlush();

    CloudClient &m_client;
    FlushErrorLogs m_flushErrorLogs;
};
