#include "app/error_hooks.h"

#include "services/error_log_service.h"
#include "utils/json_util.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QThread>

namespace {

QtMessageHandler g_previous = nullptr;
// Qt's message handler is a plain function for the whole process, so it can
// reach the till's error log only through a pointer; the app root owns it.
ErrorLogService *g_errorLog = nullptr;
bool g_installed = false;
// A message written while an entry is being handed over must not start another.
thread_local bool t_reporting = false;

// The error log stores through the database, which lives on the UI thread.
void logOnUiThread(QString type, QString message, std::optional<QString> stack, std::optional<OrderedJson> context)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [type = std::move(type), message = std::move(message), stack = std::move(stack),
            context = std::move(context)]() mutable {
            if (g_errorLog)
                g_errorLog->log(std::move(type), std::move(message), std::move(stack), std::move(context));
        },
        Qt::QueuedConnection);
}

} // namespace

void ErrorHooks::setErrorLog(ErrorLogService *errorLog)
{
    g_errorLog = errorLog;
}

void ErrorHooks::installMessageHandler()
{
    if (g_installed)
        return;
    g_previous = qInstallMessageHandler(&ErrorHooks::handleMessage);
    g_installed = true;
}

void ErrorHooks::uninstallMessageHandler()
{
    if (!g_installed)
        return;
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_installed = false;
}

void ErrorHooks::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The console first, as it would have been without this hook.
    if (g_previous)
        g_previous(type, context, message);
    else
        qt_message_output(type, context, message);

    if (type != QtCriticalMsg || t_reporting)
        return;
    t_reporting = true;
    OrderedJson where = OrderedJson::object();
    where["library"] = context.category ? context.category : "default";
    if (context.function || context.file) {
        QString place = QString::fromUtf8(context.function ? context.function : "");
        if (context.file)
            place += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
        where["context"] = JsonUtil::toStd(place.trimmed());
    } else {
        where["context"] = nullptr;
    }
    logOnUiThread(QString::fromLatin1(kToolkitErrorType), message, std::nullopt, std::move(where));
    t_reporting = false;
}

void ErrorHooks::reportEscapedException(const QObject *receiver, const QEvent *event, const QString &what)
{
    QString where = QStringLiteral("while delivering ");
    where += event ? QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()))
                   : QStringLiteral("an event");
    if (receiver)
        where += QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
    if (QThread::currentThread() == qApp->thread()) {
        if (g_errorLog)
            g_errorLog->logException(what, where);
    } else {
        QMetaObject::invokeMethod(
            qApp,
            [what, where] {
                if (g_errorLog)
                    g_errorLog->logException(what, where);
            },
            Qt::QueuedConnection);
    }
}
