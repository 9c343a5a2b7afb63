#pragma once

#include <QCoroTask>
#include <QLatin1StringView>
#include <QString>

#include <optional>

class SecretStore;

// The 4-digit PIN accepted for an employee who has none of their own. It is
// a device setting kept beside the cloud token in the secret store, never in
// the plain preferences file, and never written to a log.
class FallbackPin
{
public:
    static constexpr QLatin1StringView kKey { "fallback_pin" };
    // Stored on first use, so a till that never changes it behaves like
    // every till before it.
    static constexpr QLatin1StringView kInitialValue { "5283" };

    FallbackPin() = delete;

    // The current setting; nullopt when the stored value is not exactly four
    // digits (then no employee can use a fallback PIN until it is repaired).
    static QCoro::Task<std::optional<QString>> read(SecretStore &store);
    // Refuses anything but exactly four digits.
    static QCoro::Task<bool> write(SecretStore &store, QString pin);
    static bool isValid(const QString &pin);

    // PinComparison::matches, kept for the callers that know it by this name.
    static bool equalsConstantTime(const QString &entered, const QString &expected);
};
