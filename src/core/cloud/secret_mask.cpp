#include "cloud/secret_mask.h"

#include "utils/json_util.h"

#include <QRegularExpression>

namespace {

// key = value, key: value, "key": "value" and the like in any text; the value
// ends at a quote (for a quoted value) or at a separator.
QString maskSecretPairs(const QString &text)
{
    static const QRegularExpression pair(
        QStringLiteral(R"((["']?)(?<![A-Za-z0-9_])([A-Za-z_]*(?:token|password)[A-Za-z_]*|pin)\1)"
                       R"((\s*[:=]\s*)("(?:[^"\\]|\\.)*"?|'[^']*'?|[^\s&,;}\]"'<>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked;
    qsizetype from = 0;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString value = match.captured(4);
        const QChar quote
            = value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')) ? value.front() : QChar();
        masked += text.mid(from, match.capturedStart(4) - from);
        masked += quote.isNull() ? QString::fromLatin1(SecretMask::kMask)
                                 : quote + QString::fromLatin1(SecretMask::kMask) + quote;
        from = match.capturedEnd(4);
    }
    masked += text.mid(from);
    return masked;
}

// True when a member was masked. Parsed values nest at most
// JsonUtil::kMaxNesting deep, which bounds the recursion. A text value is
// masked like a body that is no JSON: "token: abc" inside a message.
bool maskSecretMembers(OrderedJson &value)
{
    bool maskedAny = false;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (SecretMask::isSecretKey(QString::fromStdString(it.key()))) {
                it.value() = SecretMask::kMask;
                maskedAny = true;
            } else {
                maskedAny = maskSecretMembers(it.value()) || maskedAny;
            }
        }
    } else if (value.is_array()) {
        for (OrderedJson &element : value)
            maskedAny = maskSecretMembers(element) || maskedAny;
    } else if (value.is_string()) {
        const QString text = JsonUtil::fromStd(value.get<std::string>());
        const QString masked = maskSecretPairs(text);
        if (masked != text) {
            value = JsonUtil::toStd(masked);
            maskedAny = true;
        }
    }
    return maskedAny;
}

QString maskHeld(QString text, const QStringList &held)
{
    for (const QString &secret : held) {
        if (secret.size() < SecretMask::kShortestHeldSecret)
            continue;
        text.replace(secret, QString::fromLatin1(SecretMask::kMask));
        // As it appears inside a JSON string ("/" may come as "\/").
        const QString escaped = JsonUtil::dumpString(OrderedJson(secret.toStdString())).mid(1).chopped(1);
        if (escaped != secret)
            text.replace(escaped, QString::fromLatin1(SecretMask::kMask));
        QString slashEscaped = escaped;
        slashEscaped.replace(QLatin1Char('/'), QLatin1String("\\/"));
        if (slashEscaped != escaped)
            text.replace(slashEscaped, QString::fromLatin1(SecretMask::kMask));
    }
    return text;
}

} // namespace

QStringList SecretMask::secretValues(const OrderedJson &body)
{
    QStringList values;
    if (body.is_object()) {
        for (auto it = body.begin(); it != body.end(); ++it) {
            const OrderedJson &member = it.value();
            if (!isSecretKey(QString::fromStdString(it.key())))
                values += secretValues(member);
            else if (member.is_string())
                values.append(JsonUtil::fromStd(member.get<std::string>()));
            else if (member.is_number_integer() || member.is_number_unsigned())
                values.append(QString::fromStdString(member.dump()));
        }
    } else if (body.is_array()) {
        for (const OrderedJson &element : body)
            values += secretValues(element);
    }
    return values;
}

bool SecretMask::isSecretKey(const QString &key)
{
    const QString lower = key.toLower();
    return lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("password"))
        || lower == QLatin1String("pin");
}

QString SecretMask::masked(const QByteArray &body, const QStringList &held)
{
    QString text;
    QStringList secrets = held;
    Result<OrderedJson> parsed = JsonUtil::parse(body);
    if (parsed && (parsed->is_object() || parsed->is_array())) {
        OrderedJson copy = std::move(parsed).value();
        // The body may repeat them in free text (a message naming the token
        // it refused), where no key marks them.
        secrets += secretValues(copy);
        text = maskSecretMembers(copy) ? JsonUtil::dumpString(copy) : QString::fromUtf8(body);
    } else {
        text = maskSecretPairs(QString::fromUtf8(body));
    }
    return maskHeld(std::move(text), secrets);
}
