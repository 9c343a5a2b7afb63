#pragma once

#include <QString>
#include <QStringList>
#include <QtMessageHandler>

class QObject;

// Qt's warnings that an object was used from a thread it does not belong to,
// and that a shared object was deleted behind its owners' back. Each is a
// fault that a release build may turn into a corrupted heap much later (the
// sanitizers do not see what happens inside Qt), so a test during which one
// is written fails.
//
// QtTest replaces the message handler while a test class runs and offers
// QTest::failOnWarning only from inside one test function; these warnings
// come from any thread and at any point of the run (a deferred delete after
// the function ended, a worker's timer). exec() therefore runs a class as
// QTest::qExec does, with a handler placed over QtTest's own for the whole
// run: it fails the running test on such a warning, from whatever thread it
// came, and hands every message on to QtTest.
//
// The same handler fails a test whose screen names a colour or size the
// theme does not know: in production that is only a logged line and a
// silently broken look.
class ThreadWarnings
{
public:
    ThreadWarnings() = delete;

    static bool matches(const QString &message);
    static bool isThemeFault(QtMsgType type, const QString &message);
    static int exec(QObject *testObject, const QStringList &arguments);
};
