#pragma once

#include "features/auth/server_address.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>

#include <optional>

class ApiSyncService;
class QLabel;
class QLineEdit;
class QPushButton;

// Changes the address of the cloud back end. Only an http(s) address with a
// host is saved; an http address is allowed with an amber warning, and a
// change of server deletes the stored sign-in (see ServerAddress).
class ServerSettingsDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    // Shows and changes the address of `cloud`.
    ServerSettingsDialog(QWidget *context, ApiSyncService &cloud);

    QLineEdit *addressField() const { return m_field; }
    QString warningText() const;
    QString errorText() const;
    // Set once "Simpan" stored an address.
    const std::optional<ServerAddress::Outcome> &outcome() const { return m_outcome; }

    QCoro::Task<> save();

Q_SIGNALS:
    void saved(const ServerAddress::Outcome &outcome);

protected:
    void done(int result) override;

private:
    void recheck();

    QLineEdit *m_field = nullptr;
    QLabel *m_warning = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    ApiSyncService &m_cloud;
    bool m_saving = false;
    bool m_closed = false;
    std::optional<ServerAddress::Outcome> m_outcome;
};
