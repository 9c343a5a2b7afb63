#pragma once

#include "printing/printer_status.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class AuthProvider;
class ConnectivityWatcher;
class MultiPrinterManager;
class QFrame;
class QHBoxLayout;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class OutletInfo;
class QPushButton;
class SyncManagerService;

// The till's 48-pixel top bar: the screen's leading control, the outlet,
// the time in UTC+7, online state, who is signed in, records waiting for
// upload (a tap forces a full sync), the printers' state and the screen's
// own actions. Below 640 pixels it drops the status texts.
class QivHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    // Above and below the controls inside the bar.
    static constexpr int kVerticalInset = 4;
    // The tallest action that shows whole.
    static constexpr int kActionHeight = kHeight - 2 * kVerticalInset;
    static constexpr int kCompactBelow = 640;

    // Null collaborators are the application's own instances.
    struct Collaborators
    {
        // Without it no employee is shown.
        AuthProvider *auth = nullptr;
        // These four are required.
        SyncManagerService *sync = nullptr;
        MultiPrinterManager *printers = nullptr;
        ConnectivityWatcher *connectivity = nullptr;
        const OutletInfo *outlet = nullptr;
    };

    QivHeader(
        Collaborators collaborators, QWidget *leading, const QList<QWidget *> &actions, QWidget *parent = nullptr);
    ~QivHeader() override;

    bool isCompact() const { return m_compact; }
    bool isOnline() const { return m_online; }
    int pendingCount() const { return m_pendingCount; }
    QString outletName() const { return m_outletName; }
    std::optional<QString> logoPath() const { return m_logoPath; }
    bool hasLogo() const { return m_hasLogo; }

    QSize sizeHint() const override { return { 640, kHeight }; }
    QSize minimumSizeHint() const override { return { 0, kHeight }; }

    // Re-reads the pending count and the outlet row; also done on every sync event.
    void refreshFromDatabase();
    void refreshClock();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build(QWidget *leading, const QList<QWidget *> &actions);
    void refreshPending();
    void refreshOutlet();
    void applyOutlet(QString name, std::optional<QString> logo);
    void loadLogo();
    void showLogo(const QPixmap &pixmap);
    void applyUser();
    void applyOnline(bool online);
    void applyPrinters(const PrinterStatusMap &statuses);
    void applyCompact();
    void elideOutletName();
    // Width left for the outlet chip once every other control has its own.
    int outletRoom() const;

    Collaborators m_with;
    bool m_compact = false;
    bool m_online = true;
    int m_pendingCount = 0;
    QString m_outletName;
    std::optional<QString> m_logoPath;
    bool m_hasLogo = false;
    bool m_logoTried = false;
    PrinterStatusMap m_printerStatuses;
    QTimer m_clockTimer;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_logoReply;

    QFrame *m_outletChip = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_outletLabel = nullptr;
    QFrame *m_statusChip = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_onlineDot = nullptr;
    QLabel *m_onlineText = nullptr;
    QLabel *m_userText = nullptr;
    QPushButton *m_pendingBadge = nullptr;
    QFrame *m_printerChip = nullptr;
    QLabel *m_printerIcon = nullptr;
    QLabel *m_printerText = nullptr;
};
