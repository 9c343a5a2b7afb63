/*
 * Runs one QtTest class with a message handler stacked on QtTest's own, so that certain Qt
 * messages fail the running test. exec() puts the handler in place between QtTest's setup and
 * cleanup; the handler passes each message on first and then asks matches() and isThemeFault()
 * whether it counts as a fault. Both sides share g_qtTestHandler, which holds QtTest's handler
 * during the run.
 */
#include "support/thread_warnings.h"

#include <QByteArray>
#include <QTest>

#include <atomic>
#include <string_view>
#include <vector>

namespace {

// The texts as Qt 6 writes them.
constexpr std::string_view kThreadWarnings[] = {
    "cannot be in a different thread",
    "Cannot create children for a parent that is in a different thread",
    "Timers cannot be started from another thread",
    "Timers cannot be stopped from another thread",
    "It is not safe to use pixmaps outside the GUI thread",
    "shared QObject was deleted directly",
};

// Qt's message handler is a plain function for the whole process.
std::atomic<QtMessageHandler> g_qtTestHandler = nullptr;

void failOnThreadWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Null for a moment while exec() is still storing the pointer: a message from another thread
    // is then judged but not forwarded.
    const QtMessageHandler next = g_qtTestHandler.load();
    if (next)
        next(type, context, message);
    QByteArray text;
    if (type == QtWarningMsg && ThreadWarnings::matches(message))
        text = "Qt warned of a thread fault: " + message.toLocal8Bit();
    else if (ThreadWarnings::isThemeFault(type, message))
        text = "A style sheet names what the theme does not know: " + message.toLocal8Bit();
    else
        return;
    QTest::qFail(text.constData(), context.file ? context.file : __FILE__, context.file ? context.line : __LINE__);
}

} // namespace

bool ThreadWarnings::matches(const QString &message)
{
    // Searched for anywhere in the text, since Qt may put the calling function first, as in
    // "QObject::startTimer: Timers cannot be started from another thread".
    for (const std::string_view warning : kThreadWarnings) {
        if (message.contains(QLatin1StringView(warning.data(), qsizetype(warning.size()))))
            return true;
    }
    return false;
}

bool ThreadWarnings::isThemeFault(QtMsgType type, const QString &message)
{
    return type == QtCriticalMsg && message.startsWith(QLatin1StringView("[Theme] Unknown style name"));
}

int ThreadWarnings::exec(QObject *testObject, const QStringList &arguments)
{
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    storage.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments) {
        storage.push_back(argument.toLocal8Bit());
        argv.push_back(storage.back().data());
    }
    // The closing null is not counted: two arguments make a vector of three and an argc of 2.
    argv.push_back(nullptr);

    // What QTest::qExec does, with the handler placed once QtTest has
    // installed its own and taken away before QtTest puts the previous back.
    QTest::qInit(testObject, int(argv.size() - 1), argv.data());
    g_qtTestHandler = qInstallMessageHandler(&failOnThreadWarning);
    const int failures = QTest::qRun();
    qInstallMessageHandler(g_qtTestHandler.load());
    // Cleared after QtTest's handler is back; the other way round, messages between the two steps
    // would miss QtTest.
    g_qtTestHandler = nullptr;
    QTest::qCleanup();
    return failures;
}
