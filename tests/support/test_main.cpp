#include "support/crash_report.h"
#include "support/test_registry.h"

#include "config/app_paths.h"

#include <QStandardPaths>

#ifdef QIV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    // Run headless when started by hand, as CTest does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    AppPaths::initApplicationIdentity();
    // Keeps tests away from a real till's files on the same machine.
    QStandardPaths::setTestModeEnabled(true);
    CrashReport::install();
    return TestRegistry::run(argc, argv);
}
