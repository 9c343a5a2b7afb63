#pragma once

#include "models/peer_record.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class LocalSyncService;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The settings page "Sinkron Lokal (Waiter)": the outlet's peer-sync mode
// (set by the owner in the back office, shown read only), this till's role
// as the discovery announces it, the master's pairing code and the scan of
// a master's code. Everything goes through the coordinator.
class P2PSyncSettingsScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCodeSize = 240;
    static constexpr int kQuietMargin = 12;

    struct Collaborators
    {
        LocalSyncService *peerSync = nullptr;
        // The camera scanner by default; the code, or nothing when closed.
        std::function<std::optional<QString>(QWidget *context)> scan;
    };

    explicit P2PSyncSettingsScreen(Collaborators collaborators, QWidget *parent = nullptr);

    // Also what a pull on the list runs.
    QCoro::Task<void> load();

    QString mode() const { return m_mode; }
    QString role() const { return m_role; }
    bool isLoading() const { return m_loading; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> runLoad(QPointer<P2PSyncSettingsScreen> self);
    static QCoro::Task<void> runScan(QPointer<P2PSyncSettingsScreen> self);
    void buildUi();
    void refresh();
    void rebuildPeers();
    void showQrDialog();

    Collaborators m_with;
    bool m_loading = true;
    QString m_mode = QStringLiteral("off");
    QString m_role = QStringLiteral("unknown");
    QList<PeerRecord> m_peers;
    std::optional<int> m_pullStartY;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_list = nullptr;
    QLabel *m_modeLabel = nullptr;
    QLabel *m_roleDot = nullptr;
    QLabel *m_roleLabel = nullptr;
    QWidget *m_buttons = nullptr;
    QPushButton *m_showQr = nullptr;
    QPushButton *m_scan = nullptr;
    QWidget *m_peerSection = nullptr;
    QVBoxLayout *m_peerRows = nullptr;
};
