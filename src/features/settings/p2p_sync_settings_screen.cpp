/*
 * Shows the outlet's peer-sync mode, this device's role and the peers seen so far, and offers
 * pairing by QR code. All visible state derives from m_loading, m_mode, m_role and m_peers:
 * runLoad fills the mode and peers from the service, the roleChanged signal updates the role, and
 * refresh then writes the result to widgets that buildUi created once. Only the peer tiles are
 * built anew, by rebuildPeers after each load. runLoad and runScan are static coroutines holding a
 * QPointer, which they test again after each wait because the screen may be gone by then.
 */
#include "features/settings/p2p_sync_settings_screen.h"

#include "features/settings/qr_code_image.h"
#include "features/settings/settings_icons.h"
#include "p2p/local_sync_service.h"
#include "services/settings/peer_sync_look.h"
#include "ui/widgets/barcode_scanner_dialog.h"
#include "ui/widgets/qiv_dialog_type.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// How far a press at the top of the list must be pulled down to reload.
constexpr int kPullDistance = 70;

// The switch has no default, so a compiler can warn about a tone added later; Grey and any value
// outside the enum end at the faint text colour.
QColor toneColour(PeerSyncLook::Tone tone)
{
    switch (tone) {
    case PeerSyncLook::Tone::Violet:
        return QivTheme::orderTypeBar();
    case PeerSyncLook::Tone::Green:
        return QivTheme::emerald();
    case PeerSyncLook::Tone::Amber:
        return QivTheme::amber();
    case PeerSyncLook::Tone::Grey:
        break;
    }
    return QivTheme::textFaint();
}

// A code scanner: the four corners of a frame and the scanning line.
QIcon scannerIcon(const QColor &colour)
{
    // The drawing is repeated for each pixel ratio instead of one bitmap being scaled, which keeps
    // the lines sharp.
    return QivIcons::iconAtBothDensities([colour](qreal ratio) {
        return QivIcons::strokeCanvas(18, ratio, colour, [](QPainter &painter) {
            painter.drawPolyline(QPolygonF({ QPointF(3, 8), QPointF(3, 3), QPointF(8, 3) }));
            painter.drawPolyline(QPolygonF({ QPointF(16, 3), QPointF(21, 3), QPointF(21, 8) }));
            painter.drawPolyline(QPolygonF({ QPointF(21, 16), QPointF(21, 21), QPointF(16, 21) }));
            painter.drawPolyline(QPolygonF({ QPointF(8, 21), QPointF(3, 21), QPointF(3, 16) }));
            painter.drawLine(QPointF(6, 12), QPointF(18, 12));
        });
    });
}

// A hub for a master, a handset for the others.
QPixmap peerIcon(bool master, qreal ratio)
{
    return QivIcons::strokeCanvas(22, ratio, QivTheme::primary(), [master](QPainter &painter) {
        if (master) {
            painter.drawEllipse(QPointF(12, 12), 3, 3);
            // Each spoke starts 35 % of the way out, so it does not run into the hub. Towards (4,
            // 4) it starts at 12 - 8 * 0.35 = 9.2 on both axes, about 3.96 from the centre, where
            // the circle has radius 3.
            for (const QPointF &end : { QPointF(4, 4), QPointF(20, 4), QPointF(4, 20), QPointF(20, 20) })
                painter.drawLine(QPointF(12, 12) + (end - QPointF(12, 12)) * 0.35, end);
        } else {
            painter.drawRoundedRect(QRectF(7, 2, 10, 20), 2, 2);
            painter.drawLine(QPointF(11, 18), QPointF(13, 18));
        }
    });
}

QPushButton *outlinedButton(const QString &text, const QIcon &icon, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setObjectName(name);
    button->setProperty("qivRole", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

P2PSyncSettingsScreen::P2PSyncSettingsScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    // Filling in the default here lets runScan call scan without testing it.
    if (!m_with.scan)
        m_with.scan = [](QWidget *context) { return BarcodeScannerDialog::scan(context); };
    setObjectName(QStringLiteral("p2pSyncSettingsScreen"));
    // Must precede every refresh, which writes to these widgets without null checks.
    buildUi();
    if (m_with.peerSync) {
        // Followed from the start, so no announcement is missed; the role at
        // opening is the discovery's current one.
        connect(m_with.peerSync, &LocalSyncService::roleChanged, this, [this](const QString &role) {
            // A role that arrives during the first load is stored and written to the labels, but
            // the spinner page stays in front until m_loading is cleared.
            m_role = role;
            refresh();
        });
        m_role = m_with.peerSync->currentRole();
    }
    // Shows the spinner page, as m_loading is still true.
    refresh();
    // Without a service nothing is awaited, so the load completes inside the constructor and the
    // list appears with mode "off" and no peers.
    runLoad(this);
}

// The spinner belongs to the first load only: m_loading is not set again, so the old list stays
// visible during a reload.
QCoro::Task<void> P2PSyncSettingsScreen::load()
{
    return runLoad(this);
}

// Needs a live screen on entry, since self is dereferenced before the first wait. Results are
// collected in locals and copied to the screen only once it is known to exist still.
QCoro::Task<void> P2PSyncSettingsScreen::runLoad(QPointer<P2PSyncSettingsScreen> self)
{
    // Held in a local because self may be null after the wait. The service is not owned here and
    // has to outlive the load.
    LocalSyncService *peerSync = self->m_with.peerSync;
    QString mode = QStringLiteral("off");
    QList<PeerRecord> peers;
    if (peerSync) {
        // Awaited before the mode and the peers are read. It runs on every load, so init() is
        // called again for each pull.
        co_await peerSync->init();
        mode = peerSync->outletSyncMode();
        peers = peerSync->knownPeers();
    }
    if (!self)
        co_return;
    // Two loads may overlap; each replaces the mode and the whole peer list, so the one that
    // finishes last decides what is shown.
    self->m_mode = mode;
    self->m_peers = peers;
    self->m_loading = false;
    self->rebuildPeers();
    self->refresh();
}

void P2PSyncSettingsScreen::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order of the pages matters: refresh selects 0 for the spinner and 1 for the list.
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *loading = new QWidget(m_pages);
    loading->setObjectName(QStringLiteral("p2pLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new QivSpinner(32, QivTheme::primary(), loading), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_pages->addWidget(loading);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("p2pList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    m_list = new QWidget;
    // The filter sees presses that the list's children leave unhandled, such as those on plain
    // labels; a push button takes its own press, so a pull cannot start on one.
    m_list->installEventFilter(this);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *card = new QFrame(m_list);
    card->setObjectName(QStringLiteral("p2pCard"));
    card->setProperty("qivRole", QStringLiteral("card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Sinkron Lokal Antar Device (Waiter)"), card);
    title->setObjectName(QStringLiteral("p2pTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    cardColumn->addWidget(title);
    auto *about = new QLabel(QStringLiteral("Mode diatur Owner dari Dashboard (Pengaturan Umum), berlaku otomatis ke "
                                            "SEMUA device outlet ini — tidak perlu disetel satu-satu. Fitur "
                                            "EKSPERIMENTAL."),
        card);
    about->setObjectName(QStringLiteral("p2pAbout"));
    about->setWordWrap(true);
    QivTheme::setRole(about, QivTheme::Role::Caption);
    cardColumn->addWidget(about);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    cardColumn->addWidget(divider);

    // Stays empty here; refresh sets the text of this label and of the role label, and the colour
    // of the dot.
    m_modeLabel = new QLabel(card);
    m_modeLabel->setObjectName(QStringLiteral("p2pModeLabel"));
    cardColumn->addWidget(m_modeLabel);

    auto *roleRow = new QHBoxLayout;
    roleRow->setSpacing(8);
    m_roleDot = new QLabel(card);
    m_roleDot->setObjectName(QStringLiteral("p2pRoleDot"));
    // The 5px radius set in refresh is half of this size and makes the square a circle.
    m_roleDot->setFixedSize(10, 10);
    roleRow->addWidget(m_roleDot);
    m_roleLabel = new QLabel(card);
    m_roleLabel->setObjectName(QStringLiteral("p2pRoleLabel"));
    roleRow->addWidget(m_roleLabel, 1);
    cardColumn->addLayout(roleRow);

    // A widget of its own lets refresh hide both buttons at once and still hide the QR button
    // separately.
    m_buttons = new QWidget(card);
    m_buttons->setObjectName(QStringLiteral("p2pButtons"));
    auto *buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 4, 0, 0);
    buttonRow->setSpacing(8);
    const QIcon qrIcon = QivIcons::iconAtBothDensities(
        [](qreal ratio) { return SettingsIcons::pixmap(SettingsMenu::Icon::QrCode, QivTheme::primary(), 18, ratio); });
    m_showQr = outlinedButton(QStringLiteral("Tampilkan QR"), qrIcon, QStringLiteral("p2pShowQrButton"), m_buttons);
    connect(m_showQr, &QPushButton::clicked, this, &P2PSyncSettingsScreen::showQrDialog);
    buttonRow->addWidget(m_showQr);
    m_scan = outlinedButton(
        QStringLiteral("Scan QR Master"), scannerIcon(QivTheme::primary()), QStringLiteral("p2pScanButton"), m_buttons);
    connect(m_scan, &QPushButton::clicked, this, [this] { runScan(this); });
    buttonRow->addWidget(m_scan);
    buttonRow->addStretch(1);
    cardColumn->addWidget(m_buttons);
    column->addWidget(card);

    // The rows have their own container so that rebuildPeers can empty it without touching the
    // card above.
    m_peerSection = new QWidget(m_list);
    m_peerSection->setObjectName(QStringLiteral("p2pPeers"));
    m_peerRows = new QVBoxLayout(m_peerSection);
    m_peerRows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_peerSection);
    column->addStretch(1);

    scroll->setWidget(m_list);
    m_pages->addWidget(scroll);
}

// Writes the whole state each time and can be called repeatedly. It does not build peer tiles, so
// a new m_peers needs rebuildPeers as well.
void P2PSyncSettingsScreen::refresh()
{
    m_pages->setCurrentIndex(m_loading ? 0 : 1);
    m_modeLabel->setText(QStringLiteral("Mode: ") + PeerSyncLook::modeLabel(m_mode));
    // The role's text and its tone both depend on the mode too, so a change of either value needs
    // a refresh.
    m_roleLabel->setText(PeerSyncLook::roleLabel(m_mode, m_role));
    m_roleDot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                                 .arg(toneColour(PeerSyncLook::roleTone(m_mode, m_role)).name()));
    m_buttons->setVisible(PeerSyncLook::showsButtons(m_mode));
    // Takes effect only while the button row itself is visible, as a child of a hidden widget
    // stays hidden.
    m_showQr->setVisible(PeerSyncLook::showsQrButton(m_mode, m_role));
    m_peerSection->setVisible(PeerSyncLook::showsButtons(m_mode) && !m_peers.isEmpty());
}

void P2PSyncSettingsScreen::rebuildPeers()
{
    // Taking item 0 until none is left empties the layout. The widget has to be deleted separately
    // because a layout item does not own it; a tile's labels and inner layout go with the tile.
    while (QLayoutItem *item = m_peerRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Leaves out the heading as well; refresh hides the section when there are no peers.
    if (m_peers.isEmpty())
        return;
    auto *heading = new QLabel(QStringLiteral("Device Pernah Terlihat"), m_peerSection);
    QivTheme::setRole(heading, QivTheme::Role::Title, QivTheme::FontSize::Base);
    m_peerRows->addWidget(heading);
    // as_const keeps the range loop from detaching the implicitly shared list, which would copy
    // it.
    for (const PeerRecord &peer : std::as_const(m_peers)) {
        auto *tile = new QFrame(m_peerSection);
        tile->setObjectName(QStringLiteral("p2pPeerTile"));
        tile->setProperty("qivRole", QStringLiteral("card"));
        auto *row = new QHBoxLayout(tile);
        auto *icon = new QLabel(tile);
        const QString &role = peer.role;
        // Only the exact text "master" gives the hub; every other role, an empty one included,
        // gets the handset.
        icon->setPixmap(peerIcon(role == QLatin1String("master"), devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        // The device id stands in when no address is known for the peer.
        texts->addWidget(new QLabel(peer.lastKnownIp.isEmpty() ? peer.deviceId : peer.lastKnownIp, tile));
        auto *roleText = new QLabel(role, tile);
        QivTheme::setRole(roleText, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        texts->addWidget(roleText);
        row->addLayout(texts, 1);
        m_peerRows->addWidget(tile);
    }
}

void P2PSyncSettingsScreen::showQrDialog()
{
    if (!m_with.peerSync)
        return;
    // The payload is taken once, when the dialog opens, and the picture is not updated while it
    // stays open.
    const QString payload = m_with.peerSync->buildPairingQrPayload();
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("p2pQrDialog"));
    // The dialog is opened without blocking, so no code here waits to delete it; closing it frees
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("QR Pairing (Master)"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("QR Pairing (Master)"), dialog);
    title->setObjectName(QStringLiteral("p2pQrTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Scan dari device lain kalau tidak otomatis tersambung"), dialog);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    QivTheme::setRole(hint, QivTheme::Role::Caption);
    column->addWidget(hint);
    auto *code = new QLabel(dialog);
    code->setObjectName(QStringLiteral("p2pQrImage"));
    code->setAlignment(Qt::AlignCenter);
    // A new QImage is uninitialised, so it is filled before use. The opaque white also shows
    // through wherever the rendered code is transparent.
    QImage image(kCodeSize, kCodeSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is converted to a pixmap.
    QPainter(&image).drawImage(0, 0, QrCodeImage::render(payload, kCodeSize, kQuietMargin));
    code->setPixmap(QPixmap::fromImage(image));
    column->addWidget(code, 0, Qt::AlignCenter);
    auto *close = new QPushButton(QStringLiteral("Tutup"), dialog);
    close->setObjectName(QStringLiteral("p2pQrClose"));
    close->setProperty("qivRole", QStringLiteral("outlined"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
}

// Scans first, then pairs, and reports either outcome in a snack bar. Like runLoad, it needs a
// live screen on entry.
QCoro::Task<void> P2PSyncSettingsScreen::runScan(QPointer<P2PSyncSettingsScreen> self)
{
    const std::optional<QString> scanned = self->m_with.scan(self);
    // One test covers a scanner closed without a code, a screen destroyed while scanning, and a
    // missing service; each ends without a message.
    if (!scanned || !self || !self->m_with.peerSync)
        co_return;
    // The result is inverted from the usual: a value is the failure text to show, and nullopt
    // means the pairing worked.
    const std::optional<QString> failure = co_await self->m_with.peerSync->pairWithScannedQr(*scanned);
    if (!self)
        co_return;
    if (failure)
        QivSnackBar::show(self, *failure, QivDialogType::error);
    else
        QivSnackBar::show(self, QStringLiteral("Berhasil pairing ke Master."), QivDialogType::success);
}

// Measures a pull from press to release and reloads on release. Events are not consumed, so the
// list handles them as usual.
bool P2PSyncSettingsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Pulling the list down from its top reloads it, as on a touch till.
    if (watched == m_list) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Remembered until the release; an empty value means no press was seen, and a release
            // is then ignored.
            m_pullStartY = static_cast<QMouseEvent *>(event)->position().toPoint().y();
        } else if (event->type() == QEvent::MouseButtonRelease && m_pullStartY) {
            const int pulled = static_cast<QMouseEvent *>(event)->position().toPoint().y() - *m_pullStartY;
            // Cleared before the distance is judged, so a short pull does not carry over to the
            // next one. From a press at y = 40, a release at 115 gives 75 and reloads, one at 100
            // gives 60 and does not, and an upward drag is negative.
            m_pullStartY.reset();
            if (pulled >= kPullDistance)
                runLoad(this);
        }
    }
    return QWidget::eventFilter(watched, event);
}
