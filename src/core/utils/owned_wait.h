#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <utility>

// Waits of a coroutine that works for an object (a history pull writing
// into the till's store), each ending only while that object lives.
// QCoro's timers and future watchers resume their coroutine whatever became
// of the object it works for: a pull resumed after its service was torn
// down (the till closing, the end of a test) wrote through freed memory. A
// wait whose owner is gone never ends; its coroutine stays suspended and
// nothing of it runs again.
//
// Keep the awaiter in a named variable (`auto turn = ...; co_await turn;`):
// GCC 12 may destroy an awaited temporary twice.
class OwnedWait
{
public:
    // A later turn of the event loop: the screen gets its turn first.
    struct NextTurn
    {
        QObject *owner;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            QTimer::singleShot(0, owner, [waiting] { waiting.resume(); });
        }
        void await_resume() const noexcept { }
    };

    // The result of work running on a worker thread.
    template <typename T> struct Finished
    {
        QObject *owner;
        QFuture<T> future;

        bool await_ready() const { return future.isFinished(); }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            // The watcher is the owner's child and goes with it. The
            // coroutine goes on from a turn of its own, not inside the
            // watcher's signal, so it may end its owner, watcher included.
            auto *watcher = new QFutureWatcher<T>(owner);
            QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, owner = owner, waiting] {
                watcher->deleteLater();
                QTimer::singleShot(0, owner, [waiting] { waiting.resume(); });
            });
            watcher->setFuture(future);
        }
        T await_resume() { return future.result(); }
    };

    OwnedWait() = delete;

    static NextTurn nextTurn(QObject &owner) { return NextTurn { &owner }; }
    template <typename T> static Finished<T> finished(QObject &owner, QFuture<T> future)
    {
        return Finished<T> { &owner, std::move(future) };
    }
};
