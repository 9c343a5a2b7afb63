/*
 * Sorts exchanges that brought no answer: a link refused or dropped, or any transport failure with
 * time-outs included.
 */
#include "cloud/api_response.h"

bool ApiResponse::isConnectionFailure() const
{
    // A request that timed out may still have reached the server, so it cannot count as
    // undelivered.
    if (hasResponse() || timedOut)
        return false;
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

bool ApiResponse::isUnreachable() const
{
    // A default-built response, with no status and no error, gives false.
    return !hasResponse() && (timedOut || networkError != QNetworkReply::NoError);
}
