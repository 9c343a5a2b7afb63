#pragma once

// How every Qt-using benchmark program starts: the code under measurement
// needs an application object (and, for widgets, a platform to paint on).
#include <QCoreApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

// Runs the benchmarks chosen on the command line inside an `App`.
template <typename App = QCoreApplication> int runBenchmarks(int &argc, char **argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Widgets are built and painted offscreen unless a platform was chosen, so
// no display is needed. Call before the application is made.
inline void paintOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
