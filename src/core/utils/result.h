#pragma once

#include <QString>

#include <optional>
#include <utility>

// An error as a value. `message` is what a log line or, where a screen shows
// it, the operator reads; `code` keeps the lower layer's number (SQLite result
// code, HTTP status) for callers that branch on it.
struct Error
{
    QString message;
    int code = 0;
};

// The outcome of an operation that can fail. Services return these instead of
// throwing so a failure can never unwind through the event loop of a till.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) { }
    Result(Error error) : m_error(std::move(error)) { }

    static Result failure(QString message, int code = 0) { return Result(Error { std::move(message), code }); }

    bool isOk() const { return m_value.has_value(); }
    explicit operator bool() const { return isOk(); }

    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    const T *operator->() const { return &*m_value; }

    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    const Error &error() const { return m_error; }
    const QString &errorMessage() const { return m_error.message; }

private:
    std::optional<T> m_value;
    Error m_error;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error)) { }

    static Result success() { return Result(); }
    static Result failure(QString message, int code = 0) { return Result(Error { std::move(message), code }); }

    bool isOk() const { return !m_failed; }
    explicit operator bool() const { return isOk(); }

    const Error &error() const { return m_error; }
    const QString &errorMessage() const { return m_error.message; }

private:
    bool m_failed = false;
    Error m_error;
};
