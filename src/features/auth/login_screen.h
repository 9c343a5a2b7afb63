#pragma once

#include "models/user.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ApiSyncService;
class AdminLoginForm;
class AuthProvider;
class LongPressTarget;
class OpeningCashStep;
class QComboBox;
class QLabel;
class QStackedWidget;
class ServerSettingsDialog;

// The screen of "/login": an employee picks their name and types a 4-digit
// PIN, then opens the cash shift or goes on to the post-login download. A
// till that knows no employee who may sign in here shows the cloud sign-in
// of the owner or an administrator instead. A long press in the top-right
// corner opens the server address dialog.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    enum class FlowStep { selection, cashInput };

    static constexpr int kPinLength = 4;
    static constexpr int kWideFrom = 800;

    // Where the screen hands over, and the cloud calls around the sign-in;
    // the app root fills them with its navigator and the till's services.
    struct Collaborators
    {
        std::function<void(bool isOutletSwitch)> toPostLogin;
        // The outlet-switch download for this outlet; it stores the choice
        // once the till's data of another outlet has reached the cloud.
        std::function<void(QString outletId, QString outletName)> toOutletSwitch;
        std::function<void(QList<OrderedJson> outlets)> toOutletSelection;
        std::function<QCoro::Task<QString>()> suggestedDeviceName;
        std::function<QCoro::Task<QString>()> deviceId;
        std::function<QCoro::Task<bool>(QString deviceId, QString name)> registerDeviceName;
        // The server dialog and the support page use its address; without it neither opens.
        ApiSyncService *cloud = nullptr;
    };

    LoginScreen(AuthProvider &auth, Collaborators collaborators, QWidget *parent = nullptr);
    ~LoginScreen() override;

    // --- state, for the views and tests -------------------------------------
    FlowStep step() const { return m_step; }
    // The outlet's employees without those of role "staff", in name order.
    QList<User> employees() const;
    const std::optional<User> &selectedUser() const { return m_selectedUser; }
    QString pin() const { return m_pin; }
    std::optional<QString> pinError() const { return m_pinError; }
    bool isProcessing() const { return m_isProcessing; }
    bool isWideLayout() const { return width() >= kWideFrom; }
    bool showsAdminForm() const;
    // After a change of server the owner must sign in there before anyone works.
    bool cloudSignInRequired() const { return m_cloudSignInRequired; }

    OpeningCashStep *cashStep() const { return m_cashStep; }
    AdminLoginForm *adminForm() const { return m_adminForm; }
    ServerSettingsDialog *settingsDialog() const;

    // --- operations ---------------------------------------------------------
    void selectUser(const QString &userId);
    void onPinKey(const QString &key);
    QCoro::Task<> handlePinLogin();
    void handleOpenShift(double amount);
    QCoro::Task<> handleAdminLogin(QString email, QString password);
    QCoro::Task<> showDeviceNameDialog();
    ServerSettingsDialog *showSettingsDialog();
    void backToSelection();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildSelection();
    QWidget *buildWide();
    QWidget *buildNarrow();
    QWidget *buildAdminPage();
    QWidget *buildPinPad(qreal keyAspect);
    void refreshFromAuth();
    void placeSelectionWidgets();
    void schedulePreselection();
    void redrawPin();
    void setStep(FlowStep step);

    AuthProvider &m_auth;
    Collaborators m_collaborators;

    std::optional<User> m_selectedUser;
    QString m_pin;
    std::optional<QString> m_pinError;
    FlowStep m_step = FlowStep::selection;
    bool m_isProcessing = false;
    bool m_preselectionScheduled = false;
    bool m_cloudSignInRequired = false;

    QStackedWidget *m_steps = nullptr;
    QStackedWidget *m_selection = nullptr;
    QWidget *m_widePage = nullptr;
    QWidget *m_narrowPage = nullptr;
    QWidget *m_adminPage = nullptr;
    // The drop-down, dots, message and pad move between the two layouts.
    QWidget *m_pinPanel = nullptr;
    QComboBox *m_dropdown = nullptr;
    QList<QLabel *> m_dots;
    QLabel *m_pinErrorLabel = nullptr;
    QWidget *m_pad = nullptr;
    LongPressTarget *m_settingsTarget = nullptr;
    OpeningCashStep *m_cashStep = nullptr;
    AdminLoginForm *m_adminForm = nullptr;
    QPointer<ServerSettingsDialog> m_settingsDialog;
};
