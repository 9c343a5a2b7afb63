#include "features/pos/widgets/pos_dialog_wait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace {

// Resumes the waiting coroutine from the event loop, never from inside the
// dialog's own signal or destructor: what follows may open the next dialog.
// Holds a plain pointer and is awaited as a named value: GCC 12 mishandles
// awaiter temporaries with members that have destructors.
struct PosDialogClosed
{
    QDialog *dialog = nullptr;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto resumed = std::make_shared<bool>(false);
        const auto resume = [waiting, resumed] {
            if (*resumed)
                return;
            *resumed = true;
            QMetaObject::invokeMethod(
                qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(dialog, &QDialog::finished, qApp, resume);
        QObject::connect(dialog, &QObject::destroyed, qApp, resume);
    }

    void await_resume() const noexcept { }
};

} // namespace

namespace PosDialogWait {

QCoro::Task<void> openAndWait(QDialog *dialog)
{
    QPointer<QDialog> watched(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
    if (!watched)
        co_return;
    PosDialogClosed closed { dialog };
    co_await closed;
}

} // namespace PosDialogWait
