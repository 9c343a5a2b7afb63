#pragma once

#include "cloud/api_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>

#include <chrono>
#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QObject;

// One HTTP exchange with a bound on the whole of it. Qt's transfer timeout
// only notices silence, so a server trickling bytes could hold a request
// forever; here a timer aborts the reply once the bound has passed.
class CloudRequest
{
public:
    // Sends `verb` with `body`. A request carrying Authorization follows
    // redirects only within its own origin, so the token never travels to
    // another host; TLS errors always fail the request.
    static QCoro::Task<ApiResponse> send(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
        QByteArray body, std::chrono::milliseconds bound);
    // The same, aborted (and so answered as no answer) when `abortWith` is
    // destroyed first: a request whose caller has moved on need not wait.
    static QCoro::Task<ApiResponse> send(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
        QByteArray body, std::chrono::milliseconds bound, QObject *abortWith);

    // Multipart POST. `sendBound` limits the time until the body has gone
    // out, `answerBound` the wait for the answer after that.
    static QCoro::Task<ApiResponse> sendMultipart(QNetworkAccessManager &nam, QNetworkRequest request,
        std::unique_ptr<QHttpMultiPart> parts, std::chrono::milliseconds sendBound,
        std::chrono::milliseconds answerBound);

    static void applyRedirectPolicy(QNetworkRequest &request);
};
