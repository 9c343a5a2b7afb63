/*
 * Builds the till's selling page and steers what happens on it: product taps and barcode scans
 * become order lines, and the order is then held or sent to payment. The order itself lives in the
 * order engine; its change signal leads to refreshOrderViews, which redraws the cart and ends in
 * applyLayout, where the window size and the order decide which parts show. The cart, setup and
 * catalogue panes share one state object with this screen. Longer steps are coroutines that hold
 * the screen through a QPointer and test it again after waiting, as it may close meanwhile. Key
 * presses pass an application-wide filter that holds back possible scanner input and replays it
 * when it turns out to be typing.
 */
#include "features/pos/pos_screen.h"

#include "config/app_paths.h"
#include "features/pos/cart_pane.h"
#include "features/pos/catalogue_pane.h"
#include "features/pos/order_setup_pane.h"
#include "features/pos/widgets/cart_header_actions.h"
#include "features/pos/widgets/cart_page.h"
#include "features/pos/widgets/cart_panel.h"
#include "features/pos/widgets/center_success_overlay.h"
#include "features/pos/widgets/order_action_bar.h"
#include "features/pos/widgets/pos_icons.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "features/pos/widgets/raw_material_stock_page.h"
#include "features/pos/widgets/toast_widget.h"
#include "orders/order_provider.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/pos/cart_rules.h"
#include "services/pos/catalogue_rules.h"
#include "services/pos/product_image_cache.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/barcode_scanner_dialog.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/qiv_header.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/sync_progress_overlay.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A Shift press types no text, and neither does an arrow or function key, so the empty text alone
// cannot tell them apart. The barcode reader therefore gets this result as a separate flag.
bool posIsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The character a key types, or nothing for control characters and shortcuts.
QString posTypedText(const QKeyEvent &event)
{
    // Shift is left out of the mask on purpose of the result: a capital letter still counts as
    // typed text, while Ctrl+C gives nothing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event.text();
    if (text.isEmpty())
        return {};
    // One control character rejects the whole text. Tab (0x09), Escape (0x1B) and Delete (0x7F)
    // give nothing, while a space (0x20) passes as the lowest accepted character.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    }
    return text;
}

} // namespace

// The order of the steps counts. Missing collaborators get their defaults first, since build()
// hands them to the panes; the signals are connected after build(), since their handlers use its
// widgets; loading comes last, since it needs the catalogue pane.
PosScreen::PosScreen(
    bool embeddedInShell, std::function<void()> openDrawer, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_openDrawer(std::move(openDrawer)), m_with(std::move(collaborators))
{
    Q_UNUSED(embeddedInShell);
    setObjectName(QStringLiteral("PosScreen"));
    if (!m_with.reloadOutlet) {
        // The lambda captures the outlet pointer and not the screen, because the function is
        // copied on into the catalogue pane. Without a reloadOutlet of its own the caller must
        // give an outlet that lives as long as the pane may call it.
        OutletInfo *outlet = m_with.outlet;
        m_with.reloadOutlet = [outlet]() { return outlet->reload(); };
    }
    if (!m_with.scanBarcode)
        m_with.scanBarcode = [](QWidget *context) { return BarcodeScannerDialog::scan(context); };
    m_images = m_with.images;
    // A cache made here and its network manager are children of the screen and go with it. A cache
    // passed in does not get the screen as its parent.
    if (!m_images) {
        auto *network = new QNetworkAccessManager(this);
        // The data folder holds the documents folder with the product photos; the
        // shared temporary folder is left out, as anyone may write there.
        m_images = new ProductImageCache({ AppPaths::dataDir() }, network, this);
    }
    m_syncDebounce = new QTimer(this);
    m_syncDebounce->setObjectName(QStringLiteral("syncReloadTimer"));
    m_syncDebounce->setSingleShot(true);
    m_syncDebounce->setInterval(m_with.syncDebounce);
    connect(m_syncDebounce, &QTimer::timeout, this, [this] {
        if (m_disposed)
            return;
        QIV_DEBUG("PosScreen") << "Sync completed. Reloading UI...";
        loadData();
    });
    m_barcodeTimer.setSingleShot(true);
    m_barcodeTimer.setInterval(m_with.barcodeReset);
    connect(&m_barcodeTimer, &QTimer::timeout, this, &PosScreen::onBarcodeTimeout);

    build();
    connect(m_with.orders, &OrderProvider::changed, this, &PosScreen::refreshOrderViews);
    if (m_with.auth)
        connect(m_with.auth, &AuthProvider::changed, this, &PosScreen::syncToolbar);

    // Start: the catalogue without waiting, a pull, the sync events, the keyboard.
    loadData();
    m_with.sync->triggerPullNow();
    // The connection is kept in a member so that the destructor can cut it before the timer and
    // the other members it leads to are gone.
    m_syncSubscription = connect(m_with.sync, &SyncManagerService::onSyncComplete, this, &PosScreen::onSyncEvent);
    // Installed on the application and not on one widget, so that a scan is read whichever widget
    // has the focus. listensToKeysOf then narrows this down to the till's own window.
    qApp->installEventFilter(this);
    // The change signal reports later changes only, so an order that is already open is drawn here
    // by hand. When there is none, the layout step asks for a new one.
    refreshOrderViews();
    applyLayout();
}

PosScreen::~PosScreen()
{
    // Set before anything else: while this body runs, a QPointer to the screen is not yet null, so
    // the coroutines and callbacks need this flag to see that the screen is closing.
    m_disposed = true;
    // Removed while the members still exist, because eventFilter reads the held keys and the timer
    // on a key press.
    qApp->removeEventFilter(this);
    m_syncDebounce->stop();
    m_barcodeTimer.stop();
    m_held.clear();
    disconnect(m_syncSubscription);
}

void PosScreen::openDrawer() const
{
    if (m_openDrawer)
        m_openDrawer();
}

// --- frame and layout ----------------------------------------------------------

void PosScreen::buildPanes()
{
    // The cart pane must be made first, as the setup pane receives the pointer to it. Both get the
    // address of the same m_state, so what one pane changes there is seen by the other without a
    // signal.
    CartPane::Collaborators cart;
    cart.orders = m_with.orders;
    cart.state = &m_state;
    cart.lookups = m_with.lookups;
    cart.outlet = m_with.outlet;
    cart.connectivity = m_with.connectivity;
    cart.auth = m_with.auth;
    cart.errorLog = m_with.errorLog;
    cart.cloud = m_with.cloud;
    cart.voids = m_with.cart.voids;
    cart.voidLog = m_with.cart.voidLog;
    cart.findCommissionGroup = m_with.cart.findCommissionGroup;
    cart.askPin = m_with.cart.askPin;
    m_cart = new CartPane(std::move(cart), this);
    // Without this reset the flag would outlive the cleared order, and in the narrow layout the
    // next order would open straight on the cart page.
    connect(m_cart, &CartPane::orderCleared, this, [this] { setShowMobileCart(false); });
    connect(m_cart, &CartPane::linesNeedRedraw, this, &PosScreen::refreshOrderViews);

    OrderSetupPane::Collaborators setup;
    setup.orders = m_with.orders;
    setup.state = &m_state;
    setup.lookups = m_with.lookups;
    setup.cart = m_cart;
    // Sends the pane's pages through the same function as the screen's own, so they too go to the
    // pushPage collaborator when there is one and are laid over the window otherwise.
    setup.showPage = [this](QWidget *page) { pushPageWithoutWaiting(page); };
    setup.outlet = m_with.outlet;
    setup.auth = m_with.auth;
    setup.permissions = m_with.orderSetup.permissions;
    setup.cloud = m_with.cloud;
    setup.sync = m_with.sync;
    setup.crm = m_with.orderSetup.crm;
    setup.buildTablePage = m_with.orderSetup.buildTablePage;
    setup.buildBillingPage = m_with.orderSetup.buildBillingPage;
    setup.noDeliveryNoticeDuration = m_with.orderSetup.noDeliveryNoticeDuration;
    m_setup = new OrderSetupPane(std::move(setup), this);
}

void PosScreen::build()
{
    // The panes come before the widgets, because the connections below use m_setup and m_cart as
    // receivers.
    buildPanes();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QivTheme::css(QStringLiteral("#PosScreen { background: @background; }"
                                               "QPushButton#floatingCartButton { background: @primary; color: white;"
                                               " border: none; border-radius: 26px; padding: 0 22px;"
                                               " font-size: @fontLg; font-weight: 700; }")));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The wide layout's parts must not hold the window wide when it narrows.
    root->setSizeConstraint(QLayout::SetNoConstraint);
    m_views = new QStackedWidget(this);
    root->addWidget(m_views);

    m_catalogueView = new QWidget(m_views);
    auto *catalogue = new QVBoxLayout(m_catalogueView);
    catalogue->setContentsMargins(0, 0, 0, 0);
    catalogue->setSpacing(0);
    auto *menu = new QPushButton;
    menu->setObjectName(QStringLiteral("posMenuButton"));
    menu->setProperty("qivRole", QStringLiteral("icon"));
    menu->setFlat(true);
    menu->setIcon(QivIcons::icon(QivIcons::Shape::Menu, QivTheme::onPrimary(), 22));
    menu->setIconSize(QSize(22, 22));
    menu->setToolTip(QStringLiteral("Menu"));
    menu->setFixedSize(40, 40);
    connect(menu, &QPushButton::clicked, this, &PosScreen::openDrawer);
    m_headerActions = new CartHeaderActions;
    m_headerActions->setMaximumHeight(QivHeader::kActionHeight);
    connect(m_headerActions, &CartHeaderActions::promoMenuRequested, m_setup, &OrderSetupPane::showPromoMenu);
    connect(m_headerActions, &CartHeaderActions::orderTypeMenuRequested, m_setup, &OrderSetupPane::showOrderTypeMenu);
    connect(m_headerActions, &CartHeaderActions::heldOrdersRequested, this, [this] { showHoldOrders(); });
    // The pane is the context object, so the connection ends together with the pane that the
    // lambda calls into.
    connect(m_headerActions, &CartHeaderActions::clearRequested, m_cart, [this] {
        QIV_DEBUG("PosScreen") << "Clear order requested";
        m_cart->clearCurrentOrder();
    });
    QivHeader::Collaborators header;
    header.auth = m_with.auth;
    header.sync = m_with.sync;
    header.printers = m_with.printers;
    header.connectivity = m_with.connectivity;
    header.outlet = m_with.outlet;
    catalogue->addWidget(new QivHeader(header, menu, { m_headerActions }, m_catalogueView));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    CataloguePane::Collaborators catalogueWith;
    catalogueWith.state = &m_state;
    catalogueWith.orders = m_with.orders;
    catalogueWith.outlet = m_with.outlet;
    catalogueWith.loadCatalogue = m_with.lookups.catalogue;
    catalogueWith.reloadOutlet = m_with.reloadOutlet;
    catalogueWith.images = m_images;
    catalogueWith.sheetHost = this;
    catalogueWith.errorLog = m_with.errorLog;
    m_catalogue = new CataloguePane(std::move(catalogueWith), m_catalogueView);
    left->addWidget(m_catalogue, 1);
    m_footer = new OrderActionBar(OrderActionBar::Kind::StickyFooter, m_catalogueView);
    // The lambda drops the task that the call returns. A QCoro task starts at once and runs on to
    // its end without anyone waiting for it, so the click returns while the hold is still being
    // stored.
    connect(m_footer, &OrderActionBar::holdRequested, this, [this] { holdCurrentOrder(); });
    connect(m_footer, &OrderActionBar::payRequested, this, [this] { showPaymentDialog(); });
    left->addWidget(m_footer);
    row->addLayout(left, 1);
    m_cartColumn = new CartPanel(true, m_catalogueView);
    wireCart(m_cartColumn);
    row->addWidget(m_cartColumn);
    catalogue->addLayout(row, 1);
    m_views->addWidget(m_catalogueView);

    m_cartPage = new CartPage(m_views);
    connect(m_cartPage, &CartPage::backRequested, this, [this] { setShowMobileCart(false); });
    wireCart(m_cartPage->panel());
    m_views->addWidget(m_cartPage);

    // Belongs to no layout, so that it can float above the views. applyLayout sets its place and
    // raises it, and must run again whenever the window size or the button text changes.
    m_cartButton = new QPushButton(this);
    m_cartButton->setObjectName(QStringLiteral("floatingCartButton"));
    m_cartButton->setIcon(PosIcons::icon(PosIcons::Shape::Cart, Qt::white, 20));
    m_cartButton->setIconSize(QSize(20, 20));
    m_cartButton->setCursor(Qt::PointingHandCursor);
    m_cartButton->setFixedHeight(52);
    m_cartButton->hide();
    connect(m_cartButton, &QPushButton::clicked, this, [this] { setShowMobileCart(true); });

    // The overlay is optional, which is why applyLayout tests the pointer before using it.
    if (m_with.syncProgress)
        m_progress = new SyncProgressIndicatorOverlay(this, *m_with.syncProgress, true);

    connect(m_catalogue, &CataloguePane::cameraRequested, this, [this] { openBarcodeScanner(); });
    connect(m_catalogue, &CataloguePane::rawMaterialRequested, this, &PosScreen::openRawMaterialPage);
    connect(m_catalogue, &CataloguePane::customRequested, this, [this] {
        QIV_DEBUG("PosScreen") << "Custom item dialog requested";
        showCustomAmountDialog();
    });
    connect(m_catalogue, &CataloguePane::productTapped, this, &PosScreen::onCardTapped);
    connect(m_catalogue, &CataloguePane::productLongPressed, this, [this](const Product &product) {
        QIV_DEBUG("PosScreen") << "Quick menu requested for " + product.id;
        openProductQuickMenu(product);
    });
}

void PosScreen::wireCart(CartPanel *panel)
{
    // Used for both the wide layout's column and the panel inside the cart page, so a new cart
    // action connected here works in both layouts. It needs both panes to exist already.
    connect(panel, &CartPanel::lineIncreaseRequested, m_cart, &CartPane::increaseLine);
    connect(panel, &CartPanel::lineDecreaseRequested, m_cart, &CartPane::decreaseLine);
    connect(panel, &CartPanel::lineSwipeRemoveRequested, m_cart, &CartPane::swipeRemoveLine);
    connect(panel, &CartPanel::lineTapped, m_cart, &CartPane::onLineTapped);
    connect(panel, &CartPanel::heldOrdersRequested, this, [this] { showHoldOrders(); });
    connect(panel, &CartPanel::holdRequested, this, [this] { holdCurrentOrder(); });
    connect(panel, &CartPanel::payRequested, this, [this] { showPaymentDialog(); });
    connect(panel, &CartPanel::promoMenuRequested, m_setup, &OrderSetupPane::showPromoMenu);
    connect(panel, &CartPanel::orderTypeMenuRequested, m_setup, &OrderSetupPane::showOrderTypeMenu);
    connect(panel, &CartPanel::breakdownToggleRequested, this, &PosScreen::toggleBillBreakdown);
    connect(panel, &CartPanel::clearRequested, m_cart, [this] {
        QIV_DEBUG("PosScreen") << "Clear order requested";
        m_cart->clearCurrentOrder();
    });
}

void PosScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void PosScreen::applyLayout()
{
    // Works out what is visible afresh from the window size, the order and the mobile-cart flag,
    // keeping no memory of the last layout. It can therefore be called after any of these changes,
    // and calling it twice gives the same picture.
    const bool wide = isWideLayout();
    const std::optional<Order> &order = m_with.orders->currentOrder();
    m_cartColumn->setVisible(wide);
    // A window exactly kWideCartAbove wide still gets the smaller column, as the test asks for
    // more than that width.
    m_cartColumn->setFixedWidth(width() > kWideCartAbove ? kWideCartWidth : kCartWidth);
    // A height of 499 counts as low and 500 does not. refreshOrderViews uses the same limit for
    // the cart panels, so the two numbers must change together.
    const bool lowHeight = height() < 500;
    m_headerActions->setOrder(order, CartRules::heldTodayCount(m_with.orders->holdOrders(), Clock::now()),
        !wide && width() < kCompactActionsBelow, lowHeight);
    m_footer->setState(order, isWaiter(), lowHeight);
    m_footer->setVisible(wide && order.has_value());
    // The flag alone is not enough: a wide window or a missing order shows the catalogue even
    // while showMobileCart stays true. Narrowing the window again brings the cart page back.
    const bool cartView = !wide && m_state.showMobileCart && order.has_value();
    m_views->setCurrentWidget(cartView ? static_cast<QWidget *>(m_cartPage) : m_catalogueView);
    // Offered just where the cart is otherwise out of sight, and not for an order without lines.
    const bool button = !wide && !cartView && order && !order->items.isEmpty();
    m_cartButton->setVisible(button);
    if (button) {
        m_cartButton->adjustSize();
        const QSize size = m_cartButton->sizeHint();
        // Keeps 20 pixels free to the right and below. In a 400 by 800 window a button with a hint
        // of 160 stands at x = 400 - 160 - 20 = 220 and y = 800 - 52 - 20 = 728.
        m_cartButton->setGeometry(width() - size.width() - 20, height() - 52 - 20, size.width(), 52);
        m_cartButton->raise();
    }
    // Comes after the cart button's own raise, so that the progress overlay ends up on top of the
    // button.
    if (m_progress) {
        m_progress->setOverlayHidden(wide);
        m_progress->raise();
    }
    syncToolbar();
    if (!order)
        scheduleAutoOrder();
}

void PosScreen::scheduleAutoOrder()
{
    // Several layout passes can run before the timer fires, and each of them asks while no order
    // is open. The flag turns them into a single request.
    if (m_autoOrderScheduled || m_disposed)
        return;
    m_autoOrderScheduled = true;
    // After the frame: a build never changes the order engine itself.
    QTimer::singleShot(0, this, [this] {
        m_autoOrderScheduled = false;
        // Asked again because another step, such as the end of a hold or a payment, may have
        // opened an order since the request was made. Creating one here as well would replace or
        // double it.
        if (m_disposed || m_with.orders->currentOrder())
            return;
        ++m_autoOrderRequests;
        m_with.orders->createOrder(QString::fromLatin1(PosScreenState::kAutoOrderType));
    });
}

void PosScreen::refreshOrderViews()
{
    // Both cart panels get the same order and view whether they are visible or not, so switching
    // between them needs no more than a layout pass.
    const std::optional<Order> &order = m_with.orders->currentOrder();
    CartPanel::View view;
    view.heldToday = CartRules::heldTodayCount(m_with.orders->holdOrders(), Clock::now());
    view.breakdownExpanded = m_state.billBreakdownExpanded;
    view.waiter = isWaiter();
    view.compactHeight = height() < 500;
    m_cartColumn->setOrder(order, view);
    m_cartPage->setOrder(order, view);
    const double items = order ? order->totalItems() : 0;
    m_cartButton->setText(CatalogueRules::plainDecimal(items) + QStringLiteral(" item • ")
        + CurrencyFormatter::format(order ? order->grandTotal() : 0));
    // The signature stands for the cart's content as the product cards show it. When it is
    // unchanged, as after opening the bill breakdown, the cards are not touched and just the
    // panels are drawn again.
    const QString signature = CatalogueRules::cartSignature(order);
    if (signature != m_cartSignature) {
        m_cartSignature = signature;
        m_catalogue->showCartQuantities(order);
    }
    // Must follow setText, since the button's width is taken from its size hint and that depends
    // on the new text.
    applyLayout();
}

void PosScreen::setShowMobileCart(bool show)
{
    m_state.showMobileCart = show;
    applyLayout();
}

// --- catalogue area -------------------------------------------------------------

bool PosScreen::canManageStock() const
{
    // Without an auth provider or a signed-in user the answer is no, so stock functions stay off
    // until a user with the right is known.
    if (!m_with.auth)
        return false;
    const std::optional<User> &user = m_with.auth->currentUser();
    return user && user->canManageStock;
}

void PosScreen::syncToolbar()
{
    // The two values change at different times: the width through applyLayout, the user through
    // the auth signal. Both paths end here, so the toolbar gets them as a pair.
    m_catalogue->setToolbarContext(isWideLayout(), canManageStock());
}

void PosScreen::openRawMaterialPage()
{
    // A missing builder gives a null list, which is passed on to the page as it is.
    QWidget *list = m_with.buildRawMaterialList ? m_with.buildRawMaterialList() : nullptr;
    if (m_with.pushPage) {
        // The pop function is copied into the lambda so that the page's close action does not
        // depend on this screen still being there.
        auto close = m_with.popPage;
        m_with.pushPage(new RawMaterialStockPage(
            [close] {
                if (close)
                    close();
            },
            list));
        return;
    }
    QWidget *window = this->window();
    // With no page navigation given, the page becomes a child of the window, sized to cover it at
    // this moment and raised above the other content.
    auto *page = new RawMaterialStockPage({}, list, window);
    page->setGeometry(window->rect());
    page->show();
    page->raise();
}

// --- loading ----------------------------------------------------------------------

QCoro::Task<void> PosScreen::loadData()
{
    // The callers on this screen drop the returned task, so loading runs beside them and does not
    // hold up the next step.
    return m_catalogue->load();
}

void PosScreen::onSyncEvent()
{
    if (m_disposed)
        return;
    // Starting a running timer begins its interval anew, so a burst of sync events leads to one
    // reload. With an interval of 500 ms, events at 0, 200 and 400 ms give a single reload at 900
    // ms.
    m_syncDebounce->start();
}

// --- taps --------------------------------------------------------------------------------

void PosScreen::onCardTapped(const CatalogueRow &row, const Product &product, bool fromListRow)
{
    // The notice applies to taps on cards. A tap on a list row goes on to handleProductTap even
    // when the product is marked unavailable.
    if (!fromListRow && !product.isAvailable) {
        ToastWidget::show(this, QStringLiteral("Menu sedang habis (dinonaktifkan)"), QivTheme::amber());
        return;
    }
    handleProductTap(product, row);
}

QCoro::Task<void> PosScreen::handleProductTap(Product product, CatalogueRow row)
{
    // The screen travels as a QPointer and the product and row by value, because the coroutine can
    // go on after the caller's references, or the screen itself, are gone.
    return runTap(this, std::move(product), std::move(row));
}

QCoro::Task<void> PosScreen::runTap(QPointer<PosScreen> self, Product product, CatalogueRow row)
{
    // The order of the cases decides the outcome: no open order, then package, then extras, then
    // negotiable price, then the plain product. A package row thus skips the extras lookup even if
    // its product id is in that set.
    if (!self || self->m_disposed)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    if (!orders->currentOrder()) {
        QIV_DEBUG("PosScreen") << "Order type dialog requested";
        // The tap ends with the order-type dialog; the tapped product is not remembered or added
        // afterwards.
        self->m_setup->openOrderTypeDialog();
        co_return;
    }
    if (row.isPackage) {
        co_await runPackageTap(self, row);
        co_return;
    }
    // The set of ids spares the lookup for products without extras. If the lookup brings no groups
    // after all, the product goes on below as one without extras.
    if (self->m_state.productIdsWithExtras.contains(product.id)) {
        const QList<ModifierGroup> groups = co_await self->m_cart->loadModifierGroupsFor(product.id);
        if (!self)
            co_return;
        if (!groups.isEmpty() && !self->m_disposed) {
            // A product can have both options and an open price. It then takes the path that
            // handles the two together, with the loaded groups put into a copy of the product.
            if (product.isPriceNegotiable) {
                const Product withGroups = product.copyWith({ .modifierGroups = groups });
                co_await runNegotiatedOptions(self, withGroups);
                co_return;
            }
            // The dialog adds its own line and asks for the commission itself.
            self->m_cart->showExtrasSelectionDialog(product.copyWith({ .modifierGroups = groups }));
            co_return;
        }
    }
    if (product.isPriceNegotiable) {
        co_await runNegotiatedTap(self, product);
        co_return;
    }
    // This has to be a copy: currentOrder() returns a reference to the engine's own order, which
    // addItem is about to change. The commission step needs the state from before to compare with.
    const std::optional<Order> before = orders->currentOrder();
    orders->addItem(product);
    // Adding a line can set off slots that run at once, so the screen is tested again before its
    // cart pane is used.
    if (!self)
        co_return;
    co_await self->m_cart->maybeShowCommissionPicker(product, before);
}

// --- hand-over -------------------------------------------------------------------------------

bool PosScreen::isWaiter() const
{
    if (!m_with.auth)
        return false;
    const std::optional<User> &user = m_with.auth->currentUser();
    // The role text must match exactly, capitals included. With no signed-in user the screen
    // behaves as for someone who is not a waiter.
    return user && user->role == QLatin1String("waiter");
}

void PosScreen::toggleBillBreakdown()
{
    m_state.billBreakdownExpanded = !m_state.billBreakdownExpanded;
    // A layout pass would not do, because the panels learn of the flag through the view that
    // refreshOrderViews fills.
    refreshOrderViews();
}

void PosScreen::keyPressEvent(QKeyEvent *event)
{
    const std::optional<Order> &order = m_with.orders->currentOrder();
    // F3 holds the order in the wide layout when it has lines. In other cases the key goes to the
    // base class, which lets it travel on to the parent.
    if (event->key() == Qt::Key_F3 && isWideLayout() && order && !order->items.isEmpty()) {
        holdCurrentOrder();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PosScreen::pushPageWithoutWaiting(QWidget *page)
{
    if (!page)
        return;
    if (m_with.pushPage) {
        m_with.pushPage(page);
        return;
    }
    QWidget *window = this->window();
    // Giving a widget a new parent hides it, so show() has to come after this.
    page->setParent(window);
    // Closing the page then also destroys it, which is the event pushAndWait waits for.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setGeometry(window->rect());
    page->show();
    page->raise();
}

QCoro::Task<void> PosScreen::pushAndWait(QWidget *page)
{
    // The wait ends with the page's destruction, not when it is hidden. A pushPage collaborator
    // must therefore delete the page once it is left, or the payment and saved-orders steps would
    // not continue.
    QPointer<QWidget> watched(page);
    pushPageWithoutWaiting(page);
    co_await DialogWait::destroyed(watched.data());
}

QCoro::Task<void> PosScreen::holdCurrentOrder()
{
    return runHold(this);
}

QCoro::Task<void> PosScreen::runHold(QPointer<PosScreen> self)
{
    if (!self || self->m_disposed)
        co_return;
    // Kept in local variables because the push after the hold runs before the screen is tested
    // again. Both services must outlive this coroutine.
    OrderProvider *orders = self->m_with.orders;
    SyncManagerService *sync = self->m_with.sync;
    // An order without lines stays open; holding it would park nothing.
    if (!orders->currentOrder() || orders->currentOrder()->items.isEmpty())
        co_return;
    // The name stored with the held order when no one is signed in.
    QString cashier = QStringLiteral("Kasir");
    if (self->m_with.auth && self->m_with.auth->currentUser())
        cashier = self->m_with.auth->currentUser()->name;
    const bool stored = co_await orders->holdOrder(cashier);
    // Asked for whatever the result, and even if the screen was closed during the hold.
    sync->triggerPushNow();
    if (!self || self->m_disposed)
        co_return;
    co_await orders->createOrder(QString::fromLatin1(PosScreenState::kAutoOrderType));
    if (!self || self->m_disposed)
        co_return;
    // The new order has no lines yet, so the narrow layout goes back to the catalogue.
    self->setShowMobileCart(false);
    self->loadData();
    if (stored)
        CenterSuccessOverlay::show(self, QStringLiteral("Order Disimpan"));
    else
        PosSnackNotice::show(self, QStringLiteral("Order gagal disimpan, coba lagi"));
}

QCoro::Task<void> PosScreen::showPaymentDialog()
{
    return runPay(this);
}

QCoro::Task<void> PosScreen::runPay(QPointer<PosScreen> self)
{
    if (!self || self->m_disposed)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    if (!orders->currentOrder() || orders->currentOrder()->items.isEmpty()) {
        PosSnackNotice::show(self, QStringLiteral("Order masih kosong"));
        co_return;
    }
    if (!self->m_with.buildPaymentPage) {
        QIV_WARN("PosScreen") << "Payment page not available";
        co_return;
    }
    // The merged order is a separate object handed to the payment page; the open order in the
    // engine keeps its lines as they were.
    const Order toPay = CartRules::mergeIdenticalItems(*orders->currentOrder());
    co_await self->pushAndWait(self->m_with.buildPaymentPage(toPay));
    if (!self || self->m_disposed)
        co_return;
    // Having no open order after the page is gone calls for a fresh one. An order that is still
    // open, as when the page was left unpaid, is kept and the cart continues with it.
    if (!orders->currentOrder()) {
        co_await orders->createOrder(QString::fromLatin1(PosScreenState::kAutoOrderType));
        if (!self || self->m_disposed)
            co_return;
    }
    self->loadData();
}

QCoro::Task<void> PosScreen::showHoldOrders()
{
    return runHeldOrders(this);
}

QCoro::Task<void> PosScreen::runHeldOrders(QPointer<PosScreen> self)
{
    if (!self || self->m_disposed)
        co_return;
    if (!self->m_with.buildSavedOrdersPage) {
        QIV_WARN("PosScreen") << "Saved-orders page not available";
        co_return;
    }
    co_await self->pushAndWait(self->m_with.buildSavedOrdersPage());
    if (!self || self->m_disposed)
        co_return;
    self->loadData();
    // An order that was opened while the page was up is kept; a new one is started just when there
    // is none.
    if (!self->m_with.orders->currentOrder())
        co_await self->m_with.orders->createOrder(QString::fromLatin1(PosScreenState::kAutoOrderType));
}

// --- barcodes ----------------------------------------------------------------------------

void PosScreen::addProductFromBarcode(const QString &code)
{
    // A scan adds a product when exactly one row matches. With no match, or with two rows sharing
    // the code, nothing is added and the notice appears.
    const QList<int> matches = CatalogueRules::skuMatches(m_state.dbProducts, code);
    if (matches.size() == 1) {
        const CatalogueRow row = m_state.dbProducts.at(matches.constFirst());
        // Goes the way of a tap, so packages, extras and negotiable prices ask the same questions
        // after a scan.
        handleProductTap(CatalogueRules::productForScan(row), row);
        return;
    }
    PosSnackNotice::show(this, QStringLiteral("Produk \"%1\" tidak ditemukan").arg(code));
}

QCoro::Task<void> PosScreen::openBarcodeScanner()
{
    // The scan call can run a dialog with its own event loop, during which the screen may be
    // destroyed. From here on the members are reached through this pointer.
    QPointer<PosScreen> self(this);
    const std::optional<QString> code = m_with.scanBarcode(this);
    if (!self || self->m_disposed || !code || code->isEmpty())
        co_return;
    self->m_catalogue->showSearch(*code);
    const QList<int> matches = CatalogueRules::skuMatches(self->m_state.dbProducts, *code);
    if (matches.size() == 1) {
        const CatalogueRow row = self->m_state.dbProducts.at(matches.constFirst());
        self->handleProductTap(CatalogueRules::productForScan(row), row);
        co_return;
    }
    // Stays silent when several rows share the code or the search still lists something, since the
    // cashier can then pick from the list on screen.
    if (matches.isEmpty() && self->m_catalogue->filteredProducts().isEmpty())
        PosSnackNotice::show(self, QStringLiteral("Produk dengan barcode \"%1\" tidak ditemukan").arg(*code));
}

bool PosScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Replayed keys must pass untouched, or they would be held back a second time. Receivers that
    // are not widgets, such as the window object that gets a key first, are let through as well,
    // which makes the casts below valid.
    if (event->type() != QEvent::KeyPress || m_replaying || m_disposed || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    // A key a widget ignores travels up to its parents through this filter
    // again; it is read once, when it reaches its first receiver.
    if (event == m_lastKeyEvent && m_lastKeyReceiver && m_lastKeyReceiver != watched
        && m_lastKeyReceiver->isWidgetType()
        && static_cast<QWidget *>(watched)->isAncestorOf(static_cast<QWidget *>(m_lastKeyReceiver.data())))
        return false;
    // Just the address is kept, for comparing. The event is gone after delivery and a later one
    // may get the same address, which is why the test above also wants the new receiver to be a
    // parent of the last one.
    m_lastKeyEvent = event;
    m_lastKeyReceiver = watched;
    if (!listensToKeysOf(static_cast<QWidget *>(watched))) {
        // A key held back from the till's window comes back before it.
        if (!m_held.isEmpty()) {
            // The timeout is carried out by hand here, so the timer is stopped to keep it from
            // running a second time.
            m_barcodeTimer.stop();
            onBarcodeTimeout();
        }
        return false;
    }
    return onHardwareKey(static_cast<QWidget *>(watched), *static_cast<QKeyEvent *>(event));
}

bool PosScreen::listensToKeysOf(const QWidget *receiver) const
{
    // Keys typed into a dialog, or into any window but the till's, are a
    // person's typing there however fast they come (a path typed into a
    // save dialog, a name into a form): only the till's own window, with no
    // dialog over it, is read for scans.
    const QWidget *till = window();
    if (receiver->window() != till || QApplication::activeModalWidget())
        return false;
    // Where no window manager hands out focus, no window may be active at all.
    if (const QWidget *active = QApplication::activeWindow(); active && active != till)
        return false;
    // A dialog embedded in the till's window shares that window, so the first test lets its fields
    // through. Walking up the parents finds it.
    for (const QWidget *widget = receiver; widget && widget != till; widget = widget->parentWidget()) {
        if (qobject_cast<const QDialog *>(widget))
            return false;
    }
    // The till's dialogs are layers inside its window (and so not modal
    // windows); one that is shown covers the screen, wherever the focus is.
    const QList<QDialog *> layers = till->findChildren<QDialog *>();
    return std::none_of(layers.cbegin(), layers.cend(), [](const QDialog *layer) { return layer->isVisible(); });
}

bool PosScreen::onHardwareKey(QWidget *receiver, const QKeyEvent &event)
{
    // A key kept pressed repeats faster than a person types and could pass for a scanner, so
    // repeats go straight to the widget.
    if (m_disposed || event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    const int key = event.key();
    const bool isEnter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter is reported by its own flag and with empty text, so that it does not become part of a
    // code.
    const QString text = isEnter ? QString() : posTypedText(event);
    const KeyboardWedge::Outcome outcome
        = m_state.barcodeReader.onKeyPress(isEnter, text, posIsModifierKey(key), Clock::currentMSecsSinceEpoch());
    // The earlier keys are dropped or replayed before the present one is appended further down. A
    // replay therefore sends just the older keys, and a present key that is not consumed reaches
    // its widget after them, in the order typed.
    if (outcome.dropHeld)
        m_held.clear();
    if (outcome.replayHeld)
        replayHeldKeys();
    if (outcome.stopTimer)
        m_barcodeTimer.stop();
    // Follows the stop, so that when both are asked for the timer ends up running with a full
    // interval.
    if (outcome.restartTimer)
        m_barcodeTimer.start();
    if (outcome.code) {
        const QString code = *outcome.code;
        // Put off until the filter has returned, because adding a product can open a dialog, which
        // should not happen in the middle of delivering a key.
        QTimer::singleShot(0, this, [this, code] {
            if (!m_disposed)
                addProductFromBarcode(code);
        });
        // Keeps the key that completed the code from the focused widget as well.
        return true;
    }
    if (outcome.consumed) {
        // Holds what is needed to build the same key event again later, including the widget it
        // was meant for.
        m_held.append(HeldKey { receiver, key, event.modifiers(), text, event.nativeScanCode(),
            event.nativeVirtualKey(), event.nativeModifiers() });
    }
    return outcome.consumed;
}

void PosScreen::onBarcodeTimeout()
{
    // Reached from the timer when no further key came in time, and from eventFilter when a key
    // goes elsewhere. Keys that did not become a code are then given back as typing.
    const KeyboardWedge::Outcome outcome = m_state.barcodeReader.onTimeout();
    if (outcome.replayHeld)
        replayHeldKeys();
}

void PosScreen::replayHeldKeys()
{
    // The list is emptied before the first key is sent, since the handlers that run during the
    // replay may come back to m_held.
    const QList<HeldKey> held = std::exchange(m_held, {});
    // Makes eventFilter pass the sent events on, as they go through the application's filter like
    // real ones.
    m_replaying = true;
    for (const HeldKey &key : held) {
        // If the first receiver no longer exists, the key goes to the widget that has the focus
        // now; with no such widget it is dropped.
        QWidget *target = key.receiver ? key.receiver.data() : QApplication::focusWidget();
        if (!target)
            continue;
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.nativeScanCode, key.nativeVirtualKey,
            key.nativeModifiers, key.text);
        QCoreApplication::sendEvent(target, &press);
        if (!key.receiver && !QApplication::focusWidget())
            continue;
        QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.nativeScanCode, key.nativeVirtualKey,
            key.nativeModifiers, key.text);
        QCoreApplication::sendEvent(target, &release);
    }
    m_replaying = false;
}
