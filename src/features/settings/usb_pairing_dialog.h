#pragma once

#include "features/settings/printing_settings_collaborators.h"

#include "ui/widgets/qiv_modal_barrier.h"

#include <QPointer>

#include <QCoroTask>

class QLabel;

// "Pilih Printer USB": the printers installed in the system spooler; a tap
// stores the printer and connects it.
class UsbPairingDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    // `names` is the spooler's list, read once before the dialog opens.
    UsbPairingDialog(
        const QString &role, const QStringList &names, PrintingSettingsCollaborators with, QWidget *parent = nullptr);

    QCoro::Task<void> choose(QString spoolerName);

    // What the connection choice says a "USB" printer is on this system:
    // a queue of the local spooler (CUPS here, the installed printers on Windows).
    static QString spoolerLine();

Q_SIGNALS:
    // The printer was stored; `connected` tells whether it answered.
    void saved(const QString &name, bool connected);

private:
    static QCoro::Task<void> runChoose(QPointer<UsbPairingDialog> self, QString spoolerName);

    QString m_role;
    PrintingSettingsCollaborators m_with;
    QLabel *m_saveError = nullptr;
    bool m_saving = false;
};
