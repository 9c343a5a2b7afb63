#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

// `co_await nextEmission(object, &Class::signal)`: resumes the coroutine on
// a later turn of the event loop after the signal's next emission, or at
// once when the object is gone.
//
// A queued signal wait posts one resumption per emission until its first
// one has run; a signal emitted twice in one turn would then resume, the
// second time, a wait whose coroutine the first resumption may already have
// finished. Here only the first emission counts, and a wait that ended (its
// coroutine destroyed) is never resumed.
template <typename T, typename Signal> class NextEmission
{
public:
    NextEmission(T *object, Signal signal) : m_object(object), m_signal(signal) { }
    // Movable (the coroutine machinery may move an awaiter): the
    // connection holds the shared state, never the awaiter itself.
    NextEmission(NextEmission &&) noexcept = default;
    NextEmission(const NextEmission &) = delete;
    NextEmission &operator=(const NextEmission &) = delete;
    NextEmission &operator=(NextEmission &&) = delete;

    ~NextEmission()
    {
        if (!m_state)
            return;
        m_state->waiting = {};
        QObject::disconnect(m_state->connection);
    }

    bool await_ready() const noexcept { return m_object.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state = std::make_shared<State>();
        m_state->waiting = waiting;
        m_state->connection = QObject::connect(
            m_object.data(), m_signal, m_object.data(),
            [state = m_state](auto &&...) {
                if (state->fired)
                    return;
                state->fired = true;
                QObject::disconnect(state->connection);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [state] {
                        if (std::coroutine_handle<> resumed = std::exchange(state->waiting, {}))
                            resumed.resume();
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }

    void await_resume() const noexcept { }

private:
    struct State
    {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection connection;
        bool fired = false;
    };

    QPointer<T> m_object;
    Signal m_signal;
    std::shared_ptr<State> m_state;
};

template <typename T, typename Signal> NextEmission<T, Signal> nextEmission(T *object, Signal signal)
{
    return NextEmission<T, Signal>(object, signal);
}
