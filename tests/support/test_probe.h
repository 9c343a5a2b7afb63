#pragma once

#include <QObject>

#include <functional>

// A test class that runs only when named on the command line (never in the
// full run, nor as a CTest entry): a test starts it in a child process to see
// how a test that fails or crashes in a given way ends.
class TestProbe
{
public:
    using Factory = std::function<QObject *()>;
    static bool add(const char *name, Factory factory);
};

#define QIV_TEST_PROBE(Class)                                                                                          \
    static const bool qivTestProbe_##Class = TestProbe::add(#Class, [] { return static_cast<QObject *>(new Class); });
