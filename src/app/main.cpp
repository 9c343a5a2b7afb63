#include "app/app_context.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/qiv_app.h"
#include "app/qiv_application.h"
#include "config/app_paths.h"
#include "config/single_till_lock.h"
#include "ui/system_ui_mode.h"
#include "utils/heap_policy.h"
#include "utils/log.h"
#include "utils/unix_signal_watcher.h"

#include <QMessageBox>
#include <QTimer>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds of the till: Qt and the keychain's D-Bus probe keep some
// allocations for the life of the process, and a leak report at every exit
// would bury a real fault. ASAN_OPTIONS set by the caller still take priority.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif

namespace {

QCoro::Task<> startAndRun(AppContext &context, std::unique_ptr<QivApp> &root)
{
    AppStartup startup(context);
    const Result<void> started = co_await startup.run();
    if (!started) {
        // Without its database the till cannot sell; say why and stop rather
        // than open screens that would fail one by one.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::critical(nullptr, QStringLiteral("QIV POS"),
                QStringLiteral("Aplikasi gagal dimulai:\n") + started.errorMessage());
        QApplication::exit(1);
        co_return;
    }
    root = std::make_unique<QivApp>(context);
    root->run();
    if (!startup.notice().isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::warning(nullptr, QStringLiteral("QIV POS"), startup.notice());
}

} // namespace

int main(int argc, char **argv)
{
    HeapPolicy::keepFreedMemory();
    QivApplication app(argc, argv);
    AppPaths::initApplicationIdentity();
    QApplication::setApplicationDisplayName(QStringLiteral("QIV POS"));

    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &app, [](int signalNumber) {
        QIV_INFO("App") << "Termination signal" << signalNumber << "- closing";
        QApplication::quit();
    });

    SingleTillLock tillLock(AppPaths::dataDir());
    if (!tillLock.tryAcquire()) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::warning(nullptr, QStringLiteral("QIV POS"), tillLock.refusalText());
        return 1;
    }

    AppContext context;
    // Qt's message handler is process-wide and reaches the error log only
    // through this pointer; it is cleared before the context goes.
    ErrorHooks::setErrorLog(&context.errorLog());
    // Development and headless runs keep an ordinary window.
    context.uiMode().setEnabled(!QApplication::arguments().contains(QStringLiteral("--windowed"))
        && QGuiApplication::platformName() != QLatin1String("offscreen"));
    std::unique_ptr<QivApp> root;
    QTimer::singleShot(0, &app, [&] { startAndRun(context, root); });
    const int code = QApplication::exec();
    root.reset();
    ErrorHooks::setErrorLog(nullptr);
    return code;
}
