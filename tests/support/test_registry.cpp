#include "support/test_registry.h"

#include "support/test_probe.h"
#include "support/thread_warnings.h"

#include <QStringList>

#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, TestRegistry::Factory> &registry()
{
    static std::map<std::string, TestRegistry::Factory> tests;
    return tests;
}

std::map<std::string, TestProbe::Factory> &probes()
{
    static std::map<std::string, TestProbe::Factory> named;
    return named;
}

} // namespace

bool TestRegistry::add(const char *name, Factory factory)
{
    registry()[name] = std::move(factory);
    return true;
}

bool TestProbe::add(const char *name, Factory factory)
{
    probes()[name] = std::move(factory);
    return true;
}

int TestRegistry::run(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QString only;
    bool probe = false;
    if (args.size() > 1) {
        const std::string name = args.at(1).toStdString();
        probe = probes().count(name) > 0;
        if (probe || registry().count(name) > 0)
            only = args.takeAt(1);
    }

    // QtTest's crash handler formats its report with buffered output and
    // starts a debugger through a fork; on a heap that glibc found corrupted
    // (it aborts holding the allocator's lock) the fork waits for that lock
    // for ever, and the run ends only at CTest's time-out. CrashReport, set up
    // by main(), reports instead.
    if (!args.contains(QStringLiteral("-nocrashhandler")))
        args.insert(1, QStringLiteral("-nocrashhandler"));

    if (probe) {
        std::unique_ptr<QObject> test(probes().at(only.toStdString())());
        return ThreadWarnings::exec(test.get(), args) == 0 ? 0 : 1;
    }

    int failures = 0;
    for (const auto &[name, factory] : registry()) {
        if (!only.isEmpty() && only != QString::fromStdString(name))
            continue;
        std::unique_ptr<QObject> test(factory());
        failures += ThreadWarnings::exec(test.get(), args);
    }
    return failures == 0 ? 0 : 1;
}
