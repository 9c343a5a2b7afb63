#pragma once

#include <QString>

#include <optional>

// The text of a one-time login QR code: {"qvLogin":true,"token":"..."}.
// One device writes it, another reads it back on its owner sign-in.
class LoginQrPayload
{
public:
    // Compact JSON, the two members in this order, the token exactly as given.
    static QString encode(const QString &token);
    // The token when `text` is a JSON object whose qvLogin is the boolean
    // true and whose token is a string (an empty one included); further
    // members are ignored. Anything else is not a login code.
    static std::optional<QString> tokenOf(const QString &text);
};
