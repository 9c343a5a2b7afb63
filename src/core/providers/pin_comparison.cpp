#include "providers/pin_comparison.h"

#include <QByteArray>

namespace PinComparison {

bool matches(const QString &entered, const QString &expected)
{
    const QByteArray a = entered.toUtf8();
    const QByteArray b = expected.toUtf8();
    const qsizetype length = qMax(a.size(), b.size());
    // A length mismatch is remembered, not returned early, so the loop runs
    // over the same span either way.
    unsigned int difference = a.size() == b.size() ? 0U : 1U;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0U;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0U;
        difference |= static_cast<unsigned int>(x ^ y);
    }
    return difference == 0U;
}

} // namespace PinComparison
