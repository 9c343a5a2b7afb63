#include "p2p/peer_upgrade_request.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace {

// The tokens of a comma-separated header value, trimmed and in lower case.
QList<QByteArray> headerTokens(const QByteArray &value)
{
    QList<QByteArray> tokens;
    for (const QByteArray &token : value.split(','))
        tokens.append(token.trimmed().toLower());
    return tokens;
}

bool isLinkTarget(const QByteArray &target)
{
    const qsizetype query = target.indexOf('?');
    return (query < 0 ? target : target.first(query)) == PeerUpgradeRequest::kLinkPath;
}

bool isWebSocketKey(const QByteArray &key)
{
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 16;
}

} // namespace

qsizetype PeerUpgradeRequest::headerEnd(const QByteArray &head, qsizetype from)
{
    const qsizetype found = head.indexOf("\r\n\r\n", std::max<qsizetype>(0, from));
    return found < 0 ? -1 : found + 4;
}

bool PeerUpgradeRequest::isComplete(const QByteArray &head)
{
    const qsizetype end = headerEnd(head);
    if (end < 0)
        return false;
    // Each line with its "\r\n", up to the empty one; split, they leave an
    // empty string at the end.
    QList<QByteArray> lines = head.first(end - 2).split('\n');
    lines.removeLast();
    // A line ended by a bare "\n" reads as empty, which nothing accepts.
    const auto line = [&lines](qsizetype index) {
        const QByteArray &text = lines.at(index);
        return text.endsWith('\r') ? text.chopped(1) : QByteArray();
    };
    const QList<QByteArray> request = line(0).split(' ');
    if (request.size() != 3 || request.at(0) != "GET" || !isLinkTarget(request.at(1)) || request.at(2) != "HTTP/1.1")
        return false;
    // By lower-case name; a name given twice keeps its last value.
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray text = line(i);
        const qsizetype colon = text.indexOf(':');
        if (colon <= 0)
            return false;
        headers.insert(text.first(colon).toLower(), text.sliced(colon + 1).trimmed());
    }
    return !headers.value("host").isEmpty() && headerTokens(headers.value("upgrade")).contains("websocket")
        && headerTokens(headers.value("connection")).contains("upgrade")
        && isWebSocketKey(headers.value("sec-websocket-key")) && headers.value("sec-websocket-version") == "13";
}
