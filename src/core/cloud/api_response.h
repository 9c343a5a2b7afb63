#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

// What one cloud exchange produced. Transport failures and time-outs are
// values here, never exceptions, so a lost connection cannot unwind a till.
struct ApiResponse
{
    // HTTP status of the answer; 0 when no answer arrived.
    int statusCode = 0;
    QByteArray body;
    // Why no answer arrived (connection, TLS, time-out); empty when one did.
    QString error;
    bool timedOut = false;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;

    bool hasResponse() const { return statusCode > 0; }
    bool isStatus(int status) const { return statusCode == status; }
    // The network or the server could not be reached at all: nothing was
    // delivered, so callers that count failed tries leave this one out.
    bool isConnectionFailure() const;
    // Nothing came back at all (no connection, time-out, transport error):
    // the cloud never judged the upload, so it is not a failed try of the row.
    bool isUnreachable() const;
    // The cloud answered without judging the request: down behind its
    // gateway or overloaded (5xx), or rate-limited (429).
    bool isBusy() const { return statusCode == 429 || (statusCode >= 500 && statusCode <= 599); }
    // Unreachable or busy: an upload sent now is no failed try of its row,
    // since nothing said the row itself was wrong.
    bool isNotJudged() const { return isUnreachable() || isBusy(); }
};
