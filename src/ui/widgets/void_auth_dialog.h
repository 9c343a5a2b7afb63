#pragma once

#include "cloud/cloud_voids_api.h"
#include "models/user.h"
#include "models/void_reason.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QColor>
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
class QComboBox;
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
    // With content above the choices (the refund's quantities), as tall as
    // a 768-pixel screen allows, so the authorisers keep their room.
    static constexpr int kMaxHeightWithContent = 720;
    // Authorisers always in sight without scrolling (fewer when there are fewer).
    static constexpr int kEmployeesInSight = 3;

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
    // Whether the PIN is the employee's (their own, else the fallback PIN).
    using PinCheck = std::function<QCoro::Task<bool>(User employee, QString pin)>;

    // How a refund differs from a void: the same employees, chips, PIN pad
    // and cloud request, with its own texts and checks. When `pinCheck` is
    // set the employee is only chosen from the tiles; the PIN is asked when
    // the confirm button is pressed, and an employee without a PIN of their
    // own confirms with the fallback PIN (the void refuses them). Warnings
    // are red and stay 4 s.
    struct RefundStyle
    {
        PinCheck pinCheck;
        QString noEmployee;
        QString noReason;
        QString noRequestReason;
        QString offline;
        // The outcome of a request, in front of the cloud's message.
        QString acceptedPrefix;
        QString refusedPrefix;
        // Whether the request can go now (at least one line chosen); also
        // enables the confirm button.
        std::function<bool()> canConfirm;
        // The request's lines and its full flag, read when it is sent.
        std::function<QList<CloudVoidsApi::Item>()> requestItems;
        std::function<bool()> requestIsFull;
    };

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
        // The small grey line under it; the void's own when empty.
        QString headerSubtitle;
        // The amber box.
        QString detail;
        // Shown under the amber box (the refund's quantities); the dialog
        // takes it.
        QWidget *content = nullptr;
        // The texts that name what is authorised.
        QString reasonCaption = QStringLiteral("Alasan Void");
        QString confirmText = QStringLiteral("Konfirmasi Void");
        QString wrongPinLine = QStringLiteral("PIN tidak valid, coba lagi");
        QString requestType = QStringLiteral("void");
        // The on-the-spot button's colour (the void's red when unset).
        std::optional<QColor> otoritasColor;
        // A tap outside closes the dialog.
        bool dismissible = false;
        // The request can name one owner or admin ("Kirim ke").
        bool offerApprovalTargets = false;
        std::optional<RefundStyle> refund;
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
    // The note when it is not empty, else the chosen reason's id (a refund
    // trims the note first).
    QString reasonText() const;
    // The owners and admins a request can be sent to.
    const QList<User> &approvalTargets() const { return m_targets; }
    // Redraws after the content changed what may be confirmed.
    void refresh() { redraw(); }

    // --- actions -------------------------------------------------------------
    void setMode(VoidAuthMode mode);
    void chooseReason(const QString &reasonId);
    // Selects the employee and asks for their PIN until it matches or the
    // pad is closed.
    void selectAuthEmployee(const User &employee);
    // "Konfirmasi Void" (or the refund's "Proses Refund").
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
    // Scrolls the body so the line under the employees, which says what is
    // missing, is in view: below a long list it would otherwise say it unseen.
    void revealAuthError();
    void conclude();
    void showNotice(const QString &message, int kind) const;
    void showWarning(const QString &message) const;
    void confirmRefund();
    static QCoro::Task<void> runRefundPin(QPointer<VoidAuthDialog> self, User employee);
    std::optional<qint64> chosenTarget() const;
    QColor otoritasColor() const;
    static QCoro::Task<void> runCompletionBeforeClosing(
        QPointer<VoidAuthDialog> self, CompletionStep step, VoidAuthorisation authorisation);
    static QCoro::Task<void> runCompletionDetached(CompletionStep step, VoidAuthorisation authorisation);
    static QCoro::Task<void> runApproval(QPointer<VoidAuthDialog> self, QPointer<QWidget> context,
        ApiSyncService *cloud, bool isFullOrder, QList<CloudVoidsApi::Item> items, QString reason, QString requestedBy,
        QString orderId, ApprovalStep onAccepted, QString requestType, std::optional<qint64> target,
        std::optional<RefundStyle> refund);

    QPointer<QWidget> m_context;
    Collaborators m_with;
    Params m_params;
    QList<User> m_employees;
    QList<User> m_targets;
    bool m_askingPin = false;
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
    QScrollArea *m_scroll = nullptr;
    QLabel *m_reasonCaption = nullptr;
    QList<QPushButton *> m_chips;
    QPlainTextEdit *m_note = nullptr;
    QWidget *m_targetRow = nullptr;
    QComboBox *m_target = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    QWidget *m_spinner = nullptr;
};
