#include "support/test_registry.h"
#include "utils/next_emission.h"

#include <QCoreApplication>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

class EmissionSource : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void changed();
    void valued(int value);
};

// Waits for `source` until `ready` holds, counting each time it woke.
QCoro::Task<> emissionWaitUntil(EmissionSource *source, const bool *ready, int *wakes, bool *ended)
{
    while (!*ready) {
        co_await nextEmission(source, &EmissionSource::changed);
        ++*wakes;
    }
    *ended = true;
}

void emissionTurns()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

} // namespace

class TestNextEmission : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Emissions within one turn wake the wait once, on a later turn: a wait
    // that has ended by then (sanitizers would see a touch of its freed
    // frame) and a wait that loops to wait again both stay as they are.
    void emissionsOfOneTurnWakeOnce()
    {
        EmissionSource source;
        bool ready = false;
        int wakes = 0;
        bool ended = false;
        emissionWaitUntil(&source, &ready, &wakes, &ended);
        Q_EMIT source.changed();
        Q_EMIT source.changed();
        QCOMPARE(wakes, 0); // not inside the emission
        emissionTurns();
        QCOMPARE(wakes, 1);
        QVERIFY(!ended);

        ready = true;
        Q_EMIT source.changed();
        Q_EMIT source.changed();
        Q_EMIT source.changed();
        emissionTurns();
        QCOMPARE(wakes, 2);
        QVERIFY(ended);
        Q_EMIT source.changed();
        emissionTurns();
        QCOMPARE(wakes, 2);
    }

    // A signal with arguments is waited for the same way; a source already
    // gone does not hold the coroutine at all.
    void argumentsAndAGoneSource()
    {
        auto source = std::make_unique<EmissionSource>();
        bool woke = false;
        auto wait = [](EmissionSource *from, bool *flag) -> QCoro::Task<> {
            co_await nextEmission(from, &EmissionSource::valued);
            *flag = true;
        };
        wait(source.get(), &woke);
        Q_EMIT source->valued(7);
        emissionTurns();
        QVERIFY(woke);

        QPointer<EmissionSource> gone(source.get());
        source.reset();
        woke = false;
        wait(gone.data(), &woke);
        QVERIFY(woke);
    }
};

QIV_TEST_CLASS(TestNextEmission)
#include "tst_next_emission.moc"
