/*
 * Shows a running session on one unit and carries out the four things a cashier can do with it:
 * open its order, bill its time, extend it or move it. The constructor builds the card once from
 * the Inputs, and each button calls a method that checks its preconditions and then starts a
 * coroutine. The two order flows work on their own copy of the Inputs, so they can finish after
 * the sheet is gone; the extend and move flows first ask through a dialog and stop if the sheet
 * disappears. A failure releases the buttons and shows a notice, while success closes the sheet
 * and then calls back to close or reload the grid.
 */
#include "features/billing/occupied_unit_sheet.h"

#include "billing/billing_session_service.h"
#include "features/billing/billing_formats.h"
#include "features/billing/billing_sheet_parts.h"
#include "features/billing/extend_dialog.h"
#include "features/billing/move_unit_dialog.h"
#include "models/order_constants.h"
#include "models/product.h"
#include "orders/order_provider.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/qiv_dialog_type.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace {

const QColor kOccupiedGreen = QivTheme::unitInUse();

// The unit's order open in the cart, created and tied to the session when it
// is not. Runs to its end even when the sheet closes meanwhile.
QCoro::Task<Result<void>> ensureBillingOrder(
    OrderProvider &orders, BillingSessionService &sessions, BillingSession session, BillingUnit unit)
{
    // Session and unit are passed by value because the coroutine may outlive its caller's copies.
    // The two services are references and must live until it ends.
    const std::optional<Order> &open = orders.currentOrder();
    if (session.orderId && open && open->id == *session.orderId)
        co_return Result<void>::success();
    co_await orders.createOrder(
        QString(OrderTypes::Billing), session.customerId, session.customerName, unit.id, unit.name);
    // The current order is read again after the wait, since createOrder is what puts the new one
    // there; its id is then what links the session to the cart.
    const std::optional<Order> &created = orders.currentOrder();
    if (!created)
        co_return Result<void>::success();
    co_return sessions.linkOrder(session.id, created->id);
}

// The sheet is held through a QPointer, which turns null if the sheet is destroyed during the
// wait. By then the order work is done, so only the notice or the closing is skipped.
QCoro::Task<> runTambahOrder(QPointer<OccupiedUnitSheet> sheet, OccupiedUnitSheet::Inputs in)
{
    const Result<void> ensured = co_await ensureBillingOrder(*in.orders, *in.sessions, in.session, in.unit);
    if (!sheet)
        co_return;
    if (!ensured) {
        QIV_WARN("Billing") << "Order unit gagal disiapkan:" << ensured.errorMessage();
        sheet->finishBusy(QStringLiteral("Order unit gagal disiapkan. Coba lagi."), QivDialogType::error);
        co_return;
    }
    sheet->closeWithGrid();
}

// The order of steps matters: the order must be open before the time line can be added, and the
// line must be found in the cart before the session is ended. Each failure on the way leaves the
// session running and returns early.
QCoro::Task<> runBayar(QPointer<OccupiedUnitSheet> sheet, OccupiedUnitSheet::Inputs in)
{
    const Result<void> ensured = co_await ensureBillingOrder(*in.orders, *in.sessions, in.session, in.unit);
    if (!ensured) {
        QIV_WARN("Billing") << "Order unit gagal disiapkan:" << ensured.errorMessage();
        if (sheet)
            sheet->finishBusy(QStringLiteral("Order unit gagal disiapkan. Coba lagi."), QivDialogType::error);
        co_return;
    }
    // The amount is worked out once and used for both the cart line and the end of the session, so
    // the two cannot differ.
    const double amount = BillingSessionService::amountDue(in.session);
    Product time;
    // The id built here is also the key by which the new line is found in the cart below.
    time.id = OccupiedUnitSheet::timeProductId(in.session.id, Clock::currentMSecsSinceEpoch());
    time.name = QStringLiteral("%1 (%2)").arg(in.session.productName, in.unit.name);
    time.categoryId = QString();
    time.categoryName = QStringLiteral("Billing");
    time.price = amount;
    time.costPrice = 0;
    time.isAvailable = true;
    time.isPriceNegotiable = false;
    in.orders->addItem(time);

    // The engine refuses cart edits while the order waits for a void
    // approval; the session then keeps running so its time stays billable.
    const std::optional<Order> &order = in.orders->currentOrder();
    // No result of addItem is used here, so the cart itself is searched for the new product id.
    // The line's own id is kept because removeItem needs it if ending the session fails.
    std::optional<QString> lineId;
    if (order) {
        for (const OrderItem &item : order->items) {
            if (item.product.id == time.id)
                lineId = item.id;
        }
    }
    if (!lineId) {
        QIV_WARN("Billing") << "Tagihan waktu tidak masuk keranjang, sesi tetap berjalan:" << in.session.id;
        if (sheet)
            sheet->finishBusy(QStringLiteral("Tagihan waktu belum bisa ditambahkan: order sedang menunggu "
                                             "persetujuan void. Sesi tetap berjalan."),
                QivDialogType::warning);
        co_return;
    }
    // Reading order->id needs no further check: lineId is only set when there is an open order.
    const Result<void> ended = in.sessions->endSession(in.session.id, order->id, amount);
    if (!ended) {
        // Without the end written the session still runs, so the line must
        // go again or its time would be charged twice.
        in.orders->removeItem(*lineId);
        QIV_WARN("Billing") << "Sesi gagal diakhiri:" << ended.errorMessage();
        if (sheet)
            sheet->finishBusy(QStringLiteral("Sesi gagal diakhiri. Coba lagi."), QivDialogType::error);
        co_return;
    }
    if (sheet)
        sheet->closeWithGrid();
}

} // namespace

// The Inputs are stored before build() runs, as it reads nearly everything from them. The style
// selectors match the object names that build() gives to the card and the info box.
OccupiedUnitSheet::OccupiedUnitSheet(QWidget *context, Inputs inputs)
    : QivModalBarrier(context), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("occupiedUnitSheet"));
    setStyleSheet(
        QivTheme::css(QStringLiteral("QFrame#occupiedCard { background: white; border-radius: @radiusSheet;"
                                     " }"
                                     "QFrame#infoBox { background: @inputFill; border-radius: @radiusCard; }")));
    build();
}

// Joins session and time into a product id: session "s1" at 1700000000000 gives
// "billing-s1-1700000000000". The time part lets a second attempt at paying for the same session
// get an id of its own.
QString OccupiedUnitSheet::timeProductId(const QString &sessionId, qint64 epochMs)
{
    return QStringLiteral("billing-%1-%2").arg(sessionId).arg(epochMs);
}

// Lays out the card from top to bottom: title, info rows, past extensions, buttons. The values are
// a snapshot taken now, and nothing here redraws them while the sheet stays open.
void OccupiedUnitSheet::build()
{
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    const BillingSession &session = m_in.session;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("occupiedCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(QStringLiteral("%1 — %2").arg(m_in.unit.name, session.productName), card);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setFont(QivTheme::textFont(16, QFont::Bold));
    m_title->setWordWrap(true);
    titles->addWidget(m_title);
    // The name can be missing or present but empty; both cases leave out the caption instead of
    // showing a blank line.
    if (session.customerName && !session.customerName->isEmpty()) {
        auto *customer = new QLabel(*session.customerName, card);
        customer->setObjectName(QStringLiteral("customerName"));
        QivTheme::setRole(customer, QivTheme::Role::Caption);
        titles->addWidget(customer);
    }
    titleRow->addLayout(titles, 1);
    titleRow->addWidget(BillingSheetParts::closeButton(this, card), 0, Qt::AlignTop);
    column->addLayout(titleRow);

    m_infoBox = new QFrame(card);
    m_infoBox->setObjectName(QStringLiteral("infoBox"));
    auto *info = new QGridLayout(m_infoBox);
    info->setContentsMargins(14, 10, 14, 10);
    info->setVerticalSpacing(6);
    column->addWidget(m_infoBox);

    // The caller may supply its own formatters; without them the shared billing formats are used.
    // Both lambdas serve the info rows, and this one the extension lines too.
    const auto formatTime = [this](const QDateTime &when) {
        return m_in.formatTime ? m_in.formatTime(when) : BillingFormats::time(when);
    };
    const auto formatDuration = [this](qint64 secs) {
        return m_in.formatDuration ? m_in.formatDuration(secs) : BillingFormats::duration(secs);
    };
    addInfoRow(QStringLiteral("Mulai"), formatTime(session.startedAt));
    // A package counts down towards an end and has a package price, whereas any other session
    // counts up and shows an estimate of the bill so far. Both amounts come from amountDue, the
    // same function that payment uses.
    if (session.isPaket()) {
        // The end time is optional, so this row is left out when the session cannot give one.
        if (const std::optional<QDateTime> end = session.estimatedEndAt())
            addInfoRow(QStringLiteral("Estimasi Selesai"), formatTime(*end));
        addInfoRow(QStringLiteral("Sisa Waktu"),
            session.isExpired() ? QStringLiteral("HABIS") : formatDuration(session.remainingDuration().count()));
        addInfoRow(QStringLiteral("Harga Paket"), BillingFormats::money(BillingSessionService::amountDue(session)));
    } else {
        addInfoRow(QStringLiteral("Sudah berjalan"),
            formatDuration(duration_cast<seconds>(session.elapsedDuration()).count()));
        addInfoRow(
            QStringLiteral("Estimasi Tagihan"), BillingFormats::money(BillingSessionService::amountDue(session)));
    }

    if (!m_in.extensions.isEmpty()) {
        auto *heading = new QLabel(QStringLiteral("Riwayat Perpanjangan"), card);
        heading->setFont(QivTheme::textFont(12, QFont::DemiBold));
        column->addWidget(heading);
        for (const BillingExtensionRecord &extension : std::as_const(m_in.extensions)) {
            // Seconds are shown as minutes rounded to the nearest whole one: 1800 gives 30, and 90
            // gives 1.5, which is shown as 2.
            const double added = double(extension.extendedDurationSeconds);
            auto *line = new QLabel(QStringLiteral("+ %1 menit pukul %2")
                                        .arg(std::llround(added / 60.0))
                                        .arg(formatTime(extension.extendedAt)),
                card);
            QivTheme::setRole(line, QivTheme::Role::Caption);
            column->addWidget(line);
            m_extensionLines.append(line);
        }
    }

    auto *mainActions = new QHBoxLayout;
    mainActions->setSpacing(10);
    m_addOrder = actionButton(QStringLiteral("Tambah Order"), QivTheme::primary(), true);
    m_addOrder->setObjectName(QStringLiteral("addOrderButton"));
    m_pay = actionButton(QStringLiteral("Bayar"), kOccupiedGreen, true);
    m_pay->setObjectName(QStringLiteral("payButton"));
    mainActions->addWidget(m_addOrder);
    mainActions->addWidget(m_pay);
    column->addLayout(mainActions);
    auto *moreActions = new QHBoxLayout;
    moreActions->setSpacing(10);
    // Only a package can be extended, so other sessions get no such button and m_extend has to be
    // tested before use, as setBusy() does.
    if (session.isPaket()) {
        m_extend = actionButton(QStringLiteral("Perpanjang"), QivTheme::amber(), false);
        m_extend->setObjectName(QStringLiteral("extendButton"));
        moreActions->addWidget(m_extend);
        connect(m_extend, &QPushButton::clicked, this, [this] { perpanjang(); });
    }
    m_move = actionButton(QStringLiteral("Pindah Unit"), QivTheme::textSecondary(), false);
    m_move->setObjectName(QStringLiteral("moveButton"));
    moreActions->addWidget(m_move);
    column->addLayout(moreActions);
    // The click handlers drop the returned task. A QCoro::Task starts at once and runs on without
    // its handle, so nothing needs to keep it.
    connect(m_addOrder, &QPushButton::clicked, this, [this] { tambahOrder(); });
    connect(m_pay, &QPushButton::clicked, this, [this] { bayar(); });
    connect(m_move, &QPushButton::clicked, this, [this] { pindahUnit(); });

    setMaxCardWidth(520);
    setCard(card);
}

// The number of rows so far is the next free grid row: with three rows present, the new one goes
// to row 3, counting from 0. The info box must already have its QGridLayout, because the cast is
// not checked.
void OccupiedUnitSheet::addInfoRow(const QString &label, const QString &value)
{
    auto *grid = static_cast<QGridLayout *>(m_infoBox->layout());
    const int row = int(m_infoRows.size());
    auto *name = new QLabel(label, m_infoBox);
    QivTheme::setRole(name, QivTheme::Role::Caption);
    auto *text = new QLabel(value, m_infoBox);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFont(QivTheme::textFont(13, QFont::DemiBold));
    // The warning colour depends on the text itself, so this word must stay the same as the one
    // build() passes for a used-up package.
    if (value == QLatin1String("HABIS"))
        text->setStyleSheet(QivTheme::css(QStringLiteral("color: @secondary;")));
    grid->addWidget(name, row, 0);
    grid->addWidget(text, row, 1);
    m_infoRows.append(qMakePair(name, text));
}

// The button is created without a parent and gets one when its row's layout is added to the card's
// column. The filled form is for the two main actions, the outlined one for the rest.
QPushButton *OccupiedUnitSheet::actionButton(const QString &label, const QColor &color, bool filled)
{
    auto *button = new QPushButton(label);
    button->setMinimumHeight(filled ? 48 : 44);
    button->setAutoDefault(false);
    const QString style = filled
        ? QivTheme::css(
            QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; font-weight: 600; }"
                           "QPushButton:disabled { background: @borderStrong; }"))
        : QivTheme::css(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                       " border-radius: 12px; font-weight: 600; }"
                                       "QPushButton:disabled { color: @textFaint; border-color: @borderStrong; }"));
    // The theme names are resolved by css() first, and the colour is put in here. One arg() call
    // replaces both places of %1 in the outlined style.
    button->setStyleSheet(style.arg(color.name()));
    return button;
}

QString OccupiedUnitSheet::titleText() const
{
    return m_title->text();
}

// The texts are read back from the labels, so the result is what the sheet really displays, in the
// order the rows were added.
QList<QPair<QString, QString>> OccupiedUnitSheet::infoRows() const
{
    QList<QPair<QString, QString>> rows;
    for (const auto &[label, value] : m_infoRows)
        rows.append(qMakePair(label->text(), value->text()));
    return rows;
}

QStringList OccupiedUnitSheet::extensionLines() const
{
    QStringList lines;
    for (const QLabel *line : m_extensionLines)
        lines.append(line->text());
    return lines;
}

// The flag makes the action methods return early even when they are called directly, and disabling
// the buttons shows the same state to the cashier.
void OccupiedUnitSheet::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *button : { m_addOrder, m_pay, m_extend, m_move }) {
        if (button)
            button->setEnabled(!busy);
    }
}

// Used when an action fails: the sheet stays open with its buttons enabled again, so the cashier
// can retry.
void OccupiedUnitSheet::finishBusy(const QString &notice, QivDialogType type)
{
    setBusy(false);
    QivSnackBar::show(this, notice, type);
}

// The callback is copied before done(), so that nothing is read from the sheet after it has
// closed. The grid is closed last, once the sheet on top of it is finished.
void OccupiedUnitSheet::closeWithGrid()
{
    setBusy(false);
    const std::function<void()> closeGrid = m_in.closeGrid;
    done(QDialog::Accepted);
    if (closeGrid)
        closeGrid();
}

// Follows the same order as closeWithGrid(), but leaves the grid open and has it read the changed
// session again.
void OccupiedUnitSheet::closeAndReload()
{
    setBusy(false);
    const std::function<void()> reload = m_in.reload;
    done(QDialog::Accepted);
    if (reload)
        reload();
}

// This is a plain function, not a coroutine: a refused call returns a task that is already
// finished, and an accepted one sets the busy state before any waiting, so a second click finds it
// set.
QCoro::Task<> OccupiedUnitSheet::tambahOrder()
{
    if (m_busy || !m_in.orders || !m_in.sessions)
        return []() -> QCoro::Task<> { co_return; }();
    setBusy(true);
    return runTambahOrder(QPointer<OccupiedUnitSheet>(this), m_in);
}

QCoro::Task<> OccupiedUnitSheet::bayar()
{
    if (m_busy || !m_in.orders || !m_in.sessions)
        return []() -> QCoro::Task<> { co_return; }();
    setBusy(true);
    // Passing m_in by value gives the coroutine its own session, unit and services, which lets the
    // payment finish without the sheet.
    return runBayar(QPointer<OccupiedUnitSheet>(this), m_in);
}

// The busy state is not set here but after the dialog is answered, so cancelling leaves nothing to
// undo.
QCoro::Task<> OccupiedUnitSheet::perpanjang()
{
    if (m_busy || !m_in.sessions || !m_in.session.isPaket())
        return []() -> QCoro::Task<> { co_return; }();
    return runPerpanjang(QPointer<OccupiedUnitSheet>(this));
}

QCoro::Task<> OccupiedUnitSheet::pindahUnit()
{
    if (m_busy || !m_in.sessions)
        return []() -> QCoro::Task<> { co_return; }();
    return runPindahUnit(QPointer<OccupiedUnitSheet>(this));
}

// The sheet must exist on entry, as it is used before the first check. After the wait either the
// sheet or the dialog may be gone, so both are tested before they are touched.
QCoro::Task<> OccupiedUnitSheet::runPerpanjang(QPointer<OccupiedUnitSheet> sheet)
{
    const QPointer<ExtendDialog> dialog = new ExtendDialog(sheet, sheet->m_in.session.hourlyRate);
    sheet->m_extendDialog = dialog;
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!dialog)
        co_return;
    const std::optional<int> minutes = dialog->answer();
    // The answer is copied out first; the dialog is then released on every path below, including a
    // cancelled one.
    dialog->deleteLater();
    if (!sheet || !minutes || *minutes <= 0)
        co_return;
    sheet->setBusy(true);
    const QString cashier = sheet->m_in.cashierName ? sheet->m_in.cashierName() : QString();
    // The dialog answers in minutes and the service takes seconds, so 90 becomes 5400. An absent
    // or empty cashier name is recorded as "Kasir".
    const Result<void> extended = sheet->m_in.sessions->extendSession(
        sheet->m_in.session.id, qint64(*minutes) * 60, cashier.isEmpty() ? QStringLiteral("Kasir") : cashier);
    if (!extended) {
        QIV_WARN("Billing") << "Perpanjangan gagal:" << extended.errorMessage();
        sheet->finishBusy(QStringLiteral("Perpanjangan gagal disimpan. Coba lagi."), QivDialogType::error);
        co_return;
    }
    sheet->closeAndReload();
}

// Offers the units that are neither this one nor in the occupied set. Both lists are those handed
// over when the sheet was created, not a fresh reading.
QCoro::Task<> OccupiedUnitSheet::runPindahUnit(QPointer<OccupiedUnitSheet> sheet)
{
    QList<BillingUnit> targets;
    for (const BillingUnit &unit : std::as_const(sheet->m_in.units)) {
        if (unit.id != sheet->m_in.unit.id && !sheet->m_in.occupiedIds.contains(unit.id))
            targets.append(unit);
    }
    // With nowhere to move to, a notice replaces an empty dialog, and the sheet stays usable
    // because it was never made busy.
    if (targets.isEmpty()) {
        QivSnackBar::show(sheet, QStringLiteral("Tidak ada Unit kosong lain."), QivDialogType::warning);
        co_return;
    }
    const QPointer<MoveUnitDialog> dialog = new MoveUnitDialog(sheet, targets);
    sheet->m_moveDialog = dialog;
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!dialog)
        co_return;
    const std::optional<BillingUnit> target = dialog->answer();
    dialog->deleteLater();
    if (!sheet || !target)
        co_return;
    sheet->setBusy(true);
    const Result<void> moved = sheet->m_in.sessions->moveUnit(sheet->m_in.session.id, target->id);
    if (!moved) {
        QIV_WARN("Billing") << "Pindah unit gagal:" << moved.errorMessage();
        sheet->finishBusy(QStringLiteral("Pindah unit gagal disimpan. Coba lagi."), QivDialogType::error);
        co_return;
    }
    // The reload lets the grid show the session on its new unit.
    sheet->closeAndReload();
}
