/*
 * Fetches the commission report for a span of days and turns the JSON answer into typed values.
 * `commission` builds the query, waits for the client's headers, sends through `CloudRequest` and
 * passes the body of a 200 to `readCommission`, which accepts or refuses it as a whole. The caller
 * gets the HTTP status even when the body could not be read, so a refused login, an unreadable
 * report and no answer stay distinguishable.
 */
#include "cloud/cloud_reports_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_request.h"
#include "utils/log.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Zero-padded and independent of locale: 5 March 2024 becomes "2024-03-05". An invalid date gives
// an empty text.
QString commissionDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A list member: absent and null read as empty, anything but a list fails.
bool readCommissionList(const OrderedJson &answer, const char *key, OrderedJson &into)
{
    const auto found = answer.find(key);
    if (found == answer.end() || found->is_null())
        return true;
    if (!found->is_array())
        return false;
    into = *found;
    return true;
}

} // namespace

CloudReportsApi::CloudReportsApi(CloudClient &client) : m_client(client)
{ }

std::optional<CloudReportsApi::Commission> CloudReportsApi::readCommission(const QByteArray &body)
{
    const Result<OrderedJson> parsed = JsonUtil::parse(body);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    Commission report;
    if (!readCommissionList(*parsed, "summary", report.summary)
        || !readCommissionList(*parsed, "detail", report.detail))
        return std::nullopt;
    // A missing or null total keeps the 0 of `Commission`, but one sent as text, such as "1500",
    // refuses the whole report.
    if (const auto total = parsed->find("grand_total"); total != parsed->end() && !total->is_null()) {
        if (!total->is_number())
            return std::nullopt;
        report.grandTotal = total->get<double>();
    }
    return report;
}

QCoro::Task<CloudReportsApi::CommissionAnswer> CloudReportsApi::commission(QDate from, QDate to, QObject *abortWith)
{
    // Held across the header read, which may wait: the owner can go meanwhile.
    const QPointer<QObject> abortOwner(abortWith);
    // Remembered separately because a null `abortOwner` after the wait could mean either that no
    // owner was given or that it was destroyed; only the second may stop the request.
    const bool abortable = abortWith != nullptr;

    QUrl url = m_client.urlFor(QStringLiteral("/reports/commission"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("date_from"), commissionDay(from));
    query.addQueryItem(QStringLiteral("date_to"), commissionDay(to));
    url.setQuery(query);
    const CloudClient::HeaderList headers = co_await m_client.headers();
    if (abortable && !abortOwner)
        co_return CommissionAnswer {};

    const ApiResponse response
        = co_await CloudRequest::send(m_client.networkAccessManager(), CloudClient::requestWith(url, headers), "GET",
            {}, m_client.effectiveTimeout(kCommissionTimeout), abortOwner.data());
    CommissionAnswer answer;
    answer.statusCode = response.statusCode;
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << "commission report error: " + response.error;
        co_return answer;
    }
    if (response.statusCode == 200) {
        answer.report = readCommission(response.body);
        if (!answer.report)
            QIV_DEBUG("API") << "commission report unreadable: " + m_client.bodyForLog(response.body);
    }
    co_return answer;
}
