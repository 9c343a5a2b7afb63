/*
 * A read answers with the stored fields, waiting for the released signal first while held is set;
 * saves are recorded and given a preset answer.
 */
#include "support/fake_outlet_settings.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<std::optional<OutletInfoFields>> FakeOutletSettings::read()
{
    if (held) {
        // The object may be destroyed during the wait, and touching stored would then be invalid.
        // The answer is copied after the wait, so changes made meanwhile are seen.
        const QPointer<FakeOutletSettings> self(this);
        co_await qCoro(this, &FakeOutletSettings::released);
        if (!self)
            co_return std::nullopt;
    }
    // A copy: the coroutine moves what it returns.
    std::optional<OutletInfoFields> answer = stored;
    co_return answer;
}

Result<void> FakeOutletSettings::save(const OutletInfoFields &fields, const QDateTime &)
{
    saved.append(fields);
    return saveAnswer;
}
