#pragma once

#include <QString>
#include <QtMessageHandler>

class QObject;
class QEvent;
class ErrorLogService;

// The till's two nets for errors nobody handled: critical messages of Qt
// and of the till itself, and exceptions that escape an event handler or a
// slot. Both end in the error log, so support sees them after the fact, and
// neither stops the till.
class ErrorHooks
{
public:
    // Error type of entries that come from Qt's message system.
    static constexpr const char *kToolkitErrorType = "QtError";

    ErrorHooks() = delete;

    // Where the hooks deliver; the app root sets its context's log and
    // clears it before that goes. Nothing is recorded while it is null.
    static void setErrorLog(ErrorLogService *errorLog);

    // Chains to the handler that was installed before (the console).
    static void installMessageHandler();
    static void uninstallMessageHandler();

    // Called by the application's notify(): records the exception in flight.
    static void reportEscapedException(const QObject *receiver, const QEvent *event, const QString &what);

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
