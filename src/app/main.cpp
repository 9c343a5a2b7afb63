#include "app/main_window.h"
#include "config/app_paths.h"
#include "utils/log.h"
#include "utils/unix_signal_watcher.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppPaths::initApplicationIdentity();
    QApplication::setApplicationDisplayName(QStringLiteral("QIV POS"));

    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &app, [](int signalNumber) {
        QIV_INFO("App") << "Termination signal" << signalNumber << "- closing";
        QApplication::quit();
    });

    MainWindow window;
    window.show();
    return QApplication::exec();
}
