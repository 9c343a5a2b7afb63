#pragma once

#include <QCoroTask>

#include <optional>

class QDialog;
class QObject;

// Waits from a coroutine for a dialog's answer or for a page to go, without
// a nested event loop.
//
// qCoro(dialog, &QDialog::finished) resumes through a call queued to the
// dialog itself. A dialog that deletes itself on close queues its deletion
// before it reports, and inside a running event loop the deletion runs
// first and takes the queued resume with it: the awaiting coroutine never
// comes back and its work after the dialog is silently lost. Here the
// resume is queued to the application, and a self-deleting dialog stays
// until its awaiter has resumed and read its answers.
namespace DialogWait {

// The dialog's result code once it has finished; nothing when it was
// destroyed without finishing (its window went first). The dialog is still
// there when the awaiter resumes; one that deletes itself on close is
// deleted after the awaiter's next suspension.
QCoro::Task<std::optional<int>> finished(QDialog *dialog);
// Resumes once `object` is destroyed (a page popped off the stack).
QCoro::Task<void> destroyed(QObject *object);

} // namespace DialogWait
