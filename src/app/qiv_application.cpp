/*
 * Runs each event delivery inside a try block, so an exception from the receiver is passed to
 * ErrorHooks instead of leaving notify().
 */
#include "app/qiv_application.h"

#include "app/error_hooks.h"

#include <exception>

QivApplication::QivApplication(int &argc, char **argv) : QApplication(argc, argv)
{ }

bool QivApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

bool QivApplication::deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &error) {
        ErrorHooks::reportEscapedException(receiver, event, QString::fromUtf8(error.what()));
    } catch (...) {
        // A thrown value outside std::exception has no what() text, hence the fixed wording.
        ErrorHooks::reportEscapedException(receiver, event, QStringLiteral("unknown exception"));
    }
    return false;
}
