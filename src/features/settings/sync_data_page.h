#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVariantAnimation;
class SyncDataState;

// The manual sync page: status and button, the result of each module, how
// the automatic sync works, and this device's id and version. It only shows
// and drives its state; the run itself lives there.
class SyncDataPage : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // The clock of "Terakhir sinkronisasi".
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    explicit SyncDataPage(SyncDataState &state, Collaborators with, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildManualCard();
    QWidget *buildInfoCard();
    QWidget *buildDeviceCard();
    void refresh();
    void showNotice(bool success, const QString &text, int durationMs);

    struct ModuleRow
    {
        QLabel *icon = nullptr;
        QLabel *chip = nullptr;
        QLabel *error = nullptr;
    };

    SyncDataState &m_state;
    Collaborators m_with;
    QLabel *m_statusLine = nullptr;
    QLabel *m_stepLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_syncButton = nullptr;
    // Turns the button's icon while a run goes.
    QPointer<QVariantAnimation> m_spin;
    QWidget *m_detail = nullptr;
    std::array<ModuleRow, 8> m_rows {};
    QLabel *m_deviceId = nullptr;
    QLabel *m_appVersion = nullptr;
};
