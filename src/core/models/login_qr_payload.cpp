/*
 * Writes the login code's text and reads its token back. The reader narrows down step by step,
 * from JSON to object to flag to token, and gives nothing at the first check that fails.
 */
#include "models/login_qr_payload.h"

#include "utils/json_util.h"

QString LoginQrPayload::encode(const QString &token)
{
    OrderedJson payload = OrderedJson::object();
    // The object keeps insertion order, so these two assignments fix the order in the text.
    payload["qvLogin"] = true;
    payload["token"] = JsonUtil::toStd(token);
    return JsonUtil::dumpString(payload);
}

std::optional<QString> LoginQrPayload::tokenOf(const QString &text)
{
    const Result<OrderedJson> parsed = JsonUtil::parse(text);
    if (!parsed.isOk())
        return std::nullopt;
    const OrderedJson &payload = parsed.value();
    if (!payload.is_object())
        return std::nullopt;
    const auto flag = payload.find("qvLogin");
    // The text "true" is not enough: only codes this system wrote count.
    if (flag == payload.end() || !flag->is_boolean() || !flag->get<bool>())
        return std::nullopt;
    const auto token = payload.find("token");
    if (token == payload.end() || !token->is_string())
        return std::nullopt;
    return JsonUtil::fromStd(token->get<std::string>());
}
