#pragma once

#include "cloud/cloud_voids_api.h"
#include "models/user.h"
#include "models/void_reason.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiSyncService;
class AuthProvider;
class ConnectivityWatcher;
class OutletInfo;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;
class VoidLogStore;

// How a void is authorised: an owner or manager at the till types their PIN,
// or the till asks the owner through the cloud.
enum class VoidAuthMode { Otoritas, Approval };

// Who authorised a void on the spot, and the reason text that goes with it.
struct VoidAuthorisation
{
    User approver;
    QString reason;
};

// The void authorisation dialog every void of the till goes through (a
// whole order, a cart line, a held order). The caller says what is voided
// and what happens once it is authorised; the dialog checks the employee's
// PIN, takes the reason and sends remote requests. It is shown without
// waiting and deletes itself when it closes.
class VoidAuthDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kMaxHeight = 600;

    // The four entered digits, or none when the pad was closed.
    using PinPrompt = std::function<std::optional<QString>(
        QWidget *context, const QString &title, const QString &subtitle, const QString &errorLine)>;
    // Runs after an on-the-spot authorisation; true when the void was done.
    // Keep the work in a coroutine that takes its values by copy: the dialog
    // may be gone before it ends.
    using CompletionStep = std::function<QCoro::Task<bool>(VoidAuthorisation authorisation)>;
    // Runs after the cloud accepted a request and the dialog closed, before
    // the cloud's message is shown.
    using ApprovalStep = std::function<QCoro::Task<void>()>;

    struct Collaborators
    {
        // All required but the PIN prompt (the shared PIN pad when empty).
        AuthProvider *auth = nullptr;
        OutletInfo *outlet = nullptr;
        ConnectivityWatcher *connectivity = nullptr;
        ApiSyncService *cloud = nullptr;
        VoidLogStore *voidLog = nullptr;
        PinPrompt askPin;
    };

    struct Params
    {
        // The header's bold title, as shown ("Otorisasi Hapus Semua Item",
        // "Void Item", "Void Order").
        QString headerTitle;
        // The amber box.
        QString detail;
        // Who is offered as authoriser; owners and managers when empty.
        std::function<bool(const User &)> mayAuthorise;
        // The chips, in order; the whole-order list when empty.
        QList<VoidReason> reasons;
        // The lines a remote request concerns, and the request's sync id.
        QList<CloudVoidsApi::Item> requestItems;
        QString orderId;
        bool approvalIsFullOrder = false;
        // The outlet's approval setting decides the mode switch: read at
        // every redraw when true, once at opening otherwise.
        bool readApprovalSettingLive = false;
        // Runs the completion step while the dialog stays open (its confirm
        // button disabled) and closes afterwards; otherwise the dialog closes
        // first and the step runs on its own.
        bool completeBeforeClosing = false;
        // When set, a green "<title> disetujui oleh <name>" after an
        // on-the-spot authorisation.
        std::optional<QString> approvedNoticeTitle;
        CompletionStep completion;
        ApprovalStep onApprovalAccepted;
    };

    VoidAuthDialog(QWidget *context, Collaborators collaborators, Params params);
    ~VoidAuthDialog() override;

    // Shows the dialog over `context`'s window and returns at once.
    static QPointer<VoidAuthDialog> present(QWidget *context, Collaborators collaborators, Params params);
    // Shows the dialog and completes when it has closed: true when the
    // completion step ran and reported the void done.
    static QCoro::Task<bool> ask(QWidget *context, Collaborators collaborators, Params params);

    // --- state ---------------------------------------------------------------
    const QList<User> &authorisedEmployees() const { return m_employees; }
    const std::optional<QString> &selectedEmployeeId() const { return m_selectedEmployeeId; }
    bool pinVerified() const { return m_pinVerified; }
    const std::optional<QString> &selectedReason() const { return m_selectedReason; }
    QString note() const;
    void setNote(const QString &note);
    const std::optional<QString> &authError() const { return m_authError; }
    bool approvalAvailable() const;
    VoidAuthMode mode() const { return m_mode; }
    bool submitting() const { return m_submitting; }
    bool completing() const { return m_completing; }
    bool voided() const { return m_voided; }
    // The note when it is not empty, else the chosen reason's id.
    QString reasonText() const;

    // --- actions -------------------------------------------------------------
    void setMode(VoidAuthMode mode);
    void chooseReason(const QString &reasonId);
    // Selects the employee and asks for their PIN until it matches or the
    // pad is closed.
    void selectAuthEmployee(const User &employee);
    // "Konfirmasi Void".
    void confirmVoid();
    // "Ajukan Approval Void".
    void submitApproval();
    // Closes the dialog; it deletes itself afterwards.
    void done(int result) override;

Q_SIGNALS:
    // Once, when the dialog has closed (or went away with its window).
    void concluded(bool voided);

private:
    void build();
    void redraw();
    void conclude();
    void showNotice(const QString &message, int kind) const;
    static QCoro::Task<void> runCompletionBeforeClosing(
        QPointer<VoidAuthDialog> self, CompletionStep step, VoidAuthorisation authorisation);
    static QCoro::Task<void> runCompletionDetached(CompletionStep step, VoidAuthorisation authorisation);
    static QCoro::Task<void> runApproval(QPointer<VoidAuthDialog> self, QPointer<QWidget> context,
        ApiSyncService *cloud, bool isFullOrder, QList<CloudVoidsApi::Item> items, QString reason, QString requestedBy,
        QString orderId, ApprovalStep onAccepted);

    QPointer<QWidget> m_context;
    Collaborators m_with;
    Params m_params;
    QList<User> m_employees;
    bool m_approvalAtOpening = false;
    VoidAuthMode m_mode = VoidAuthMode::Otoritas;
    std::optional<QString> m_selectedEmployeeId;
    bool m_pinVerified = false;
    std::optional<QString> m_selectedReason;
    std::optional<QString> m_authError;
    bool m_submitting = false;
    bool m_completing = false;
    bool m_voided = false;
    bool m_concluded = false;
    std::shared_ptr<bool> m_answerSink;
    std::shared_ptr<QTimer> m_wakeUp;

    QWidget *m_modeSwitch = nullptr;
    QPushButton *m_otoritasTab = nullptr;
    QPushButton *m_approvalTab = nullptr;
    QFrame *m_approvalInfo = nullptr;
    QWidget *m_employeeColumn = nullptr;
    QList<QPushButton *> m_tiles;
    QLabel *m_errorLine = nullptr;
    QLabel *m_reasonCaption = nullptr;
    QList<QPushButton *> m_chips;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    QWidget *m_spinner = nullptr;
};
