#pragma once

#include <QObject>

#include <functional>

// Lets one executable hold many QtTest classes: each file registers its
// class with QIV_TEST_CLASS(Name) on a line of its own (CMake reads these
// lines to register one CTest entry per class).
class TestRegistry
{
public:
    using Factory = std::function<QObject *()>;
    static bool add(const char *name, Factory factory);
    // argv[1] may name one class; the remaining arguments go to QtTest.
    static int run(int argc, char **argv);
};

#define QIV_TEST_CLASS(Class)                                                                                          \
    static const bool qivTestRegistered_##Class                                                                        \
        = TestRegistry::add(#Class, [] { return static_cast<QObject *>(new Class); });
