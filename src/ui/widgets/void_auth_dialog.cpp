/*
 * Lets a permitted employee authorise a void or refund by PIN, or requests remote approval through
 * the cloud. The constructor filters users into tiles and targets, build() makes the widgets once,
 * and handlers then change state fields and call redraw(), which derives the look from them. The
 * confirm button leads to confirmVoid(), confirmRefund() or submitApproval(), according to the
 * mode and the refund settings. Work that waits runs in coroutines that hold the dialog through a
 * QPointer or not at all, since it may close first. Closing passes through done() to conclude(),
 * which releases a waiting ask().
 */
#include "ui/widgets/void_auth_dialog.h"

#include "cloud/api_sync_service.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/pin_comparison.h"
#include "services/connectivity_watcher.h"
#include "services/void_log_store.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/pin_numpad_dialog.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Shared by the tiles and by the minimum height of the scroll area, which is computed from it; the
// two must stay in step.
constexpr int kVoidEmployeeTileHeight = 44;
const QColor kVoidRed = QivTheme::error();
const QColor kVoidPurple = QivTheme::primary();
const QColor kVoidGreen = QivTheme::emerald();
const QColor kVoidAmber = QivTheme::amber();
const QColor kVoidGrey = QivTheme::textSecondary();

// HexArgb keeps the alpha in the style sheet string, where a plain name() would drop it.
QString voidTint(const QColor &color, qreal alpha)
{
    QColor tinted = color;
    tinted.setAlphaF(alpha);
    return tinted.name(QColor::HexArgb);
}

} // namespace

// Fills in defaults first, then sorts the users, then builds: the widgets are made from the
// finished lists, and redraw() needs the widgets.
VoidAuthDialog::VoidAuthDialog(QWidget *context, Collaborators collaborators, Params params)
    : QivModalBarrier(context), m_context(context), m_with(std::move(collaborators)), m_params(std::move(params))
{
    setObjectName(QStringLiteral("voidAuthDialog"));
    setBarrierDismissible(m_params.dismissible);
    setMaxCardWidth(kMaxWidth);
    // A caller may supply its own way of asking for a PIN; otherwise the numpad dialog is used.
    // Later code calls askPin without testing it.
    if (!m_with.askPin) {
        m_with.askPin = [](QWidget *parent, const QString &title, const QString &subtitle, const QString &error) {
            return showPinNumpadDialog(parent, title, subtitle, error);
        };
    }
    // Has to be set before the loop below, which calls it for each user.
    if (!m_params.mayAuthorise)
        m_params.mayAuthorise = [](const User &user) { return user.isOwnerOrManager(); };
    if (m_params.reasons.isEmpty())
        m_params.reasons = VoidReason::wholeOrderReasons();
    // Without a provider both lists stay empty, so there are no tiles to pick and no target row.
    if (m_with.auth) {
        for (const User &user : m_with.auth->users()) {
            if (m_params.mayAuthorise(user))
                m_employees.append(user);
            // The two lists are independent: an owner can appear both as an authoriser and as a
            // receiver of requests.
            if (m_params.offerApprovalTargets && (user.role == UserRoles::Owner || user.role == UserRoles::Admin))
                m_targets.append(user);
        }
    }
    // Remembers the setting as it was at opening. approvalAvailable() answers with this value
    // unless the caller asked for live reading.
    m_approvalAtOpening = m_with.outlet && m_with.outlet->voidApprovalEnabled;
    build();
    redraw();
}

VoidAuthDialog::~VoidAuthDialog()
{
    // A dialog that went away with its window still answers whoever waits.
    conclude();
}

// Returns while the dialog is still open. The dialog deletes itself after closing, so the caller
// gets a QPointer that then turns null.
QPointer<VoidAuthDialog> VoidAuthDialog::present(QWidget *context, Collaborators collaborators, Params params)
{
    auto *dialog = new VoidAuthDialog(context, std::move(collaborators), std::move(params));
    dialog->open();
    return dialog;
}

// Opens the dialog and suspends until conclude() wakes it. The result is true only when a
// completion step that ran before closing reported success; cancelling, or closing ahead of the
// step, gives false.
QCoro::Task<bool> VoidAuthDialog::ask(QWidget *context, Collaborators collaborators, Params params)
{
    // The answer and its wake-up outlive the dialog, which deletes itself
    // once closed; the timer only fires when conclude() restarts it at 0.
    const auto answer = std::make_shared<bool>(false);
    const auto wakeUp = std::make_shared<QTimer>();
    wakeUp->setSingleShot(true);
    // The timer must be active for the co_await below to wait on it; the long delay keeps it so
    // until conclude() restarts it.
    wakeUp->start(std::chrono::hours(24));
    const QPointer<VoidAuthDialog> dialog = present(context, std::move(collaborators), std::move(params));
    if (!dialog)
        co_return false;
    // Both are shared with this coroutine, so conclude() can write the answer and start the timer
    // even from the destructor.
    dialog->m_answerSink = answer;
    dialog->m_wakeUp = wakeUp;
    co_await *wakeUp;
    co_return *answer;
}

// --- layout ----------------------------------------------------------------------

void VoidAuthDialog::build()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("voidAuthCard"));
    card->setStyleSheet(QStringLiteral("QFrame#voidAuthCard { background: white; border-radius: 16px; }"));
    // Extra content from the caller gets a higher limit, so that it does not use up the room of
    // the lists below it.
    card->setMaximumHeight(m_params.content ? kMaxHeightWithContent : kMaxHeight);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *shield = new QLabel(QStringLiteral("🛡"), card);
    shield->setAlignment(Qt::AlignCenter);
    shield->setFixedSize(40, 40);
    shield->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-size: 20px;")
                              .arg(voidTint(kVoidRed, 0.12), kVoidRed.name()));
    header->addWidget(shield);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(m_params.headerTitle, card);
    title->setObjectName(QStringLiteral("voidAuthTitle"));
    title->setWordWrap(true);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    titles->addWidget(title);
    auto *subtitle
        = new QLabel(m_params.headerSubtitle.isEmpty() ? QStringLiteral("Diperlukan persetujuan karyawan berotorisasi")
                                                       : m_params.headerSubtitle,
            card);
    subtitle->setObjectName(QStringLiteral("voidAuthSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kVoidGrey.name()));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("voidAuthClose"));
    close->setAutoRaise(true);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, kVoidGrey, 20));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(QStringLiteral("Tutup"));
    // The cross and the cancel button take the same path as any other closing, so a waiting ask()
    // is answered here too.
    connect(close, &QToolButton::clicked, this, [this] { done(Rejected); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *detailBox = new QFrame(card);
    detailBox->setObjectName(QStringLiteral("voidAuthDetailBox"));
    detailBox->setStyleSheet(QStringLiteral("QFrame#voidAuthDetailBox { background: %1; border: 1px solid %2;"
                                            " border-radius: 10px; }")
                                 .arg(voidTint(kVoidAmber, 0.10), voidTint(kVoidAmber, 0.45)));
    auto *detailRow = new QHBoxLayout(detailBox);
    detailRow->setContentsMargins(12, 10, 12, 10);
    auto *detailIcon = new QLabel(detailBox);
    detailIcon->setPixmap(QivIcons::pixmap(QivIcons::Shape::InfoCircleFilled, kVoidAmber, 18));
    detailRow->addWidget(detailIcon, 0, Qt::AlignTop);
    auto *detail = new QLabel(m_params.detail, detailBox);
    detail->setObjectName(QStringLiteral("voidAuthDetail"));
    detail->setWordWrap(true);
    detail->setStyleSheet(
        QivTheme::css(QStringLiteral("color: @amberText; font-weight: 600; background: transparent; border: none;")));
    detailRow->addWidget(detail, 1);
    column->addWidget(detailBox);
    if (m_params.content) {
        // The card becomes the owner of the caller's widget, which from then on is destroyed along
        // with the dialog.
        m_params.content->setParent(card);
        column->addWidget(m_params.content);
    }

    // Two buttons that act as one switch: their outer corners are rounded in redraw(), and with no
    // spacing they touch in the middle.
    m_modeSwitch = new QWidget(card);
    m_modeSwitch->setObjectName(QStringLiteral("voidModeSwitch"));
    auto *switchRow = new QHBoxLayout(m_modeSwitch);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    m_otoritasTab = new QPushButton(QStringLiteral("Void Otoritas"), m_modeSwitch);
    m_otoritasTab->setObjectName(QStringLiteral("voidModeOtoritas"));
    m_approvalTab = new QPushButton(QStringLiteral("Void Approval"), m_modeSwitch);
    m_approvalTab->setObjectName(QStringLiteral("voidModeApproval"));
    for (QPushButton *tab : { m_otoritasTab, m_approvalTab }) {
        tab->setMinimumHeight(40);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setIconSize(QSize(18, 18));
        switchRow->addWidget(tab, 1);
    }
    connect(m_otoritasTab, &QPushButton::clicked, this, [this] { setMode(VoidAuthMode::Otoritas); });
    connect(m_approvalTab, &QPushButton::clicked, this, [this] { setMode(VoidAuthMode::Approval); });
    column->addWidget(m_modeSwitch);

    // Only the tiles, reasons and note scroll. Header, switch and buttons stay outside, so confirm
    // and cancel remain reachable on a low window.
    auto *scroll = new QScrollArea(card);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("voidAuthScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent, as setWidget() further down hands it to the scroll area.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("voidAuthBody"));
    body->setStyleSheet(QStringLiteral("QWidget#voidAuthBody { background: white; }"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(10);

    m_approvalInfo = new QFrame(body);
    m_approvalInfo->setObjectName(QStringLiteral("voidApprovalInfo"));
    m_approvalInfo->setStyleSheet(QStringLiteral("QFrame#voidApprovalInfo { background: %1; border-radius: 10px; }")
                                      .arg(voidTint(kVoidPurple, 0.08)));
    auto *infoRow = new QHBoxLayout(m_approvalInfo);
    infoRow->setContentsMargins(12, 10, 12, 10);
    auto *infoIcon = new QLabel(m_approvalInfo);
    infoIcon->setPixmap(QivIcons::pixmap(QivIcons::Shape::InfoCircleFilled, kVoidPurple, 18));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    auto *infoText = new QLabel(QStringLiteral("Tidak perlu PIN. Permintaan dikirim ke Owner untuk disetujui dari "
                                               "jarak jauh — butuh koneksi internet."),
        m_approvalInfo);
    infoText->setWordWrap(true);
    infoText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kVoidPurple.name()));
    infoRow->addWidget(infoText, 1);
    bodyColumn->addWidget(m_approvalInfo);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    // Holds the tiles and the error line together, so approval mode can hide both with one call
    // and leave the width to the reasons.
    m_employeeColumn = new QWidget(body);
    auto *employees = new QVBoxLayout(m_employeeColumn);
    employees->setContentsMargins(0, 0, 0, 0);
    employees->setSpacing(8);
    auto *employeeCaption = new QLabel(QStringLiteral("Karyawan Otorisasi"), m_employeeColumn);
    employeeCaption->setObjectName(QStringLiteral("voidEmployeeCaption"));
    employeeCaption->setFont(QivTheme::textFont(13, QFont::DemiBold));
    employees->addWidget(employeeCaption);
    for (const User &user : std::as_const(m_employees)) {
        // Employee names are data, so they pass through LiteralText before they become button
        // text.
        auto *tile = new QPushButton(LiteralText::forButton(user.name), m_employeeColumn);
        tile->setObjectName(QStringLiteral("voidEmployeeTile"));
        // redraw() finds the selected tile by this property, not by its position.
        tile->setProperty("userId", user.id);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(kVoidEmployeeTileHeight);
        tile->setIconSize(QSize(18, 18));
        // The handler outlives the loop, so it captures a copy of the id and looks the employee up
        // again when pressed.
        const QString id = user.id;
        connect(tile, &QPushButton::clicked, this, [this, id] {
            // A refund press merely marks the tile. In the other case the PIN is asked for at
            // once, and the void can be confirmed only after it matched.
            if (m_params.refund) {
                // The PIN comes when the refund is confirmed.
                m_selectedEmployeeId = id;
                redraw();
                return;
            }
            for (const User &employee : std::as_const(m_employees)) {
                if (employee.id == id) {
                    selectAuthEmployee(employee);
                    return;
                }
            }
        });
        employees->addWidget(tile);
        m_tiles.append(tile);
    }
    m_errorLine = new QLabel(m_employeeColumn);
    m_errorLine->setObjectName(QStringLiteral("voidAuthError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(kVoidRed.name()));
    employees->addWidget(m_errorLine);
    employees->addStretch(1);
    columns->addWidget(m_employeeColumn, 1);

    auto *reasonColumn = new QWidget(body);
    auto *reasons = new QVBoxLayout(reasonColumn);
    reasons->setContentsMargins(0, 0, 0, 0);
    reasons->setSpacing(8);
    m_reasonCaption = new QLabel(reasonColumn);
    m_reasonCaption->setObjectName(QStringLiteral("voidReasonCaption"));
    m_reasonCaption->setFont(QivTheme::textFont(13, QFont::DemiBold));
    reasons->addWidget(m_reasonCaption);
    // Chips wrap to the column's width: a narrow column puts one a row
    // instead of pushing them and the note past the card's right edge.
    auto *chipGrid = new FlowLayout(nullptr, 8, 8);
    chipGrid->setStretchRows(true);
    for (int i = 0; i < m_params.reasons.size(); ++i) {
        const VoidReason &reason = m_params.reasons.at(i);
        auto *chip = new QPushButton(LiteralText::forButton(reason.chipText()), reasonColumn);
        chip->setObjectName(QStringLiteral("voidReasonChip"));
        // Plays the same part as the tile's userId: redraw() compares it with the chosen reason.
        chip->setProperty("reasonId", reason.id);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(36);
        const QString id = reason.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { chooseReason(id); });
        chipGrid->addWidget(chip);
        m_chips.append(chip);
    }
    reasons->addLayout(chipGrid);
    m_note = new QPlainTextEdit(reasonColumn);
    m_note->setObjectName(QStringLiteral("voidNote"));
    m_note->setPlaceholderText(QStringLiteral("Keterangan tambahan..."));
    // Tab moves on to the next control instead of entering a tab character in the note.
    m_note->setTabChangesFocus(true);
    // Room for about three lines: a line spacing of 20 gives 3 * 20 + 18 = 78 pixels.
    m_note->setMaximumHeight(m_note->fontMetrics().lineSpacing() * 3 + 18);
    m_note->setStyleSheet(
        QivTheme::css(QStringLiteral("QPlainTextEdit { background: @surfaceMuted; border: 1px solid @border;"
                                     " border-radius: 10px; padding: 4px; }")));
    reasons->addWidget(m_note);
    m_targetRow = new QWidget(reasonColumn);
    m_targetRow->setObjectName(QStringLiteral("voidTargetRow"));
    auto *targetColumn = new QVBoxLayout(m_targetRow);
    targetColumn->setContentsMargins(0, 4, 0, 0);
    targetColumn->setSpacing(6);
    auto *targetCaption = new QLabel(QStringLiteral("Kirim ke"), m_targetRow);
    targetCaption->setFont(QivTheme::textFont(13, QFont::DemiBold));
    targetColumn->addWidget(targetCaption);
    m_target = new QivComboBox(m_targetRow);
    m_target->setObjectName(QStringLiteral("voidTarget"));
    // This entry has no data and must stay first, because chosenTarget() reads index 0 as no
    // particular receiver.
    m_target->addItem(QStringLiteral("Semua Owner/Admin"));
    for (const User &user : std::as_const(m_targets))
        m_target->addItem(user.name + QStringLiteral(" (") + user.roleLabel() + QLatin1Char(')'), user.id);
    targetColumn->addWidget(m_target);
    reasons->addWidget(m_targetRow);
    reasons->addStretch(1);
    columns->addWidget(reasonColumn, 1);
    bodyColumn->addLayout(columns, 1);
    scroll->setWidget(body);
    // Reserves the height of the caption and the first few tiles. Each tile counts 44 + 8 = 52
    // pixels, so two tiles add 104 to the caption and its gap. With no employees nothing is
    // reserved.
    if (const qsizetype inSight = std::min<qsizetype>(m_tiles.size(), kEmployeesInSight); inSight > 0) {
        scroll->setMinimumHeight(employeeCaption->sizeHint().height() + employees->spacing()
            + int(inSight) * (kVoidEmployeeTileHeight + employees->spacing()));
    }
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("Batal"), card);
    m_cancel->setObjectName(QStringLiteral("voidCancel"));
    m_cancel->setMinimumHeight(46);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton#voidCancel { background: white; color: @textStrong;"
                                     " border: 1px solid @borderStrong; border-radius: 10px; font-weight: 600; }")));
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    buttons->addWidget(m_cancel, 1);
    m_confirm = new QPushButton(card);
    m_confirm->setObjectName(QStringLiteral("voidConfirm"));
    m_confirm->setMinimumHeight(46);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setIconSize(QSize(18, 18));
    // The button draws its own text and icon, and this layout only positions the spinner on top,
    // at the left edge.
    auto *confirmRow = new QHBoxLayout(m_confirm);
    confirmRow->setContentsMargins(16, 0, 0, 0);
    m_spinner = new BusySpinner(18, Qt::white, m_confirm);
    m_spinner->setObjectName(QStringLiteral("voidConfirmSpinner"));
    m_spinner->hide();
    confirmRow->addWidget(m_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    confirmRow->addStretch(1);
    // The mode is read at the press, so one button serves both modes without being reconnected.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_mode == VoidAuthMode::Approval)
            submitApproval();
        else
            confirmVoid();
    });
    buttons->addWidget(m_confirm, 2);
    column->addLayout(buttons);

    setCard(card);
}

// Derives visibility, texts, colours and enabled states from the fields and may be called at any
// time after build(). Handlers change fields first and then call it.
void VoidAuthDialog::redraw()
{
    // If approval is switched off while its mode is selected, the dialog falls back here;
    // otherwise it would stay in a mode whose switch is hidden.
    const bool available = approvalAvailable();
    if (!available)
        m_mode = VoidAuthMode::Otoritas;
    const bool approval = m_mode == VoidAuthMode::Approval;
    m_modeSwitch->setVisible(available);
    // The fourth placeholder occurs twice and takes left or right, which rounds the outer corners
    // of each half.
    const QString tabStyle = QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                            " border-top-%4-radius: 10px; border-bottom-%4-radius: 10px;"
                                            " font-weight: 700; padding: 0 12px; }");
    const QColor spot = otoritasColor();
    m_otoritasTab->setStyleSheet(tabStyle.arg(approval ? QivTheme::hex(QivTheme::subtleFill()) : spot.name(),
        approval ? kVoidGrey.name() : QStringLiteral("white"),
        approval ? QivTheme::hex(QivTheme::border()) : spot.name(), QStringLiteral("left")));
    m_otoritasTab->setIcon(QivIcons::icon(QivIcons::Shape::DialPad, approval ? kVoidGrey : Qt::white, 18));
    m_approvalTab->setStyleSheet(tabStyle.arg(approval ? kVoidPurple.name() : QivTheme::hex(QivTheme::subtleFill()),
        approval ? QStringLiteral("white") : kVoidGrey.name(),
        approval ? kVoidPurple.name() : QivTheme::hex(QivTheme::border()), QStringLiteral("right")));
    m_approvalTab->setIcon(QivIcons::icon(QivIcons::Shape::Upload, approval ? Qt::white : kVoidGrey, 18));

    m_approvalInfo->setVisible(approval);
    m_employeeColumn->setVisible(!approval);
    m_reasonCaption->setText(approval ? QStringLiteral("Alasan Pengajuan") : m_params.reasonCaption);
    // With no receivers known the row is left out, and the request goes out without a target.
    m_targetRow->setVisible(approval && !m_targets.isEmpty());

    for (QPushButton *tile : std::as_const(m_tiles)) {
        // A tile has three looks: plain, selected in purple, and selected with a verified PIN in
        // green. Verification belongs to the selected tile alone, as there is a single flag for
        // it.
        const bool selected = m_selectedEmployeeId && *m_selectedEmployeeId == tile->property("userId").toString();
        const bool verified = selected && m_pinVerified;
        const QColor accent = verified ? kVoidGreen : (selected ? kVoidPurple : QivTheme::border());
        tile->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: 10px;"
                           " text-align: left; padding: 0 12px; font-weight: 600; }")
                .arg(selected ? voidTint(accent, 0.10) : QivTheme::hex(QivTheme::surfaceMuted()),
                    verified ? QivTheme::hex(QivTheme::emeraldDeep()) : QivTheme::hex(QivTheme::ink()),
                    selected ? QStringLiteral("2") : QStringLiteral("1"), accent.name()));
        tile->setIcon(verified ? QivIcons::icon(QivIcons::Shape::CheckCircleFilled, kVoidGreen, 18)
                               : QivIcons::icon(QivIcons::Shape::DialPad, selected ? kVoidPurple : kVoidGrey, 18));
    }
    m_errorLine->setText(m_authError.value_or(QString()));
    // Hidden when there is no error, so it takes up no space below the tiles.
    m_errorLine->setVisible(m_authError.has_value());

    const QColor chosen = approval ? kVoidPurple : spot;
    // False only when a refund supplies canConfirm() and it answers no; voids and refunds without
    // that function may proceed.
    const bool mayConfirm = !m_params.refund || !m_params.refund->canConfirm || m_params.refund->canConfirm();
    for (QPushButton *chip : std::as_const(m_chips)) {
        // Chips compare ids, so two reasons with the same label still highlight separately.
        const bool selected = m_selectedReason && *m_selectedReason == chip->property("reasonId").toString();
        chip->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 18px;"
                           " padding: 0 12px; font-weight: 600; }")
                .arg(selected ? chosen.name() : QivTheme::hex(QivTheme::surfaceMuted()),
                    selected ? QStringLiteral("white") : QivTheme::hex(QivTheme::textStrong()),
                    selected ? chosen.name() : QivTheme::hex(QivTheme::border())));
    }

    // During a request the text and icon give way to the spinner, and the disabled button keeps a
    // second request from being sent.
    if (approval) {
        m_confirm->setText(m_submitting ? QString() : QStringLiteral("Ajukan Approval Void"));
        m_confirm->setIcon(m_submitting ? QIcon() : QivIcons::icon(QivIcons::Shape::Upload, Qt::white, 18));
        m_confirm->setEnabled(!m_submitting && mayConfirm);
        m_spinner->setVisible(m_submitting);
    } else {
        m_confirm->setText(m_params.confirmText);
        m_confirm->setIcon(QivIcons::icon(QivIcons::Shape::CheckMark, Qt::white, 18));
        // Enabled whatever is chosen, so a press explains what is missing; only
        // the void steps running behind it (or a refund without lines) hold it.
        m_confirm->setEnabled(!m_completing && !m_askingPin && mayConfirm);
        m_spinner->setVisible(m_completing);
    }
    // The colour follows the mode, and the disabled rule uses a paler tint of the same colour.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton#voidConfirm { background: %1; color: white; border: none;"
                                            " border-radius: 10px; font-weight: 700; }"
                                            " QPushButton#voidConfirm:disabled { background: %2; }")
                                 .arg(chosen.name(), voidTint(chosen, 0.55)));
}

// --- state ----------------------------------------------------------------------------

QString VoidAuthDialog::note() const
{
    return m_note->toPlainText();
}

void VoidAuthDialog::setNote(const QString &note)
{
    m_note->setPlainText(note);
}

// Decides whether the approval tab exists for the user. Live reading follows a setting that
// changes while the dialog is open; the remembered value keeps the choice stable. A missing outlet
// means no.
bool VoidAuthDialog::approvalAvailable() const
{
    if (m_params.readApprovalSettingLive)
        return m_with.outlet && m_with.outlet->voidApprovalEnabled;
    return m_approvalAtOpening;
}

QString VoidAuthDialog::reasonText() const
{
    // A refund trims the note first, so one made of spaces counts as empty.
    if (m_params.refund)
        return VoidReason::reasonText(note().trimmed(), m_selectedReason.value_or(QString()));
    return VoidReason::reasonText(note(), m_selectedReason.value_or(QString()));
}

QColor VoidAuthDialog::otoritasColor() const
{
    return m_params.otoritasColor.value_or(kVoidRed);
}

std::optional<qint64> VoidAuthDialog::chosenTarget() const
{
    // Covers both the entry for everyone, index 0, and a combo box without a selection, index -1.
    if (!m_target || m_target->currentIndex() <= 0)
        return std::nullopt;
    bool whole = false;
    const qint64 id = m_target->currentData().toString().toLongLong(&whole);
    // An id such as "17" becomes 17. One that is not a whole number gives none, the same result as
    // choosing everyone.
    return whole ? std::optional<qint64>(id) : std::nullopt;
}

// --- actions ----------------------------------------------------------------------------

void VoidAuthDialog::setMode(VoidAuthMode mode)
{
    // Needs no check of its own: redraw() puts the mode back if approval is not available.
    m_mode = mode;
    redraw();
}

void VoidAuthDialog::chooseReason(const QString &reasonId)
{
    m_selectedReason = reasonId;
    // Choosing a reason replaces the note with its label, including text already typed. The id
    // "lainnya" leaves the note alone, so the user's own words survive.
    if (reasonId != QLatin1String("lainnya")) {
        for (const VoidReason &reason : std::as_const(m_params.reasons)) {
            if (reason.id == reasonId)
                setNote(reason.label);
        }
    }
    redraw();
}

// Selects an employee and asks for the PIN until it matches, the user cancels or the dialog
// disappears. Leaving by cancel clears the selection, so a tile stays selected only with a
// verified PIN.
void VoidAuthDialog::selectAuthEmployee(const User &employee)
{
    // No fallback PIN here: an employee without one of their own cannot
    // authorise a void.
    const QString stored = employee.pin.value_or(QString()).trimmed();
    // A missing PIN and one made of spaces are treated alike. Any earlier selection is dropped as
    // well, so the failed choice cannot leave another employee in force.
    if (stored.isEmpty()) {
        m_selectedEmployeeId.reset();
        m_pinVerified = false;
        redraw();
        showNotice(QStringLiteral("Karyawan ini belum punya PIN. Hubungi administrator."), int(QivDialogType::error));
        return;
    }
    m_selectedEmployeeId = employee.id;
    // Reset before the prompt, so the verification of a previously chosen employee cannot pass to
    // this one.
    m_pinVerified = false;
    m_authError.reset();
    redraw();
    // askPin() returns only after the user has answered, and the dialog may be destroyed in the
    // meantime. Members are off limits until the pointer has been tested.
    const QPointer<VoidAuthDialog> self(this);
    QString errorLine;
    for (;;) {
        const std::optional<QString> entered
            = m_with.askPin(this, QStringLiteral("PIN Otorisasi"), employee.name, errorLine);
        if (!self)
            return;
        if (!entered) {
            m_selectedEmployeeId.reset();
            redraw();
            return;
        }
        // Both sides are trimmed, so stray spaces around either PIN do not decide the match.
        if (PinComparison::matches(entered->trimmed(), stored)) {
            m_pinVerified = true;
            redraw();
            return;
        }
        // Handed to the next prompt, which shows why it opened again.
        errorLine = QStringLiteral("PIN tidak valid, coba lagi");
    }
}

void VoidAuthDialog::revealAuthError()
{
    // The line was hidden until now: the column, the body and the scroll
    // area lay themselves out again one after the other, so the scroll goes
    // to where the line is, not where it was.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_scroll->ensureWidgetVisible(m_errorLine, 0, 16);
}

// Checks employee, PIN and reason in that order and reports the first one missing. Then the
// approver is fixed, the log written, and the completion step run before or after closing as the
// parameters say.
void VoidAuthDialog::confirmVoid()
{
    // Stops a second press from running the void again, both while the steps are under way and
    // after the dialog has given its answer.
    if (m_completing || m_concluded)
        return;
    // A refund has its own checks and asks for its PIN later, so the tests for a verified PIN
    // below would not fit it.
    if (m_params.refund) {
        confirmRefund();
        return;
    }
    if (!m_selectedEmployeeId) {
        // Employee and PIN errors go into the line under the tiles, which may be scrolled out of
        // view; hence the reveal after redraw() has made it visible.
        m_authError = QStringLiteral("Pilih karyawan otorisasi");
        redraw();
        revealAuthError();
        return;
    }
    if (!m_pinVerified) {
        m_authError = QStringLiteral("PIN belum diverifikasi");
        redraw();
        revealAuthError();
        return;
    }
    if (!m_selectedReason) {
        showNotice(QStringLiteral("Pilih alasan void"), int(QivDialogType::info));
        return;
    }
    // A copy, since the approver is still needed for the notice after done() has closed the
    // dialog.
    std::optional<User> approver;
    for (const User &employee : std::as_const(m_employees)) {
        if (employee.id == *m_selectedEmployeeId)
            approver = employee;
    }
    if (!approver)
        return;
    const VoidAuthorisation authorisation { *approver, reasonText() };
    // Written before the completion step starts, so the entry does not depend on how that step
    // ends.
    if (m_with.voidLog)
        m_with.voidLog->append(VoidLog { QString::number(Clock::currentMSecsSinceEpoch()) });
    QIV_INFO("VoidAuth") << "Void authorised by " + approver->name + " for " + m_params.orderId;

    if (m_params.completeBeforeClosing) {
        // Disables the button and shows the spinner; runCompletionBeforeClosing() clears the flag
        // and closes the dialog when the step has finished.
        m_completing = true;
        redraw();
        runCompletionBeforeClosing(this, m_params.completion, authorisation);
        return;
    }
    // What is needed after closing is copied to locals first, because slots that run during done()
    // may take the dialog away.
    const QPointer<QWidget> context = m_context;
    const CompletionStep step = m_params.completion;
    const std::optional<QString> noticeTitle = m_params.approvedNoticeTitle;
    done(Accepted);
    // Started after closing, so the outcome no longer reaches the dialog: m_voided stays false on
    // this path.
    if (step)
        runCompletionDetached(step, authorisation);
    // The notice belongs to the screen behind the dialog, and is skipped if that screen is gone.
    if (noticeTitle && context) {
        QivSnackBar::show(
            context, *noticeTitle + QStringLiteral(" disetujui oleh ") + approver->name, QivDialogType::success);
    }
}

// Validates the refund and then starts the PIN prompt. Nothing was verified when the tile was
// pressed, so the PIN check sits between this press and the completion.
void VoidAuthDialog::confirmRefund()
{
    const RefundStyle &refund = *m_params.refund;
    // Refuses a second prompt while one is open, and asks canConfirm() again because its answer
    // may differ from the one redraw() used.
    if (m_askingPin || (refund.canConfirm && !refund.canConfirm()))
        return;
    if (!m_selectedEmployeeId) {
        showWarning(refund.noEmployee);
        return;
    }
    // Tests the resulting text and not the chip, so a typed note can serve as the reason.
    if (reasonText().isEmpty()) {
        showWarning(refund.noReason);
        return;
    }
    for (const User &employee : std::as_const(m_employees)) {
        if (employee.id == *m_selectedEmployeeId) {
            runRefundPin(this, employee);
            return;
        }
    }
}

// Takes the dialog as a QPointer and the employee by value, because both the prompt and the check
// can outlast the dialog. Ends when a PIN is accepted, the user cancels or the dialog is gone.
QCoro::Task<void> VoidAuthDialog::runRefundPin(QPointer<VoidAuthDialog> self, User employee)
{
    self->m_askingPin = true;
    self->redraw();
    // Copied out of the dialog, so the function stays alive while its task is awaited even if the
    // dialog is destroyed.
    const PinCheck check = self->m_params.refund->pinCheck;
    QString errorLine;
    for (;;) {
        const std::optional<QString> entered
            = self->m_with.askPin(self, QStringLiteral("PIN Otorisasi"), employee.name, errorLine);
        if (!self)
            co_return;
        if (!entered) {
            // Cancelling enables the confirm button again and keeps the employee selected, so the
            // next press goes straight to the PIN.
            self->m_askingPin = false;
            self->redraw();
            co_return;
        }
        // Starts as false on each round, so no PIN is accepted when there is no check function.
        bool matches = false;
        if (check)
            matches = co_await check(employee, *entered);
        // The awaited check is a second point at which the dialog can vanish, so the pointer is
        // tested again.
        if (!self)
            co_return;
        if (matches)
            break;
        errorLine = self->m_params.wrongPinLine;
    }
    self->m_askingPin = false;
    // The reason is read now, while the note field still exists, and travels on in the
    // authorisation.
    const VoidAuthorisation authorisation { employee, self->reasonText() };
    QIV_INFO("VoidAuth") << "Refund authorised by " + employee.name + " for " + self->m_params.orderId;
    // Copied before done(), for the step has to run after the dialog has closed.
    const CompletionStep step = self->m_params.completion;
    self->done(Accepted);
    if (step)
        runCompletionDetached(step, authorisation);
}

// Sends the request without a PIN. The conditions are tested first and return without changing
// state; after that the button is held and runApproval() takes over with copies of all it needs.
void VoidAuthDialog::submitApproval()
{
    // One request at a time, and none after the dialog has answered.
    if (m_submitting || m_concluded)
        return;
    // Refunds bring their own messages and accept a typed note as the reason, whereas a void needs
    // one of the chips.
    if (m_params.refund) {
        const RefundStyle &refund = *m_params.refund;
        if (refund.canConfirm && !refund.canConfirm())
            return;
        if (reasonText().isEmpty()) {
            showWarning(refund.noRequestReason);
            return;
        }
        // Without a watcher the connection is not judged here, and a failure shows up when the
        // request is sent.
        if (m_with.connectivity && !m_with.connectivity->isOnline()) {
            showWarning(refund.offline);
            return;
        }
    } else if (!m_selectedReason) {
        showNotice(QStringLiteral("Pilih alasan pengajuan"), int(QivDialogType::info));
        return;
    }
    if (!m_params.refund && m_with.connectivity && !m_with.connectivity->isOnline()) {
        showNotice(QStringLiteral("Perlu koneksi internet untuk mengajukan approval void. Gunakan Void Otoritas jika "
                                  "mendesak."),
            int(QivDialogType::error));
        return;
    }
    // Returns before the busy flag is set, so the button does not stay disabled with no request
    // under way.
    if (!m_with.cloud)
        return;
    m_submitting = true;
    redraw();
    // Stands in for the name when no user is signed in.
    QString requestedBy = QStringLiteral("Kasir");
    if (m_with.auth && m_with.auth->currentUser())
        requestedBy = m_with.auth->currentUser()->name;
    bool isFull = m_params.approvalIsFullOrder;
    QList<CloudVoidsApi::Item> items = m_params.requestItems;
    // The refund callbacks replace the fixed parameters and are asked at the press, so they can
    // reflect a selection changed since the dialog opened.
    if (m_params.refund) {
        if (m_params.refund->requestIsFull)
            isFull = m_params.refund->requestIsFull();
        if (m_params.refund->requestItems)
            items = m_params.refund->requestItems();
    }
    runApproval(this, m_context, m_with.cloud, isFull, items, reasonText(), requestedBy, m_params.orderId,
        m_params.onApprovalAccepted, m_params.requestType, chosenTarget(), m_params.refund);
}

// The answer goes out before the base class closes the dialog. deleteLater() is used because
// callers of done() are still running inside the object, and some of them touch it afterwards.
void VoidAuthDialog::done(int result)
{
    conclude();
    QivModalBarrier::done(result);
    deleteLater();
}

// Delivers the answer once, whichever comes first: done() or the destructor. The flag makes the
// destructor's later call do nothing.
void VoidAuthDialog::conclude()
{
    if (m_concluded)
        return;
    m_concluded = true;
    // Written before the timer is started, as the resumed ask() reads the value straight away.
    if (m_answerSink)
        *m_answerSink = m_voided;
    // Zero delay wakes ask() from the event loop and not from inside this call, so it resumes
    // after the closing code has returned.
    if (m_wakeUp)
        m_wakeUp->start(0);
    Q_EMIT concluded(m_voided);
}

void VoidAuthDialog::showWarning(const QString &message) const
{
    // Prefers the screen behind the dialog, where the message stays visible after the dialog
    // closes; the dialog itself is the fallback.
    QWidget *host = m_context ? m_context.data() : const_cast<VoidAuthDialog *>(this);
    QivSnackBar::show(host, message, QivDialogType::error, 4000);
}

void VoidAuthDialog::showNotice(const QString &message, int kind) const
{
    QWidget *host = m_context ? m_context.data() : const_cast<VoidAuthDialog *>(this);
    // The kind arrives as a plain int and is cast back here, so callers must pass a QivDialogType
    // value.
    QivSnackBar::show(host, message, QivDialogType(kind));
}

// --- work that waits -----------------------------------------------------------------

QCoro::Task<void> VoidAuthDialog::runCompletionBeforeClosing(
    QPointer<VoidAuthDialog> self, CompletionStep step, VoidAuthorisation authorisation)
{
    // Stays false if there is no step or it throws, so both cases close the dialog as rejected.
    bool voided = false;
    try {
        if (step)
            voided = co_await step(authorisation);
    } catch (const std::exception &error) {
        QIV_WARN("VoidAuth") << QStringLiteral("Void steps failed: ") + QString::fromUtf8(error.what());
    }
    // The step may take long enough for the dialog to be destroyed, in which case its destructor
    // has already answered.
    if (!self)
        co_return;
    self->m_completing = false;
    // Set before done(), which passes the value on through conclude(); in the other order the
    // waiting caller would get false.
    self->m_voided = voided;
    self->done(voided ? Accepted : Rejected);
}

// Runs the step with no link to the dialog. The step and the authorisation are taken by value, so
// they live as long as the coroutine, and exceptions are logged here because no caller awaits the
// task.
QCoro::Task<void> VoidAuthDialog::runCompletionDetached(CompletionStep step, VoidAuthorisation authorisation)
{
    try {
        co_await step(authorisation);
    } catch (const std::exception &error) {
        QIV_WARN("VoidAuth") << QStringLiteral("Void steps failed: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> VoidAuthDialog::runApproval(QPointer<VoidAuthDialog> self, QPointer<QWidget> context,
    ApiSyncService *cloud, bool isFullOrder, QList<CloudVoidsApi::Item> items, QString reason, QString requestedBy,
    QString orderId, ApprovalStep onAccepted, QString requestType, std::optional<qint64> target,
    std::optional<RefundStyle> refund)
{
    // Parameters are held by value, as the dialog they came from can be gone when the answer
    // arrives.
    ApiSyncService::VoidApprovalResult result;
    try {
        result
            = co_await cloud->submitVoidApproval(isFullOrder, items, reason, requestType, requestedBy, orderId, target);
    } catch (const std::exception &error) {
        QIV_WARN("VoidAuth") << QStringLiteral("Void request failed: ") + QString::fromUtf8(error.what());
        // Turns the exception into an ordinary refusal, so a lost connection and a rejected
        // request share the handling below.
        result = { false, QStringLiteral("Gagal terhubung ke server. Pastikan koneksi internet aktif.") };
    }
    // The button is released on failure too, so the user can send the request again from the same
    // dialog.
    if (self) {
        self->m_submitting = false;
        self->redraw();
    }
    if (!result.success) {
        // With both the screen and the dialog gone there is nowhere to show the message, and it is
        // left out.
        QWidget *host = context ? context.data() : self.data();
        if (host)
            QivSnackBar::show(
                host, (refund ? refund->refusedPrefix : QString()) + result.message, QivDialogType::error);
        co_return;
    }
    // If the user closed the dialog during the request, it has already given its answer and is not
    // closed twice. The accepted request still runs the steps below.
    if (self && !self->m_concluded)
        self->done(Accepted);
    if (onAccepted) {
        // Caught separately: the request has been accepted by now, and a failing follow-up must
        // not suppress the success message.
        try {
            co_await onAccepted();
        } catch (const std::exception &error) {
            QIV_WARN("VoidAuth") << QStringLiteral("After the void request: ") + QString::fromUtf8(error.what());
        }
    }
    // The dialog is closed by this point, so the message can appear only on the screen behind it.
    if (context) {
        QivSnackBar::show(
            context, (refund ? refund->acceptedPrefix : QString()) + result.message, QivDialogType::success);
    }
}
