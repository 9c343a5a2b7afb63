/*
 * Runs one HTTP exchange as a coroutine and returns its outcome as an `ApiResponse`. The public
 * calls set the redirect policy, start the request and hand the reply to `await`, which owns it
 * from then on and ends it through a timer. Plain requests have one bound from start to finish,
 * while multipart uploads have one for sending and a fresh one for the answer. Time-out, abort and
 * network failure all come back as values in the response.
 */
#include "cloud/cloud_request.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Deletion is deferred because the coroutine can resume from inside the reply's own `finished`
// signal, where deleting it at once would destroy an object that is still emitting.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Waits for `reply` under the two bounds and turns it into a value.
QCoro::Task<ApiResponse> await(
    ReplyPtr reply, std::chrono::milliseconds sendBound, std::chrono::milliseconds totalBound, bool boundsChain)
{
    bool timedOut = false;
    bool bodySent = false;
    QTimer timer;
    timer.setSingleShot(true);
    // The flag is set before `abort`, since aborting finishes the reply and can resume the
    // coroutine, which then reads the flag to tell a time-out from other errors.
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    if (boundsChain) {
        // The answer's own bound starts once the last byte of the body is out.
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &timer,
            [&timer, &bodySent, answerBound = totalBound](qint64 sent, qint64 total) {
                // With 500 of 500 bytes sent the answer bound replaces the send bound; `bodySent`
                // keeps a repeated signal from restarting it. If the total is unknown or 0, the
                // send bound stays in force for the whole exchange.
                if (!bodySent && total > 0 && sent >= total) {
                    bodySent = true;
                    timer.start(answerBound);
                }
            });
        timer.start(sendBound);
    } else {
        timer.start(totalBound);
    }

    // The -1 switches off the wait's own limit, leaving `timer` as the one clock. A reply that has
    // already finished is not waited for.
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(-1));
    timer.stop();

    ApiResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.networkError = reply->error();
    // Status and partial body are dropped on a time-out, even if headers had arrived. `interval()`
    // is the bound last started, so the text names the one that ran out.
    if (timedOut) {
        response.timedOut = true;
        response.error
            = QStringLiteral("TimeoutException: no complete answer within %1 ms").arg(qint64(timer.interval()));
        co_return response;
    }
    if (status.isValid())
        response.statusCode = status.toInt();
    response.body = reply->readAll();
    if (!response.hasResponse())
        response.error = reply->errorString().isEmpty() ? QStringLiteral("no answer") : reply->errorString();
    co_return response;
}

} // namespace

// The choice depends on the Authorization header, so it must be set on the request before this
// runs.
void CloudRequest::applyRedirectPolicy(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        request.hasRawHeader("Authorization") ? QNetworkRequest::SameOriginRedirectPolicy
                                              : QNetworkRequest::NoLessSafeRedirectPolicy);
}

QCoro::Task<ApiResponse> CloudRequest::send(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
    QByteArray body, std::chrono::milliseconds bound)
{
    applyRedirectPolicy(request);
    ReplyPtr reply(verb == "GET" && body.isEmpty() ? nam.get(request) : nam.sendCustomRequest(request, verb, body));
    co_return co_await await(std::move(reply), bound, bound, false);
}

QCoro::Task<ApiResponse> CloudRequest::send(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
    QByteArray body, std::chrono::milliseconds bound, QObject *abortWith)
{
    applyRedirectPolicy(request);
    ReplyPtr reply(verb == "GET" && body.isEmpty() ? nam.get(request) : nam.sendCustomRequest(request, verb, body));
    if (abortWith)
        QObject::connect(abortWith, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    co_return co_await await(std::move(reply), bound, bound, false);
}

QCoro::Task<ApiResponse> CloudRequest::sendMultipart(QNetworkAccessManager &nam, QNetworkRequest request,
    std::unique_ptr<QHttpMultiPart> parts, std::chrono::milliseconds sendBound, std::chrono::milliseconds answerBound)
{
    applyRedirectPolicy(request);
    ReplyPtr reply(nam.post(request, parts.get()));
    // Qt reads the parts while uploading, so they must outlive this call's start; as a child of
    // the reply they are destroyed together with it.
    parts.release()->setParent(reply.get());
    co_return co_await await(std::move(reply), sendBound, answerBound, true);
}
