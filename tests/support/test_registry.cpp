#include "support/test_registry.h"

#include <QStringList>
#include <QTest>

#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, TestRegistry::Factory> &registry()
{
    static std::map<std::string, TestRegistry::Factory> tests;
    return tests;
}

} // namespace

bool TestRegistry::add(const char *name, Factory factory)
{
    registry()[name] = std::move(factory);
    return true;
}

int TestRegistry::run(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QString only;
    if (args.size() > 1 && registry().count(args.at(1).toStdString())) {
        only = args.at(1);
        args.removeAt(1);
    }

    int failures = 0;
    for (const auto &[name, factory] : registry()) {
        if (!only.isEmpty() && only != QString::fromStdString(name))
            continue;
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), args);
    }
    return failures == 0 ? 0 : 1;
}
