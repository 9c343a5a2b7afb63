#pragma once

#include "utils/json_util.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cloud answers end up in log lines, and a log travels: to the error log
// upload, to a support chat, to a screenshot. Whatever an endpoint echoes,
// a secret must not travel with it.
class SecretMask
{
public:
    SecretMask() = delete;

    static constexpr const char *kMask = "***";
    // Held secrets shorter than this are not searched for in the text: a
    // two-character value would blank out half of an answer.
    static constexpr int kShortestHeldSecret = 4;

    // `body` as a log line may show it: the values of the keys "token",
    // "password", "pin", "api_token", "pairing_token" (and any key holding
    // "token" or "password") masked, and wherever they appear, the `held`
    // values the till itself knows (its session token, a password or pairing
    // token it just sent) and the secret values of the body itself (a
    // message may name the token it refused). A body that is not JSON, or is
    // cut short, and every text value of a JSON body are masked by the same
    // keys in their text ("token: abc"). A JSON body keeps its own spelling
    // unless something was masked (it is then written compact). Cut the
    // result, never the body before it.
    static QString masked(const QByteArray &body, const QStringList &held);

    static bool isSecretKey(const QString &key);
    // The text and number values under secret keys anywhere in `body`.
    static QStringList secretValues(const OrderedJson &body);
};
