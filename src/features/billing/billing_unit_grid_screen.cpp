/*
 * Shows the billing units as a grid and opens the sheet that fits a tapped unit. load() reads
 * units and running sessions into m_units and m_occupied, rebuildGrid() turns them into cards or
 * the empty page, and a tap is looked up in the same two members. Loads come from the constructor,
 * a timer that runs while the page is visible, a pull gesture and the sheets' reload callbacks.
 * Both sheet openers check m_startSheet and m_occupiedSheet first, so a second sheet is not opened
 * over the first.
 */
#include "features/billing/billing_unit_grid_screen.h"

#include "billing/billing_session_service.h"
#include "features/billing/billing_formats.h"
#include "features/billing/billing_icons.h"
#include "features/billing/billing_unit_card.h"
#include "features/billing/occupied_unit_sheet.h"
#include "features/billing/start_session_sheet.h"
#include "ui/widgets/qiv_dialog_type.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr int kGridColumns = 3;
constexpr int kGridSpacing = 12;
constexpr int kGridMargin = 16;
// Tiles are this much wider than high.
constexpr double kTileAspect = 1.1;

} // namespace

BillingUnitGridScreen::BillingUnitGridScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("billingUnitGridScreen"));
    // The timer is only set up here; showEvent() starts it and hideEvent() stops it.
    m_reloadTimer.setInterval(m_with.reloadInterval);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] { load(true); });
    // Must come before load(), which switches the pages of m_body and fills the grid.
    build();
    load(false);
}

BillingUnitGridScreen::~BillingUnitGridScreen() = default;

void BillingUnitGridScreen::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setProperty("qivRole", QStringLiteral("appBar"));
    // Lets a style sheet paint the background of this plain QWidget.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::primary(), 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(44, 44);
    back->setAutoRaise(true);
    back->setStyleSheet(
        QivTheme::css(QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 22px; }"
                                     "QToolButton:pressed { background: @primaryFill; }")));
    back->setToolTip(QStringLiteral("Kembali"));
    connect(back, &QToolButton::clicked, this, [this] { leave(); });
    barRow->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Pilih Unit Billing"), bar);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setProperty("qivRole", QStringLiteral("appBarTitle"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);
    auto *line = new QFrame(this);
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    column->addWidget(line);

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    m_spinnerPage = new QWidget(m_body);
    auto *spinnerColumn = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new QProgressBar(m_spinnerPage);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    // An empty range makes the bar run as a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    m_body->addWidget(m_spinnerPage);

    m_emptyPage = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel(m_emptyPage);
    emptyIcon->setPixmap(BillingIcons::pixmap(BillingIcons::Shape::ScreenOff, QivTheme::textFaint(), 64));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto *emptyTitle = new QLabel(QStringLiteral("Belum ada Unit Billing"), m_emptyPage);
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setFont(QivTheme::textFont(16, QFont::DemiBold));
    emptyColumn->addWidget(emptyTitle);
    auto *emptyHint = new QLabel(QStringLiteral("Daftarkan unit dari Dashboard > Unit Billing"), m_emptyPage);
    emptyHint->setObjectName(QStringLiteral("emptyHint"));
    emptyHint->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(emptyHint, QivTheme::Role::Caption);
    emptyColumn->addWidget(emptyHint);
    emptyColumn->addStretch(1);
    // Lets the pull gesture work here too, where there is no grid to pull.
    m_emptyPage->installEventFilter(this);
    m_body->addWidget(m_emptyPage);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("unitGrid"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget() below hands it over to the scroll area.
    m_gridHolder = new QWidget;
    m_grid = new QGridLayout(m_gridHolder);
    m_grid->setContentsMargins(kGridMargin, kGridMargin, kGridMargin, kGridMargin);
    m_grid->setSpacing(kGridSpacing);
    // Keeps a few cards together in the top left corner instead of spreading them over the page.
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(m_gridHolder);
    // The viewport is watched for its resizes and for presses; the holder is watched for presses
    // that land between the cards.
    m_scroll->viewport()->installEventFilter(this);
    m_gridHolder->installEventFilter(this);
    m_body->addWidget(m_scroll);
    m_body->setCurrentWidget(m_spinnerPage);
}

// Reads everything first and replaces the stored data only when the reads have succeeded, so a
// failed load leaves the previous units and sessions in use. A silent load keeps the current page
// on screen while it reads; a loud one shows the spinner. Without a session service nothing
// happens.
void BillingUnitGridScreen::load(bool silent)
{
    if (!m_with.sessions)
        return;
    if (!silent) {
        m_loading = true;
        m_body->setCurrentWidget(m_spinnerPage);
    }
    const auto failed = [this, silent](const QString &error) {
        // The periodic reload retries on its own; only a load the cashier
        // asked for says so on screen.
        QIV_WARN("Billing") << "Unit billing gagal dimuat:" << error;
        // Must be cleared before rebuildGrid(), which returns at once while a load is marked as
        // running. The rebuild then takes the page from the spinner back to the last data that was
        // read.
        m_loading = false;
        rebuildGrid();
        if (!silent)
            QivSnackBar::show(this, QStringLiteral("Unit billing gagal dimuat. Coba lagi."), QivDialogType::error);
    };
    Result<QList<BillingUnit>> units = m_with.sessions->getUnits();
    if (!units)
        return failed(units.errorMessage());
    Result<QHash<QString, BillingSession>> first = m_with.sessions->getRunningSessionsByUnit();
    if (!first)
        return failed(first.errorMessage());
    for (const BillingSession &session : std::as_const(*first)) {
        // A status that could not be written is logged and does not stop the load.
        if (Result<void> marked = m_with.sessions->markExpiredIfNeeded(session); !marked)
            QIV_WARN("Billing") << "Status habis gagal ditulis:" << marked.errorMessage();
    }
    // Read a second time because marking can change the sessions just read, which makes the first
    // map out of date.
    Result<QHash<QString, BillingSession>> occupied = m_with.sessions->getRunningSessionsByUnit();
    if (!occupied)
        return failed(occupied.errorMessage());
    // Both members are replaced together, so the cards, the taps and the sheets work on units and
    // sessions from the same load.
    m_units = std::move(units).value();
    m_occupied = std::move(occupied).value();
    m_loading = false;
    rebuildGrid();
}

void BillingUnitGridScreen::rebuildGrid()
{
    if (m_loading)
        return;
    if (m_units.isEmpty()) {
        m_body->setCurrentWidget(m_emptyPage);
        // Deleting a card also takes it out of the layout. With the list cleared, a later load
        // that finds units builds new cards.
        qDeleteAll(m_cards);
        m_cards.clear();
        return;
    }
    // Cards are kept while the units stay the same, so a silent reload does
    // not take a card away under the cashier's finger.
    bool sameUnits = m_cards.size() == m_units.size();
    // Compares ids by position, so a changed order rebuilds the cards just as an added or removed
    // unit does. The loop stops at the first difference.
    for (qsizetype i = 0; sameUnits && i < m_units.size(); ++i)
        sameUnits = m_cards.at(i)->unitId() == m_units.at(i).id;
    if (!sameUnits) {
        qDeleteAll(m_cards);
        m_cards.clear();
        for (qsizetype i = 0; i < m_units.size(); ++i) {
            const BillingUnit &unit = m_units.at(i);
            auto *card = new BillingUnitCard(unit.id, unit.name, m_gridHolder);
            // Lets this page see a press on a card before the card does, which the pull gesture
            // needs.
            card->installEventFilter(this);
            // The connection keeps the id, not a reference to the unit, because the next load
            // replaces m_units.
            const QString unitId = unit.id;
            connect(card, &BillingUnitCard::clicked, this, [this, unitId] { onCardClicked(unitId); });
            // Fills row by row: with three columns, index 4 goes to row 1, column 1.
            m_grid->addWidget(card, int(i / kGridColumns), int(i % kGridColumns));
            m_cards.append(card);
        }
    }
    refreshCards();
    // New cards have no size yet, and no resize event is sure to follow, so the sizes are set
    // here.
    layoutCards();
    m_body->setCurrentWidget(m_scroll);
}

// Pairs cards and units by index, which holds because rebuildGrid() has just made sure both lists
// have the same order.
void BillingUnitGridScreen::refreshCards()
{
    for (qsizetype i = 0; i < m_cards.size() && i < m_units.size(); ++i)
        buildUnitCard(m_cards.at(i), m_units.at(i));
}

// Translates the unit's session, if it has one, into a card state and a time text. This runs as
// part of a load, so the times on the cards move on with each reload and not every second.
void BillingUnitGridScreen::buildUnitCard(BillingUnitCard *card, const BillingUnit &unit) const
{
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    const auto found = m_occupied.constFind(unit.id);
    if (found == m_occupied.cend()) {
        card->setState(BillingUnitCard::State::Free, QString());
        return;
    }
    const BillingSession &session = *found;
    // Expiry is tested first, so an expired session of either kind shows zero time. After that an
    // open session counts up from its elapsed time and a package counts down its remaining time.
    // The remaining time is passed on without a cast and therefore has to be in seconds.
    if (session.isExpired())
        card->setState(BillingUnitCard::State::Expired, BillingFormats::duration(0));
    else if (session.isBebas())
        card->setState(BillingUnitCard::State::OpenTime,
            BillingFormats::duration(duration_cast<seconds>(session.elapsedDuration()).count()));
    else
        card->setState(BillingUnitCard::State::Package, BillingFormats::duration(session.remainingDuration().count()));
}

// Divides the viewport width among the columns after taking off margins and gaps. A viewport 460
// wide leaves 460 - 32 - 24 = 404, which gives tiles 134 wide and 121 high.
void BillingUnitGridScreen::layoutCards()
{
    const int room = m_scroll->viewport()->width() - 2 * kGridMargin - (kGridColumns - 1) * kGridSpacing;
    // The minimum of 60 keeps the size positive while the viewport is still very narrow or has not
    // been laid out.
    const int tileWidth = std::max(60, room / kGridColumns);
    const int tileHeight = int(tileWidth / kTileAspect);
    for (BillingUnitCard *card : std::as_const(m_cards))
        card->setFixedSize(tileWidth, tileHeight);
}

// Returns null for an unknown unit. The card belongs to the grid and is deleted when the set of
// units changes, so the pointer should not be kept across a load.
BillingUnitCard *BillingUnitGridScreen::card(const QString &unitId) const
{
    for (BillingUnitCard *card : m_cards) {
        if (card->unitId() == unitId)
            return card;
    }
    return nullptr;
}

bool BillingUnitGridScreen::isEmptyShown() const
{
    return m_body->currentWidget() == m_emptyPage;
}

// Decides by the data of the last load: a unit without a running session gets the start sheet, an
// occupied one its session sheet. An id that is no longer in m_units is ignored. The sheet openers
// receive references into m_units and m_occupied, so they must not start a load before they are
// done with them.
void BillingUnitGridScreen::onCardClicked(const QString &unitId)
{
    const auto unit = std::find_if(
        m_units.cbegin(), m_units.cend(), [&unitId](const BillingUnit &candidate) { return candidate.id == unitId; });
    if (unit == m_units.cend())
        return;
    const auto session = m_occupied.constFind(unitId);
    if (session == m_occupied.cend())
        showStartSessionSheet(*unit);
    else
        showOccupiedSheet(*unit, *session);
}

void BillingUnitGridScreen::showStartSessionSheet(const BillingUnit &unit)
{
    if (m_startSheet || m_occupiedSheet)
        return;
    // Read before the sheet is created, so a failed read or an empty product list ends in a
    // message and not in a sheet with nothing to choose.
    Result<QList<BillingProductRecord>> products = m_with.sessions->getBillingProducts();
    if (!products) {
        QIV_WARN("Billing") << "Produk billing gagal dibaca:" << products.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Produk billing gagal dibaca. Coba lagi."), QivDialogType::error);
        return;
    }
    if (products->isEmpty()) {
        QivSnackBar::show(this,
            QStringLiteral("Belum ada Produk Billing. Buat dulu dari Dashboard > Produk (toggle \"Produk Billing\")."),
            QivDialogType::warning);
        return;
    }
    StartSessionSheet::Actions actions;
    actions.sessions = m_with.sessions;
    actions.cashierName = [this] { return cashierName(); };
    // The guarded pointer turns the callback into a no-op once the page is gone.
    actions.reload = [self = QPointer<BillingUnitGridScreen>(this)] {
        if (self)
            self->load(false);
    };
    auto *sheet = new StartSessionSheet(this, unit, std::move(products).value(), std::move(actions));
    // deleteLater() waits for the event loop, so the sheet can finish its own closing code first.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    m_startSheet = sheet;
    // open() returns at once and does not wait for the sheet to close; results come back through
    // the callbacks.
    sheet->open();
}

void BillingUnitGridScreen::showOccupiedSheet(const BillingUnit &unit, const BillingSession &session)
{
    if (m_startSheet || m_occupiedSheet)
        return;
    // Read before the sheet is built; without the session's extensions the sheet is not opened.
    Result<QList<BillingExtensionRecord>> extensions = m_with.sessions->getExtensions(session.id);
    if (!extensions) {
        QIV_WARN("Billing") << "Riwayat perpanjangan gagal dibaca:" << extensions.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Data sesi gagal dibaca. Coba lagi."), QivDialogType::error);
        return;
    }
    // Shared by the callbacks below, which may be called after this page has been destroyed.
    const QPointer<BillingUnitGridScreen> self(this);
    OccupiedUnitSheet::Inputs in;
    in.unit = unit;
    in.session = session;
    in.extensions = std::move(extensions).value();
    in.units = m_units;
    // Passes on the ids of the units that were occupied at the last load, taken from the keys of
    // the session map.
    for (auto it = m_occupied.cbegin(); it != m_occupied.cend(); ++it)
        in.occupiedIds.insert(it.key());
    in.reload = [self] {
        if (self)
            self->load(false);
    };
    in.formatTime = &BillingFormats::time;
    in.formatDuration = &BillingFormats::duration;
    in.sessions = m_with.sessions;
    in.orders = m_with.orders;
    // Falls back to the same default name as cashierName() when the page no longer exists.
    in.cashierName = [self] { return self ? self->cashierName() : QStringLiteral("Kasir"); };
    // Goes through leave(), so the reload timer is stopped on this way out as well.
    in.closeGrid = [self] {
        if (self)
            self->leave();
    };
    auto *sheet = new OccupiedUnitSheet(this, std::move(in));
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    m_occupiedSheet = sheet;
    sheet->open();
}

// The default name covers both a missing callback and an empty name.
QString BillingUnitGridScreen::cashierName() const
{
    const QString name = m_with.cashierName ? m_with.cashierName() : QString();
    return name.isEmpty() ? QStringLiteral("Kasir") : name;
}

// The timer is stopped before the callback runs. Nothing in this object is touched after
// closePage(), which may hide or delete the page.
void BillingUnitGridScreen::leave()
{
    m_reloadTimer.stop();
    if (m_with.closePage)
        m_with.closePage();
}

void BillingUnitGridScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A timer that is already running is left alone, so its interval does not start over. After a
    // hidden spell the first silent reload comes one full interval later.
    if (!m_reloadTimer.isActive())
        m_reloadTimer.start();
    // The width may have changed, or become known for the first time, since the cards were last
    // sized.
    layoutCards();
}

void BillingUnitGridScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden page does no periodic reads.
    m_reloadTimer.stop();
}

void BillingUnitGridScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards();
}

// Watches the viewport, the grid holder, the cards and the empty page. A press that a card does
// not handle goes on to its parent and passes here again, which just stores the same start once
// more. The null checks on m_scroll matter because the empty page gets this filter before the
// scroll area is created.
bool BillingUnitGridScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport gets its final width after this page's own resize.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutCards();
    // Pull-to-refresh: a drag that starts with the grid at its top and ends
    // far enough below reloads it, and is not a tap on the card under it.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A page that does not scroll counts as being at its top.
        const bool atTop
            = !m_scroll || m_body->currentWidget() != m_scroll || m_scroll->verticalScrollBar()->value() == 0;
        // Global coordinates are used because the press can reach different widgets, each with its
        // own origin. A press that cannot start a pull clears any start left over from before.
        if (mouse->button() == Qt::LeftButton && atTop)
            m_pullStartY = int(mouse->globalPosition().y());
        else
            m_pullStartY.reset();
    } else if (event->type() == QEvent::MouseButtonRelease && m_pullStartY) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Positive when the pointer moved down: pressed at 200 and released at 320 gives 120. An
        // upward drag gives a negative value.
        const int pulled = int(mouse->globalPosition().y()) - *m_pullStartY;
        // Cleared before the distance is tested, so a release that is passed on to a parent widget
        // is not measured a second time.
        m_pullStartY.reset();
        if (pulled >= kPullDistance) {
            load(false);
            // Swallows the release, so the card under the pointer does not emit clicked(). After a
            // shorter drag the event goes on and the card treats it as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
