#pragma once

#include <QCoroTask>

class QDialog;

// Opens a dialog of the selling screen without a nested event loop and
// resumes once it is gone: closed by its own buttons or a tap outside (it
// deletes itself then), or taken down with its window. Callers read the
// dialog's answer from its finished() signal, before it is deleted.
namespace PosDialogWait {

QCoro::Task<void> openAndWait(QDialog *dialog);

} // namespace PosDialogWait
