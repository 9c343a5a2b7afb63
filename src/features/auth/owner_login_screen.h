#pragma once

#include "cloud/api_sync_service.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AuthProvider;
class Preferences;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QCheckBox;
class QAction;

// Where the owner signs this device in to the cloud: account and password,
// or a one-time login QR code shown by a device that is already signed in.
// After the cloud's answer it settles the outlet, runs the full download
// (bounded in time) and hands over to the employee sign-in.
class OwnerLoginScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kLoginFailed = "Login gagal. Cek kembali email dan password Anda.";
    static constexpr const char *kQrRefused = "QR sudah kadaluarsa atau tidak valid. Minta QR baru.";
    static constexpr const char *kQrInvalid = "QR ini bukan QR login yang valid.";
    static constexpr const char *kFieldsRequired = "Email dan Password wajib diisi";

    using SignIn = std::function<QCoro::Task<std::optional<OrderedJson>>(QString account, QString password)>;
    using Redeem = std::function<QCoro::Task<std::optional<OrderedJson>>(QString token)>;
    using FullDownload = std::function<QCoro::Task<void>(ApiSyncService::ProgressCallback progress)>;
    // Opens the code scanner over the screen: the code's text, or nothing.
    using Scanner = std::function<std::optional<QString>(QWidget *screen)>;

    // Empty functions stand for `cloud` and the camera scanner.
    struct Collaborators
    {
        ApiSyncService *cloud = nullptr;
        SignIn login;
        Redeem redeemPairing;
        FullDownload fullDownload;
        Scanner scanner;
        // The outlet whose data the till holds (empty or nullopt: none). An
        // outlet chosen here that differs goes through the outlet switch,
        // which uploads the old outlet's rows before anything is replaced.
        std::function<std::optional<QString>()> heldOutletId;
        // The employee sign-in opens after this even when the download is still running.
        std::chrono::milliseconds fullDownloadLimit { 60000 };
    };

    // `preferences` holds the outlet this till was set up for last.
    OwnerLoginScreen(AuthProvider &auth, Preferences &preferences, QWidget *parent = nullptr);
    OwnerLoginScreen(
        AuthProvider &auth, Preferences &preferences, Collaborators collaborators, QWidget *parent = nullptr);
    ~OwnerLoginScreen() override;

    // Password sign-in; ignored while a sign-in is running.
    QCoro::Task<void> handleLogin();
    // QR sign-in through the scanner.
    QCoro::Task<void> handleScanQrLogin();

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorText() const { return m_errorText; }
    std::optional<QString> progressText() const { return m_progressText; }
    std::optional<double> progressValue() const { return m_progressValue; }
    bool passwordObscured() const { return m_obscurePassword; }
    bool rememberMe() const { return m_rememberMe; }

    // The outlet objects of a sign-in answer; entries that are not objects
    // are skipped (logged), a missing or null list is empty.
    static QList<OrderedJson> outletsOf(const OrderedJson &answer);
    // An outlet's id or name in its text form (the number 7 is "7").
    static QString textOf(const OrderedJson &outlet, const char *key);

Q_SIGNALS:
    // Replace this screen by a named route ("/login").
    void replaceWithRouteRequested(const QString &route);
    // Replace this screen by the outlet selection with these outlets.
    void replaceWithOutletSelectionRequested(const QList<OrderedJson> &outlets);
    // Replace this screen by the outlet-switch download for this outlet.
    void replaceWithOutletSwitchRequested(const QString &outletId, const QString &outletName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildUi();
    QWidget *buildCard();
    void refresh();
    void setPasswordObscured(bool obscured);
    void beginBusy(const QString &caption);
    void onProgress(const QString &caption, double fraction);
    QCoro::Task<void> afterAuthResponse(std::optional<OrderedJson> answer, QString failureMessage);
    QCoro::Task<void> runFullSyncThenNavigate();
    // Selects the outlet, or hands it to the outlet switch (false) when the
    // till holds another outlet's data.
    bool selectUnlessSwitching(const QString &id, const QString &name);
    ApiSyncService::ProgressCallback progressCallback();

    AuthProvider &m_auth;
    Preferences &m_preferences;
    Collaborators m_collaborators;

    bool m_isLoading = false;
    bool m_obscurePassword = true;
    bool m_rememberMe = false;
    std::optional<QString> m_errorText;
    std::optional<QString> m_progressText;
    std::optional<double> m_progressValue;

    QLineEdit *m_accountField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QAction *m_togglePassword = nullptr;
    QCheckBox *m_rememberBox = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_progressArea = nullptr;
    QLabel *m_progressCaption = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressPercent = nullptr;
    QWidget *m_buttonsArea = nullptr;
};
