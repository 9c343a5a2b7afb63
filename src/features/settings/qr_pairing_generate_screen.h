#pragma once

#include "utils/json_util.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class ApiSyncService;
class AuthProvider;
class QLabel;
class QPushButton;
class QStackedWidget;
struct User;

// The settings page on which the owner, an administrator or a manager asks
// the cloud for a one-time login token and shows it as a QR code, so a new
// device can sign in by scanning it instead of typing the password. The code
// disappears when the token's life, counted down here, runs out.
class QrPairingGenerateScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultLifeSeconds = 600;
    static constexpr int kWarningSeconds = 20;
    static constexpr int kCodeSize = 220;
    static constexpr int kQuietMargin = 10;

    using CreatePairing = std::function<QCoro::Task<std::optional<OrderedJson>>()>;

    struct Collaborators
    {
        // The pairing request of `cloud` when empty.
        ApiSyncService *cloud = nullptr;
        CreatePairing createPairing;
        // One step of the countdown; a second on a till.
        std::chrono::milliseconds tickInterval { 1000 };
    };

    explicit QrPairingGenerateScreen(AuthProvider &auth, QWidget *parent = nullptr);
    QrPairingGenerateScreen(AuthProvider &auth, Collaborators collaborators, QWidget *parent = nullptr);

    // Requests a token and starts its countdown; ignored while one is requested.
    QCoro::Task<void> generate();
    // One step of the countdown, as the timer runs it.
    void tick();

    std::optional<QString> token() const { return m_token; }
    int expiresIn() const { return m_expiresIn; }
    bool isLoading() const { return m_loading; }
    bool countdownRunning() const { return m_timer.isActive(); }

    // Owner, admin or manager, spelled exactly so.
    static bool mayCreate(const std::optional<User> &user);
    // The token's life in whole seconds: expires_in cut toward zero, or 600
    // when it is missing or not a number.
    static int lifeOf(const OrderedJson &answer);

private:
    void buildUi();
    QWidget *buildCard();
    void refresh();

    AuthProvider &m_auth;
    Collaborators m_collaborators;
    std::optional<QString> m_token;
    int m_expiresIn = 0;
    QTimer m_timer;
    bool m_loading = false;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_countdown = nullptr;
    QPushButton *m_button = nullptr;
    QTimer m_spinner;
    int m_spinnerAngle = 0;
};
