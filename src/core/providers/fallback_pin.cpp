/*
 * Reads, seeds and replaces the fallback PIN in the secret store. A stored value and a new one
 * pass the same four-digit check, so a malformed PIN is neither handed out nor saved by a caller.
 */
#include "providers/fallback_pin.h"

#include "config/secret_store.h"
#include "providers/pin_comparison.h"
#include "utils/log.h"

bool FallbackPin::isValid(const QString &pin)
{
    if (pin.size() != 4)
        return false;
    for (const QChar c : pin) {
        // QChar::isDigit would also let through digits of other scripts; this range keeps to ASCII
        // 0 to 9.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QCoro::Task<std::optional<QString>> FallbackPin::read(SecretStore &store)
{
    const QString key(kKey);
    std::optional<QString> stored = co_await store.read(key);
    if (!stored) {
        const QString initial(kInitialValue);
        const bool stored = co_await store.write(key, initial);
        if (!stored)
            QIV_WARN("AuthProvider") << "Fallback PIN setting could not be stored; its initial value applies";
        // Handed out even when the write failed, so the caller still gets a PIN.
        co_return std::optional<QString>(initial);
    }
    if (!isValid(*stored)) {
        QIV_WARN("AuthProvider") << "Fallback PIN setting is not 4 digits; no fallback PIN is accepted";
        co_return std::nullopt;
    }
    co_return stored;
}

QCoro::Task<bool> FallbackPin::write(SecretStore &store, QString pin)
{
    if (!isValid(pin))
        co_return false;
    co_return co_await store.write(QString(kKey), pin);
}

bool FallbackPin::equalsConstantTime(const QString &entered, const QString &expected)
{
    return PinComparison::matches(entered, expected);
}
