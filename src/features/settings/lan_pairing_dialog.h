#pragma once

#include "features/settings/printing_settings_collaborators.h"

#include "ui/widgets/qiv_modal_barrier.h"

#include <QPointer>
#include <QStringList>

#include <QCoroTask>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

// "Printer LAN / WiFi": name, address and port of a network printer, a scan
// of the till's subnet, a connection test, and the save.
class LanPairingDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    LanPairingDialog(const QString &role, PrintingSettingsCollaborators with, QWidget *parent = nullptr);

    // Both end with the dialog redrawn; the scan's and the test's own buttons
    // are disabled while they run.
    QCoro::Task<void> scan();
    QCoro::Task<void> test();
    // Stores the printer once and connects it; the dialog closes after a
    // stored printer and stays open, saying why, after a failed store.
    QCoro::Task<void> save();

Q_SIGNALS:
    // The printer was stored; its connection shows on its card.
    void saved(const QString &name);

private:
    static QCoro::Task<void> runScan(QPointer<LanPairingDialog> self);
    static QCoro::Task<void> runTest(QPointer<LanPairingDialog> self);
    static QCoro::Task<void> runSave(QPointer<LanPairingDialog> self);
    void redraw();

    QString m_role;
    PrintingSettingsCollaborators m_with;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_ip = nullptr;
    QLineEdit *m_port = nullptr;
    QPushButton *m_scanButton = nullptr;
    QWidget *m_found = nullptr;
    QVBoxLayout *m_foundColumn = nullptr;
    QCheckBox *m_cutter = nullptr;
    QLabel *m_testResult = nullptr;
    QLabel *m_saveError = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPointer<QVariantAnimation> m_scanSpin;
    QPointer<QVariantAnimation> m_testSpin;
    bool m_testing = false;
    bool m_scanning = false;
    bool m_scanDone = false;
    bool m_saving = false;
    QString m_testText;
    QStringList m_foundHosts;
};
