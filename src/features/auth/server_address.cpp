/*
 * Validates the cloud server address an operator enters and stores it through ApiSyncService.
 * apply() runs check() first, and a rejected address leaves both the stored address and the token
 * untouched. After saving it compares the old and new servers with sameServer() and clears the
 * token if they differ.
 */
#include "features/auth/server_address.h"

#include "cloud/api_sync_service.h"
#include "utils/log.h"

#include <QUrl>

namespace {

int effectivePort(const QUrl &url)
{
    const int fallback = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.port(fallback);
}

} // namespace

QString ServerAddress::invalidMessage()
{
    return QStringLiteral("Alamat server tidak valid. Gunakan http:// atau https:// diikuti nama host.");
}

QString ServerAddress::plainHttpWarning()
{
    return QStringLiteral("Koneksi http tidak terenkripsi. Gunakan https bila server mendukungnya.");
}

ServerAddress::Check ServerAddress::check(const QString &entered)
{
    Check result;
    result.normalized = ApiSyncService::normalizeBaseUrl(entered);
    // Both forms must name a host: "http://" alone would otherwise become "http://api".
    const auto hasWebHost = [](const QString &text) {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        return url.isValid() && web && !url.host().isEmpty();
    };
    // The typed text must carry its own http or https scheme, so a bare host name is rejected
    // whatever the normalised form looks like.
    result.valid = hasWebHost(entered.trimmed()) && hasWebHost(result.normalized);
    const QString scheme = QUrl(result.normalized).scheme().toLower();
    result.plainHttp = result.valid && scheme == QLatin1String("http");
    return result;
}

bool ServerAddress::sameServer(const QString &first, const QString &second)
{
    const QUrl a(first);
    const QUrl b(second);
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QCoro::Task<ServerAddress::Outcome> ServerAddress::apply(ApiSyncService &cloud, QString entered)
{
    Outcome outcome;
    const Check checked = check(entered);
    if (!checked.valid) {
        outcome.error = invalidMessage();
        co_return outcome;
    }
    // Read before saving, as the comparison below needs the address that is about to be replaced.
    const QString previous = cloud.baseUrl();
    co_await cloud.saveBaseUrl(entered);
    outcome.saved = true;
    if (!sameServer(previous, checked.normalized)) {
        co_await cloud.clearToken();
        outcome.tokenCleared = true;
        QIV_INFO("LoginScreen") << "Server changed; the previous server's sign-in was removed";
    }
    co_return outcome;
}
