/*
 * Takes a shift through its closing: a cash count where the outlet asks for one, a PIN check, the
 * choice of printouts and the close itself. The progress is held in member flags; a step changes
 * them and calls refresh(), which discards the content and builds it again from those flags.
 * Loading, PIN check and close are coroutines that can outlast the screen, so each tests a
 * QPointer after its wait before touching a member. The close goes ahead only with loaded figures
 * and a verified PIN, and finished() tells the owner that the screen is done.
 */
#include "features/cash_register/close_shift_screen.h"

#include "features/cash_register/close_shift_figures_panel.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/shifts/closing_screen_rules.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/pin_numpad_input.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/sync_progress_overlay.h"
#include "ui/widgets/text_controller.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The first width applies beside the figures, the second when the confirmation stands alone in the
// middle.
constexpr int kConfirmWidth = 340;
constexpr int kConfirmAloneWidth = 380;
constexpr int kOverlayMargin = 16;

QLabel *closeShiftLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    label->setWordWrap(true);
    return label;
}

// The inner widget follows the width of the view, so long labels wrap and no horizontal bar is
// needed. setWidget() makes the scroll area the owner of inner.
QScrollArea *closeShiftScroll(QWidget *inner, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    return scroll;
}

// Only the thickness is fixed; the surrounding layout stretches the line in the other direction.
QWidget *closeShiftDivider(QWidget *parent, bool vertical)
{
    auto *line = new QWidget(parent);
    line->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

} // namespace

CloseShiftScreen::CloseShiftScreen(bool dialogForm, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_dialogForm(dialogForm), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("CloseShiftScreen"));
    // A QWidget subclass does not paint its style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QivTheme::css(m_dialogForm ? QStringLiteral("#CloseShiftScreen { background: white; "
                                                              "border-radius: 16px; }")
                                             : QStringLiteral("#CloseShiftScreen { background: white; }")));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    // Owned by the screen and not by the content, so digits already typed survive the rebuild in
    // refresh().
    m_pin = new TextController(this);
    // Both services are used without further checks later on. If one is missing, only a title is
    // shown and m_ready stays false, which makes refresh() and verifyPin() return at once.
    if (!m_with.auth || !m_with.closing) {
        QIV_CRITICAL("CloseShift") << "Started without its services";
        m_outer->addWidget(new QLabel(QStringLiteral("Tutup Kasir"), this));
        return;
    }
    m_ready = true;
    if (!m_with.ask) {
        m_with.ask = [](QWidget *context, const QString &title, const QString &message, QivDialogType type,
                         const QString &confirmLabel, const std::optional<QString> &cancelLabel) {
            return QivDialog::show(context, title, message, type, confirmLabel, cancelLabel);
        };
    }

    // Without outlet information the screen behaves as if no count were asked for. This has to be
    // settled before the first refresh(), which shows only a busy bar until m_countReady is set.
    const bool blindCount = m_with.outlet && m_with.outlet->enableClosingCashCount;
    if (!blindCount) {
        m_countReady = true;
    } else if (const std::optional<double> &pending = m_with.auth->pendingCloseShiftCash()) {
        // A count given earlier, also before a restart, stands.
        m_countedCash = *pending;
        m_countReady = true;
    } else {
        // The keypad dialog blocks until it is answered, so it is left to the event loop and opens
        // after the constructor has finished.
        QTimer::singleShot(0, this, &CloseShiftScreen::promptCashCount);
    }

    // The closing card and the sync overlay belong to the page form only; code that uses them
    // tests the pointers first.
    if (!m_dialogForm) {
        m_closingCard = new QWidget(this);
        m_closingCard->setObjectName(QStringLiteral("closeShiftClosingCard"));
        m_closingCard->setAttribute(Qt::WA_StyledBackground);
        m_closingCard->setStyleSheet(
            QivTheme::css(QStringLiteral("#closeShiftClosingCard { background: white; border: 1px solid @border;"
                                         " border-radius: 12px; }")));
        auto *row = new QHBoxLayout(m_closingCard);
        row->setContentsMargins(14, 10, 14, 10);
        auto *spinner = new QProgressBar(m_closingCard);
        // An empty range makes the bar a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(36, 6);
        row->addWidget(spinner);
        row->addWidget(new QLabel(QStringLiteral("Menutup kasir..."), m_closingCard));
        m_closingCard->hide();
        if (m_with.syncProgress)
            m_syncOverlay = new SyncProgressIndicatorOverlay(this, *m_with.syncProgress);
    }
    refresh();
    load();
}

CloseShiftScreen::~CloseShiftScreen() = default;

bool CloseShiftScreen::wide() const
{
    return width() >= ClosingScreenRules::kSideBySideWidth;
}

// Also false during a load and after a failed one. Without a blind count the loaded figures are
// visible before the PIN is entered.
bool CloseShiftScreen::figuresShown() const
{
    const bool blindCount = m_with.outlet && m_with.outlet->enableClosingCashCount;
    // With a blind count the estimate is seen only after counting and the PIN.
    return m_loaded && (!blindCount || m_pinVerified);
}

// Runs at the start and again from the retry button. The old figures and m_loaded are cleared
// before the wait, so nothing stale can be shown or submitted meanwhile. A failure leaves m_loaded
// false and sets m_loadError, which brings up the message and the retry button.
QCoro::Task<> CloseShiftScreen::load()
{
    m_isLoading = true;
    m_loaded = false;
    m_loadError.clear();
    m_figures = {};
    refresh();
    // The screen can be deleted during the wait, and the coroutine still resumes; after that no
    // member may be touched.
    const QPointer<CloseShiftScreen> self(this);
    ShiftClosing *closing = m_with.closing;
    Result<ClosingFigures> figures = co_await closing->loadFigures();
    if (!self)
        co_return;
    if (figures) {
        m_figures = std::move(figures).value();
        m_loaded = true;
    } else {
        m_loadError = QStringLiteral("Gagal memuat data shift: ") + figures.errorMessage();
    }
    m_isLoading = false;
    refresh();
}

// Asks for the counted cash and then for a confirmation, and starts over until both are given.
// Each new round is queued through the event loop and not called directly, so dialogs and stack
// frames do not pile up.
void CloseShiftScreen::promptCashCount()
{
    // A queued call that arrives after the count has been settled ends here.
    if (m_countReady)
        return;
    const QPointer<CloseShiftScreen> self(this);
    NumericKeypadOptions options;
    // Back from the confirmation, the pad holds the figure to correct.
    options.initialValue = m_countTyped;
    options.maxLength = 12;
    options.subtitle = QStringLiteral("Hitung uang tunai di laci SEKARANG sebelum lanjut, lalu input totalnya. "
                                      "Estimasi sistem baru ditampilkan setelah ini.");
    options.barrierDismissible = false;
    options.pad = KeypadRules::Pad::Amount;
    const std::optional<QString> typed
        = showNumericKeypadDialog(this, QStringLiteral("Hitung Fisik Kas Tunai"), options);
    if (!self)
        return;
    if (!typed) {
        // There is no way past the count but an amount.
        QTimer::singleShot(0, this, &CloseShiftScreen::promptCashCount);
        return;
    }
    // Kept before the confirmation is asked, so that going back opens the pad with this entry.
    m_countTyped = *typed;
    const double amount = ClosingScreenRules::countedAmount(*typed);
    // A copy: the screen may be gone when the answer comes.
    const auto ask = m_with.ask;
    const std::optional<bool> confirmed = ask(this, ClosingScreenRules::kCountConfirmTitle,
        ClosingScreenRules::countConfirmation(amount), QivDialogType::confirm, ClosingScreenRules::kCountConfirmYes,
        QString(ClosingScreenRules::kCountConfirmBack));
    if (!self)
        return;
    // Only a clear yes goes on; a dialog that ends without an answer counts as going back to the
    // pad.
    if (!confirmed.value_or(false)) {
        QTimer::singleShot(0, this, &CloseShiftScreen::promptCashCount);
        return;
    }
    // Stored before it counts: from here on the shell keeps this close on screen until it is done.
    m_with.auth->setPendingCloseShiftCash(amount);
    // Other code ran in the call above, so the screen is checked again before its members are
    // written.
    if (!self)
        return;
    // From here the amount goes into the figures panel, where it brings up the difference, and
    // into the close itself.
    m_countedCash = amount;
    m_countReady = true;
    refresh();
}

// Started by the pad and by the button next to it. A match rebuilds the screen without the pad and
// opens the way to the close; a miss only changes the error text, so the pad stays in place.
QCoro::Task<> CloseShiftScreen::verifyPin()
{
    if (m_pinVerified || !m_ready)
        co_return;
    AuthProvider &auth = *m_with.auth;
    const QString entered = m_pin->text();
    // shiftUser() picks whose PIN counts from the user list, the shift's user id and the current
    // user; if it finds nobody, an empty User is passed on.
    const User whom
        = ClosingScreenRules::shiftUser(auth.users(), auth.shiftUserId(), auth.currentUser()).value_or(User {});
    const QPointer<CloseShiftScreen> self(this);
    const bool matches = co_await auth.pinMatches(whom, entered);
    // Pad and button can each start a check. If one has already succeeded, a late miss from the
    // other must not bring back an error.
    if (!self || m_pinVerified)
        co_return;
    if (matches) {
        m_pinVerified = true;
        m_pinError.clear();
        refresh();
        co_return;
    }
    // Stored as well as shown: the present pad gets the text directly, and a pad built by a later
    // refresh() starts with it. There may be no pad at this moment, as refresh() clears the
    // pointer.
    m_pinError = QStringLiteral("PIN salah, coba lagi");
    if (m_pad)
        m_pad->setErrorText(m_pinError);
}

// m_isClosing is raised before the wait, so a second click returns at the guard. After a failure
// it is lowered and the error shown, while the PIN stays verified, so the user can submit again
// straight away.
QCoro::Task<> CloseShiftScreen::doCloseShift()
{
    if (!m_pinVerified || m_isClosing || !m_loaded)
        co_return;
    m_isClosing = true;
    m_closeError.clear();
    refresh();
    const QPointer<CloseShiftScreen> self(this);
    ShiftClosing *closing = m_with.closing;
    // Hands over the figures loaded for this screen, without reading them again; the counted cash
    // is empty when no count was asked for.
    const Result<void> closed = co_await closing->close(m_figures, m_print, m_countedCash);
    if (!self)
        co_return;
    // m_isClosing stays set on success, so the buttons remain disabled until the owner reacts to
    // finished().
    if (closed) {
        Q_EMIT finished();
        co_return;
    }
    m_isClosing = false;
    m_closeError = QStringLiteral("Gagal menutup kasir: ") + closed.errorMessage();
    refresh();
}

// Builds the whole content anew from the member flags. Whatever must outlast a rebuild, such as
// the typed PIN, the print choices and the error texts, therefore has to live in a member and not
// in a child widget.
void CloseShiftScreen::refresh()
{
    if (!m_ready)
        return;
    // Called from the handlers of the content's own buttons: the old content
    // leaves the screen now and is deleted after them.
    if (m_content) {
        m_content->hide();
        // Losing its parent also takes the old content out of m_outer, so it never shares the
        // layout with the new one.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // The pad belonged to the old content. Clearing the pointer keeps verifyPin() from writing to
    // a deleted widget; buildConfirmPanel() sets it again if a PIN is still needed.
    m_pad = nullptr;
    // Remembered so that resizeEvent() can tell whether the arrangement still fits the width.
    m_builtWide = wide();
    auto *content = new QWidget(this);
    m_content = content;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // An outstanding count hides everything else too, even when the figures have already arrived.
    if (m_isLoading || !m_countReady) {
        auto *busy = new QProgressBar(content);
        busy->setObjectName(QStringLiteral("closeShiftLoading"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(120);
        layout->addWidget(busy, 0, Qt::AlignCenter);
    } else if (m_builtWide) {
        QWidget *figures = figuresShown() ? buildFiguresPanel(content) : nullptr;
        QWidget *confirm = buildConfirmPanel(content);
        if (figures) {
            // The divider and the side column have fixed widths, so the figures get all the width
            // that is left.
            layout->addWidget(closeShiftScroll(figures, content), 6);
            layout->addWidget(closeShiftDivider(content, true));
            QScrollArea *side = closeShiftScroll(confirm, content);
            side->setFixedWidth(kConfirmWidth);
            layout->addWidget(side);
        } else {
            QScrollArea *alone = closeShiftScroll(confirm, content);
            alone->setFixedWidth(kConfirmAloneWidth);
            layout->addStretch(1);
            layout->addWidget(alone);
            layout->addStretch(1);
        }
    } else {
        auto *column = new QWidget(content);
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        // In the narrow form the confirmation comes first and the figures follow below it, both in
        // one scroll area.
        stack->addWidget(buildConfirmPanel(column));
        if (figuresShown()) {
            stack->addWidget(closeShiftDivider(column, false));
            stack->addWidget(buildFiguresPanel(column));
        }
        layout->addWidget(closeShiftScroll(column, content));
    }
    m_outer->addWidget(content);
    content->show();
    // While a close is running, the closing card is shown and the sync overlay is told to hide.
    if (m_closingCard)
        m_closingCard->setVisible(m_isClosing);
    if (m_syncOverlay)
        m_syncOverlay->setOverlayHidden(m_isClosing);
    // The new content was created after the closing card and lies above it, so the card has to be
    // raised again.
    placeOverlays();
    updateGeometry();
    // The dialog sizes its card when the card asks for a new layout.
    if (m_dialogForm)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

// The closing time is the moment of building, so it moves on with each rebuild. When no start time
// is known, opening and closing show the same time.
QWidget *CloseShiftScreen::buildFiguresPanel(QWidget *parent)
{
    CloseShiftFiguresPanel::Values values;
    values.figures = m_figures;
    values.openingCash = m_with.auth->initialCash();
    values.counted = m_countedCash;
    values.closing = Clock::now();
    values.opened = m_with.auth->shiftStartTime().value_or(values.closing);
    return new CloseShiftFiguresPanel(values, parent);
}

// Builds the panel for the present state: pad or verified note, print choices, errors, submit
// button and, where allowed, the cancel button. Its handlers change members and leave the
// redrawing to refresh().
QWidget *CloseShiftScreen::buildConfirmPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("closeShiftConfirm"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(closeShiftLabel(QStringLiteral("Konfirmasi Tutup"), QivTheme::titleStyle(18), panel));
    column->addWidget(
        closeShiftLabel(QStringLiteral("Verifikasi PIN untuk melanjutkan"), QivTheme::secondaryTextStyle(), panel));
    column->addSpacing(6);
    column->addWidget(closeShiftLabel(QStringLiteral("Konfirmasi PIN"), QivTheme::titleStyle(14), panel));
    column->addWidget(
        closeShiftLabel(QStringLiteral("Masukkan PIN untuk menutup shift"), QivTheme::captionStyle(12), panel));

    if (!m_pinVerified) {
        m_pad = new PinNumpadInput(
            m_pin, 4, m_pinError, [this](const QString &) { verifyPin(); }, panel);
        m_pad->setObjectName(QStringLiteral("closeShiftPin"));
        column->addWidget(m_pad);
        auto *verify = new QPushButton(QStringLiteral("Verifikasi PIN"), panel);
        verify->setObjectName(QStringLiteral("closeShiftVerifyPin"));
        verify->setCursor(Qt::PointingHandCursor);
        verify->setMinimumHeight(40);
        verify->setStyleSheet(QivTheme::css(
            QStringLiteral("QPushButton { background: @primaryTint; color: @primary; border: 1px solid @primaryBorder; "
                           "border-radius: 10px; font-weight: 600; }")));
        connect(verify, &QPushButton::clicked, this, [this] { verifyPin(); });
        column->addWidget(verify);
    } else {
        auto *verified = closeShiftLabel(QStringLiteral("PIN Terverifikasi"),
            QivTheme::css(QStringLiteral("background: @successFill; color: @successDeep; border: 1px solid "
                                         "@success; border-radius: 10px; padding: 10px; font-weight: 600;")),
            panel);
        verified->setObjectName(QStringLiteral("closeShiftPinVerified"));
        verified->setAlignment(Qt::AlignCenter);
        column->addWidget(verified);
    }

    // Each entry ties an object name and a caption to a member of PrintOptions, so a further
    // option needs only one more line here.
    const struct
    {
        const char *name;
        const char *text;
        bool ShiftClosing::PrintOptions::*field;
    } options[] = {
        { "printReport", "Cetak laporan transaksi", &ShiftClosing::PrintOptions::report },
        { "printProducts", "Cetak produk terjual", &ShiftClosing::PrintOptions::products },
        { "printExtras", "Cetak laporan ekstra produk", &ShiftClosing::PrintOptions::extras },
        { "printCashOutDetails", "Cetak rincian kas keluar", &ShiftClosing::PrintOptions::cashOutDetails },
    };
    for (const auto &option : options) {
        auto *box = new QCheckBox(QString::fromUtf8(option.text), panel);
        box->setObjectName(QString::fromLatin1(option.name));
        box->setChecked(m_print.*(option.field));
        box->setEnabled(!m_isClosing);
        // The member pointer is captured by value because the table is local to this function.
        // Each toggle is written to m_print at once, which keeps the tick through a rebuild and
        // passes it to the close.
        connect(box, &QCheckBox::toggled, this, [this, field = option.field](bool on) { m_print.*field = on; });
        column->addWidget(box);
    }

    if (!m_loadError.isEmpty()) {
        auto *failed = closeShiftLabel(m_loadError, QivTheme::errorTextStyle(), panel);
        failed->setObjectName(QStringLiteral("closeShiftLoadError"));
        column->addWidget(failed);
        auto *retry = new QPushButton(QStringLiteral("Coba lagi"), panel);
        retry->setObjectName(QStringLiteral("closeShiftRetry"));
        // load() calls refresh() before its wait and so removes this very button; the delayed
        // deletion there lets the click handler finish first.
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(retry);
    }
    if (!m_closeError.isEmpty()) {
        auto *failed = closeShiftLabel(m_closeError, QivTheme::errorTextStyle(), panel);
        failed->setObjectName(QStringLiteral("closeShiftError"));
        column->addWidget(failed);
    }

    // Qt reads a single "&" in a button text as a shortcut mark, so it is doubled to show one.
    auto *submit = new QPushButton(
        m_isClosing ? QStringLiteral("Mengirim data...") : QStringLiteral("Tutup Kasir && Logout"), panel);
    submit->setObjectName(QStringLiteral("closeShiftSubmit"));
    submit->setMinimumHeight(44);
    // The same three conditions guard doCloseShift(); a change to one place belongs in the other
    // as well.
    submit->setEnabled(m_pinVerified && !m_isClosing && m_loaded);
    submit->setStyleSheet(QivTheme::css(m_pinVerified
            ? QStringLiteral("QPushButton { background: @danger; color: white; border: none; "
                             "border-radius: 10px; font-weight: 600; }"
                             "QPushButton:disabled { background: @dangerBorder; }")
            : QStringLiteral("QPushButton { background: @borderStrong; color: white; border: none; "
                             "border-radius: 10px; font-weight: 600; }")));
    connect(submit, &QPushButton::clicked, this, [this] { doCloseShift(); });
    column->addWidget(submit);
    if (m_isClosing) {
        auto *spinner = new QProgressBar(panel);
        spinner->setObjectName(QStringLiteral("closeShiftSending"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedHeight(4);
        column->addWidget(spinner);
    }

    // Offered only when no cash count is asked for. It emits the same finished() as a successful
    // close.
    if (!(m_with.outlet && m_with.outlet->enableClosingCashCount)) {
        auto *cancel = new QPushButton(QStringLiteral("Batal"), panel);
        cancel->setObjectName(QStringLiteral("closeShiftDismiss"));
        QivTheme::setRole(cancel, QivTheme::Role::TextButton);
        cancel->setEnabled(!m_isClosing);
        connect(cancel, &QPushButton::clicked, this, &CloseShiftScreen::finished);
        column->addWidget(cancel);
    }
    column->addStretch(1);
    return panel;
}

// Sets the card size in the dialog form. The panels are measured directly, because they sit in
// scroll areas, whose own hints are bounded. In the narrow form 400 is added to the figures for
// the confirmation above them: with a confirmation of 520 and figures of 700 the height is 700
// side by side and 1100 stacked, before the cap.
QSize CloseShiftScreen::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    if (!m_dialogForm)
        return hint;
    int natural = 200;
    if (m_content) {
        for (const QWidget *panel : m_content->findChildren<QWidget *>(QStringLiteral("closeShiftConfirm")))
            natural = qMax(natural, panel->sizeHint().height());
        for (const QWidget *panel : m_content->findChildren<QWidget *>(QStringLiteral("closeShiftFigures")))
            natural = qMax(natural, panel->sizeHint().height() + (m_builtWide ? 0 : 400));
    }
    // Limits the height to a share of the window; what does not fit is reached by scrolling.
    const int cap = window() ? int(window()->height() * kDialogMaxHeight) : natural;
    hint.setHeight(qMin(natural, cap));
    hint.setWidth(kDialogMaxWidth);
    return hint;
}

// Rebuilds only when the width crosses the side-by-side limit, not at each step of a resize. The
// closing card is placed anew each time, since its position depends on the height.
void CloseShiftScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_ready && m_content && wide() != m_builtWide)
        refresh();
    placeOverlays();
}

void CloseShiftScreen::keyPressEvent(QKeyEvent *event)
{
    // Neither form is left by the back key: a started close ends with a close.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the event stops it from going on to a parent, such as a QDialog, which would
        // close on Escape.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Puts the closing card in the bottom left corner. Its size is settled first because the position
// depends on it: in a screen 600 high, a card of 40 lands at 600 - 40 - 16 = 544.
void CloseShiftScreen::placeOverlays()
{
    if (!m_closingCard)
        return;
    m_closingCard->adjustSize();
    m_closingCard->move(kOverlayMargin, height() - m_closingCard->height() - kOverlayMargin);
    m_closingCard->raise();
}
