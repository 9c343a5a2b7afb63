/*
 * Sets up a selling screen over real stores and order objects for one test, then finds, drives and
 * reads its widgets. The constructor makes the parts in the order they depend on each other,
 * collaborators() gathers pointers to them, and build() or open() turns that set into a screen.
 * The lookups work on the current screen, so one of those two must have run first. When a wait
 * runs out, open() records a test failure, while the dialog finders return null.
 */
#include "support/ui/pos_screen_rig.h"

#include "features/pos/widgets/cart_line_card.h"
#include "features/pos/widgets/cart_page.h"
#include "features/pos/widgets/cart_panel.h"
#include "features/pos/widgets/commission_employee_picker.h"
#include "features/pos/widgets/extras_selection_dialog.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "store/database/local_database.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>

PosScreenRig::PosScreenRig(const QString &storePrefix, const std::optional<QString> &token)
{
    m_store.open(storePrefix);
    // Fixed before the parts below are built, so that any time they take from Clock is already the
    // fixed one.
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
    // Only nullopt skips the sign-in; an empty string still calls signIn().
    if (token)
        m_cloud->signIn(*token);
    m_engine = std::make_unique<OrderEngineParts>(*m_cloud, m_peers);
    m_orders = std::make_unique<OrderProvider>(m_engine->collaborators());
    m_customerSales = std::make_unique<CustomerSalesStore>(*m_store.db());
    m_customerNotes = std::make_unique<CustomerNoteStore>(*m_store.db());
    m_customerRecords = std::make_unique<StoredCustomerRecords>(*m_customerSales, *m_customerNotes);
    m_online = std::make_unique<ConnectivityWatcher>(false);
    m_images = std::make_unique<ProductImageCache>(QStringList { m_pictures.path() }, nullptr);
}

PosScreenRig::~PosScreenRig()
{
    // The screen was given plain pointers to the parts, so it must go before them. The order
    // provider then goes before the engine whose collaborators it uses, and the engine before the
    // cloud it was built on.
    m_screen.reset();
    m_images.reset();
    m_online.reset();
    m_orders.reset();
    m_engine.reset();
    m_cloud.reset();
    Clock::reset();
    m_store.close();
}

sql::Database &PosScreenRig::sql()
{
    return *m_store.db()->database();
}

PosScreen::Collaborators PosScreenRig::collaborators()
{
    // Returned by value, so a test can change its copy before moving it into build() or open().
    // The parts behind the pointers stay owned by the rig.
    PosScreen::Collaborators with;
    with.orders = m_orders.get();
    with.orderSetup.crm.records = m_customerRecords.get();
    with.lookups = PosLookups::over(m_cloud->stores().posLookups());
    with.outlet = &m_engine->outlet;
    with.sync = &m_engine->sync;
    with.printers = &m_engine->printers;
    with.connectivity = m_online.get();
    with.images = m_images.get();
    with.reloadOutlet = []() -> QCoro::Task<void> { co_return; };
    with.syncDebounce = std::chrono::milliseconds(120);
    return with;
}

PosScreen &PosScreenRig::build(PosScreen::Collaborators with, QSize size)
{
    // Without this reset the assignment below would construct the new screen while the old one was
    // still alive, and both would work on the same order and sync objects.
    m_screen.reset();
    m_screen = std::make_unique<PosScreen>(
        true, [] {}, std::move(with));
    m_screen->resize(size);
    return *m_screen;
}

PosScreen &PosScreenRig::open(
    PosScreen::Collaborators with, QSize size, std::optional<std::chrono::milliseconds> afterPull)
{
    build(std::move(with), size);
    m_screen->show();
    // A screen that never settled fails the test here, before it arms a
    // fault or counts anything against a start still running.
    if (!QTest::qWaitForWindowExposed(m_screen.get()))
        QTest::qFail("the selling screen was never shown", __FILE__, __LINE__);
    else if (!QTest::qWaitFor([this] {
                 // Waiting for the order as well matters to the callers: cartLines() and
                 // cartLine() dereference the current order without a check.
                 return PosScreenRig::cataloguePane(*m_screen).loadsApplied() > 0
                     && m_orders->currentOrder().has_value();
             }))
        QTest::qFail("the selling screen's first load never applied", __FILE__, __LINE__);
    else if (afterPull) {
        // With the default of 250 ms the pull must end and the event loop then runs 250 ms more;
        // zero waits for the pull alone, and nullopt skips both.
        if (!QTest::qWaitFor([this] { return !m_engine->sync.isPulling(); }))
            QTest::qFail("the selling screen's start pull never ended", __FILE__, __LINE__);
        else if (afterPull->count() > 0)
            QTest::qWait(int(afterPull->count()));
    }
    // Also reached after a failed wait: qFail() records the failure but does not leave the
    // function, so the caller still gets the screen.
    return *m_screen;
}

CatalogueRow PosScreenRig::productRow(const QString &id) const
{
    for (const CatalogueRow &row : m_screen->state().dbProducts) {
        if (row.id == id)
            return row;
    }
    return {};
}

const OrderItem *PosScreenRig::cartLine(const QString &productId) const
{
    // Needs an open order, which open() waits for and build() alone does not.
    for (const OrderItem &item : m_orders->currentOrder()->items) {
        if (item.product.id == productId)
            return &item;
    }
    return nullptr;
}

CartLineCard *PosScreenRig::cartCard(const QString &lineId) const
{
    // Compares the id of the order line, not of the product; cartLine(productId) gives the line
    // whose id belongs here.
    for (CartLineCard *card : m_screen->findChild<CartPanel *>("posCartColumn")->lineCards()) {
        if (card->item().id == lineId)
            return card;
    }
    return nullptr;
}

void PosScreenRig::swipeLeft(CartLineCard *card)
{
    // On a card 300 pixels wide the finger goes from x = 295 to x = 5, at half the height.
    // sendEvent() delivers each event before it returns, so the card has handled the whole gesture
    // when this method ends.
    const QPointF start(card->width() - 5, card->height() / 2.0);
    const QPointF end(5, card->height() / 2.0);
    QMouseEvent press(
        QEvent::MouseButtonPress, start, card->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &press);
    // A move names no button as its cause but reports the left one as held; the release below is
    // the reverse, caused by the left button with none held any more.
    QMouseEvent move(QEvent::MouseMove, end, card->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &move);
    QMouseEvent release(
        QEvent::MouseButtonRelease, end, card->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &release);
}

QStringList PosScreenRig::snackNotices() const
{
    QStringList texts;
    for (const PosSnackNotice *notice : windowChildren<PosSnackNotice>())
        texts << notice->message();
    return texts;
}

std::optional<QString> PosScreenRig::shownSnack() const
{
    QivSnackBar *bar = QivSnackBar::forWindow(m_screen.get());
    // A window without a snack bar and a bar with nothing to show both give nullopt.
    if (!bar || !bar->current())
        return std::nullopt;
    return bar->current()->message;
}

ExtrasSelectionDialog *PosScreenRig::extrasDialog()
{
    // Looked up afresh on every poll, because the dialog may not exist yet when the wait begins.
    // One that exists but is still hidden counts as not there.
    const auto shown = [this] {
        auto *dialog = dialogNamed<ExtrasSelectionDialog>(*m_screen, "extrasSelectionDialog");
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    if (!QTest::qWaitFor([&shown] { return shown() != nullptr; }))
        return nullptr;
    return shown();
}

CommissionEmployeePicker *PosScreenRig::commissionPicker()
{
    // Unlike extrasDialog(), this accepts a dialog that is not visible yet; what counts is the
    // picker inside it.
    const auto dialog = [this] { return dialogNamed<QDialog>(*m_screen, "commissionPickerDialog"); };
    if (!QTest::qWaitFor([&dialog] { return dialog() != nullptr; }))
        return nullptr;
    auto *picker = dialog()->findChild<CommissionEmployeePicker *>();
    // The second wait starts once the dialog exists, so each stage has qWaitFor()'s full default
    // of five seconds, ten at the most.
    if (!picker || !QTest::qWaitFor([picker] { return !picker->isLoading(); }))
        return nullptr;
    return picker;
}

CataloguePane &PosScreenRig::cataloguePane(const PosScreen &screen)
{
    auto *pane = screen.findChild<CataloguePane *>(QStringLiteral("cataloguePane"));
    Q_ASSERT(pane);
    return *pane;
}

CartPane &PosScreenRig::cartPane(const PosScreen &screen)
{
    auto *pane = screen.findChild<CartPane *>(QStringLiteral("cartPane"));
    Q_ASSERT(pane);
    return *pane;
}

OrderSetupPane &PosScreenRig::orderSetupPane(const PosScreen &screen)
{
    auto *pane = screen.findChild<OrderSetupPane *>(QStringLiteral("orderSetupPane"));
    Q_ASSERT(pane);
    return *pane;
}

bool PosScreenRig::showsCartPage(const PosScreen &screen)
{
    const auto *page = screen.findChild<CartPage *>(QStringLiteral("posCartPage"));
    // The page existing is not enough: it must be the current page of the stack that holds it. No
    // page, or a parent that is not a QStackedWidget, gives false.
    const auto *views = page ? qobject_cast<QStackedWidget *>(page->parentWidget()) : nullptr;
    return views && views->currentWidget() == page;
}
