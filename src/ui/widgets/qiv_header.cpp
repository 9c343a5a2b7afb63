/*
 * Shows the outlet, clock, connection, user, pending syncs and printers in one row and keeps them
 * current. The constructor builds the widgets first, then draws the state of each collaborator and
 * connects to its signal, because the apply and refresh methods write straight into those widgets.
 * Sync events reread the pending count and the outlet, and a new logo path goes on to loadLogo().
 * The outlet name gets the width that is left over, so changes to the badge, the printer text or
 * the header's width end in elideOutletName().
 */
#include "ui/widgets/qiv_header.h"

#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/connectivity_watcher.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/qiv_header_rules.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

constexpr int kLogoSize = 26;
constexpr int kHeaderIconSize = 16;
constexpr int kOutletChip = 200;
constexpr int kCompactOutletChip = 110;
// A logo is a small picture; anything larger is not one.
constexpr qint64 kMaxLogoBytes = 4 * 1024 * 1024;
constexpr int kLogoTimeoutMs = 10000;
// Copied from the theme once, when the program loads.
const QColor kHeaderAmber = QivTheme::amber();
const QColor kHeaderGreen = QivTheme::success();
const QColor kHeaderRed = QivTheme::danger();

QPixmap roundedLogo(const QPixmap &source)
{
    QPixmap target(kLogoSize, kLogoSize);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(0, 0, kLogoSize, kLogoSize, 6, 6);
    painter.setClipPath(clip);
    // The picture is scaled to cover the square, and what sticks out at the right or bottom is
    // cut. A 100 x 50 logo becomes 52 x 26 and shows its left half.
    painter.drawPixmap(
        0, 0, source.scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return target;
}

QPixmap shopPlaceholder()
{
    QPixmap target(kLogoSize, kLogoSize);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = QivTheme::primary();
    tint.setAlphaF(0.15);
    painter.setBrush(tint);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, kLogoSize, kLogoSize), 6, 6);
    // A shop front: an awning over a door.
    painter.setPen(QPen(QivTheme::primary(), 1.6));
    painter.setBrush(Qt::NoBrush);
    // The coordinates assume a 26-pixel square: wall and door are both centred on x 13 and end at
    // y 20, so a new kLogoSize needs a new drawing.
    painter.drawRect(QRectF(7, 12, 12, 8));
    painter.drawLine(QPointF(5, 12), QPointF(21, 12));
    painter.drawLine(QPointF(7, 7), QPointF(19, 7));
    painter.drawLine(QPointF(7, 7), QPointF(5, 12));
    painter.drawLine(QPointF(19, 7), QPointF(21, 12));
    painter.drawRect(QRectF(11.5, 15, 3, 5));
    return target;
}

QString dot(const QColor &color)
{
    // The colour sits in a span, so the label showing this must use rich text.
    return QStringLiteral("<span style=\"color:%1\">●</span>").arg(color.name());
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedSize(1, 16);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(QivTheme::border().name()));
    return line;
}

} // namespace

QivHeader::QivHeader(Collaborators collaborators, QWidget *leading, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent), m_with(collaborators)
{
    // Four collaborators are required; auth may be null, and applyUser() then works without a
    // user.
    Q_ASSERT(m_with.sync && m_with.printers && m_with.connectivity && m_with.outlet);
    m_network = new QNetworkAccessManager(this);

    build(leading, actions);

    // Start order: connectivity, first pending count, first outlet read, then sync events.
    applyOnline(m_with.connectivity->isOnline());
    connect(m_with.connectivity, &ConnectivityWatcher::onlineChanged, this, &QivHeader::applyOnline);
    refreshPending();
    refreshOutlet();
    connect(m_with.sync, &SyncManagerService::onSyncComplete, this, &QivHeader::refreshFromDatabase);

    applyPrinters(m_with.printers->currentStatuses());
    connect(m_with.printers, &MultiPrinterManager::statusesChanged, this, &QivHeader::applyPrinters);
    if (m_with.auth)
        connect(m_with.auth, &AuthProvider::changed, this, &QivHeader::applyUser);
    applyUser();

    // Drawn once here, since the timer first fires after a second and the label would stay blank
    // until then.
    refreshClock();
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &QivHeader::refreshClock);
    m_clockTimer.start();
    applyCompact();
}

QivHeader::~QivHeader() = default;

void QivHeader::build(QWidget *leading, const QList<QWidget *> &actions)
{
    setObjectName(QStringLiteral("qivHeader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The rules find their widgets by object name, so the names set below must stay in step with
    // these selectors.
    setStyleSheet(QStringLiteral(
        "#qivHeader { background: %1; border-bottom: 1px solid %2; }"
        "#outletChip, #statusChip, #printerChip { background: %3; border-radius: 8px; }"
        "#pendingBadge { background: %4; color: white; border: none; border-radius: 10px; padding: 2px 8px;"
        " font-weight: 600; }")
                      .arg(QivTheme::surface().name(), QivTheme::border().name(), QivTheme::inputFill().name(),
                          kHeaderAmber.name()));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, kVerticalInset, 8, kVerticalInset);
    row->setSpacing(8);
    // The leading widget is optional. Like the actions at the end it becomes a child of the
    // header, which then deletes it.
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading);
    }

    m_outletChip = new QFrame(this);
    m_outletChip->setObjectName(QStringLiteral("outletChip"));
    auto *outletRow = new QHBoxLayout(m_outletChip);
    outletRow->setContentsMargins(4, 3, 8, 3);
    outletRow->setSpacing(6);
    m_logo = new QLabel(m_outletChip);
    m_logo->setObjectName(QStringLiteral("outletLogo"));
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    // The label has a picture from the start, whether or not a logo follows.
    m_logo->setPixmap(shopPlaceholder());
    m_outletLabel = new QLabel(m_outletChip);
    m_outletLabel->setObjectName(QStringLiteral("outletName"));
    m_outletLabel->setFont(QivTheme::font(QivTheme::TextStyle::LabelLarge));
    m_outletLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    outletRow->addWidget(m_logo);
    outletRow->addWidget(m_outletLabel, 1);
    row->addWidget(m_outletChip);

    m_statusChip = new QFrame(this);
    m_statusChip->setObjectName(QStringLiteral("statusChip"));
    auto *statusRow = new QHBoxLayout(m_statusChip);
    statusRow->setContentsMargins(10, 3, 10, 3);
    statusRow->setSpacing(8);
    m_clock = new QLabel(m_statusChip);
    m_clock->setObjectName(QStringLiteral("clockLabel"));
    m_onlineDot = new QLabel(m_statusChip);
    m_onlineDot->setObjectName(QStringLiteral("onlineDot"));
    m_onlineDot->setTextFormat(Qt::RichText);
    m_onlineText = new QLabel(m_statusChip);
    m_onlineText->setObjectName(QStringLiteral("onlineLabel"));
    m_userText = new QLabel(m_statusChip);
    m_userText->setObjectName(QStringLiteral("userLabel"));
    m_userText->setStyleSheet(QStringLiteral("font-weight: 600;"));
    statusRow->addWidget(m_clock);
    statusRow->addWidget(divider(m_statusChip));
    statusRow->addWidget(m_onlineDot);
    statusRow->addWidget(m_onlineText);
    statusRow->addWidget(divider(m_statusChip));
    auto *person = new QLabel(m_statusChip);
    person->setObjectName(QStringLiteral("userIcon"));
    person->setPixmap(
        QivIcons::pixmap(QivIcons::Shape::Person, QivTheme::textSecondary(), kHeaderIconSize, devicePixelRatioF()));
    statusRow->addWidget(person);
    statusRow->addWidget(m_userText);
    row->addWidget(m_statusChip);

    // Pushes the badge, the printer chip and the actions to the right end.
    row->addStretch(1);

    m_pendingBadge = new QPushButton(this);
    m_pendingBadge->setObjectName(QStringLiteral("pendingBadge"));
    m_pendingBadge->setCursor(Qt::PointingHandCursor);
    m_pendingBadge->setIcon(QivIcons::icon(QivIcons::Shape::Upload, Qt::white, kHeaderIconSize));
    m_pendingBadge->setIconSize(QSize(kHeaderIconSize, kHeaderIconSize));
    // Hidden by hand because refreshPending() leaves the badge alone when the count equals the
    // stored one.
    m_pendingBadge->setVisible(false);
    // The click does not touch the number shown; refreshPending() updates it at the next
    // onSyncComplete.
    connect(m_pendingBadge, &QPushButton::clicked, this, [this] {
        QIV_DEBUG("Header") << "Pending badge tapped: forcing a full sync";
        m_with.sync->forceFullSync();
    });
    row->addWidget(m_pendingBadge);

    m_printerChip = new QFrame(this);
    m_printerChip->setObjectName(QStringLiteral("printerChip"));
    auto *printerRow = new QHBoxLayout(m_printerChip);
    printerRow->setContentsMargins(8, 3, 8, 3);
    printerRow->setSpacing(4);
    m_printerIcon = new QLabel(m_printerChip);
    m_printerIcon->setObjectName(QStringLiteral("printerIcon"));
    m_printerText = new QLabel(m_printerChip);
    m_printerText->setObjectName(QStringLiteral("printerText"));
    printerRow->addWidget(m_printerIcon);
    printerRow->addWidget(m_printerText);
    row->addWidget(m_printerChip);

    for (QWidget *action : actions) {
        // Null entries are skipped, so a caller may leave an action out by passing null.
        if (!action)
            continue;
        action->setParent(this);
        row->addWidget(action);
    }
}

void QivHeader::refreshFromDatabase()
{
    refreshPending();
    refreshOutlet();
}

void QivHeader::refreshPending()
{
    const Result<int> count = m_with.sync->getPendingSyncCount();
    // On failure the last known count and its badge stay as they are.
    if (!count) {
        QIV_DEBUG("Header") << "Pending count unavailable: " + count.errorMessage();
        return;
    }
    if (*count == m_pendingCount)
        return;
    m_pendingCount = *count;
    m_pendingBadge->setText(QString::number(m_pendingCount));
    m_pendingBadge->setVisible(m_pendingCount > 0);
    // The badge takes its width from the outlet name, so showing it, hiding it or going from 9 to
    // 10 means cutting the name anew.
    elideOutletName();
}

void QivHeader::refreshOutlet()
{
    // OutletInfo holds the outlet_settings row; a blank name shows the product name.
    applyOutlet(m_with.outlet->namaOutlet.trimmed(), m_with.outlet->logoPath);
}

void QivHeader::applyOutlet(QString name, std::optional<QString> logo)
{
    m_outletName = name.trimmed().isEmpty() ? QStringLiteral("QIV POS") : name;
    elideOutletName();
    // An empty path counts as no logo, so a change between the two does not trigger a reload
    // below.
    if (logo && logo->isEmpty())
        logo.reset();
    // The same address is not fetched again on every sync event, whether it loaded or not.
    if (m_logoTried && logo == m_logoPath)
        return;
    // Without the flag, a first call with no logo would look like a repeat, as both paths are then
    // absent. A new picture under an unchanged path is not noticed.
    m_logoTried = true;
    m_logoPath = std::move(logo);
    loadLogo();
}

void QivHeader::loadLogo()
{
    // abort() also emits finished, so the handler below runs for the old reply and schedules its
    // deletion; nothing more has to be freed here.
    if (m_logoReply)
        m_logoReply->abort();
    m_hasLogo = false;
    // The old logo goes at once, and the placeholder stays if the new one cannot be loaded.
    m_logo->setPixmap(shopPlaceholder());
    if (!m_logoPath)
        return;
    // The prefix covers both http and https; any other text is taken as a file path.
    if (!m_logoPath->startsWith(QLatin1String("http"))) {
        QPixmap local;
        if (QFile::exists(*m_logoPath) && local.load(*m_logoPath))
            showLogo(local);
        else
            QIV_DEBUG("Header") << "Logo file unreadable: " + *m_logoPath;
        return;
    }
    QNetworkRequest request { QUrl(*m_logoPath) };
    // This limits the time without any progress, not the length of the whole download.
    request.setTransferTimeout(kLogoTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_logoReply = reply;
    // Bounds the memory a reply can hold. The extra byte lets the handler tell a full-size picture
    // from a larger one: 4194304 bytes pass, 4194305 do not.
    reply->setReadBufferSize(kMaxLogoBytes + 1);
    // With this as context the handler is disconnected when the header is destroyed, so it cannot
    // write to a dead label.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // A reply must not be deleted inside its own signal, so the deletion waits for the event
        // loop.
        reply->deleteLater();
        // A reply that has been replaced must not put its picture over the newer one.
        if (reply != m_logoReply)
            return;
        m_logoReply.clear();
        const QByteArray bytes = reply->read(kMaxLogoBytes + 1);
        QPixmap remote;
        // The tests run from left to right, so decoding is tried only on a reply without error and
        // within the size limit.
        if (reply->error() != QNetworkReply::NoError || bytes.size() > kMaxLogoBytes || !remote.loadFromData(bytes)) {
            QIV_DEBUG("Header") << "Logo download failed: " + reply->errorString();
            return;
        }
        showLogo(remote);
    });
}

void QivHeader::showLogo(const QPixmap &pixmap)
{
    m_hasLogo = true;
    m_logo->setPixmap(roundedLogo(pixmap));
}

void QivHeader::applyUser()
{
    // No auth provider and nobody signed in both arrive as an empty optional, which
    // shortUserName() turns into the text.
    const std::optional<User> user = m_with.auth ? m_with.auth->currentUser() : std::nullopt;
    m_userText->setText(QivHeaderRules::shortUserName(user));
}

void QivHeader::applyOnline(bool online)
{
    m_online = online;
    m_onlineDot->setText(dot(online ? kHeaderGreen : kHeaderRed));
    m_onlineText->setText(online ? QStringLiteral("Online") : QStringLiteral("Offline"));
}

void QivHeader::applyPrinters(const PrinterStatusMap &statuses)
{
    m_printerStatuses = statuses;
    const QivHeaderRules::PrinterChip chip = QivHeaderRules::printerChip(statuses);
    m_printerChip->setVisible(chip.visible);
    // Icon, text and tooltip of a hidden chip are left as they were; they are set again when it
    // next becomes visible.
    if (!chip.visible)
        return;
    // One printer that is not connected is enough to turn the whole chip amber.
    m_printerIcon->setPixmap(chip.allConnected
            ? QivIcons::pixmap(QivIcons::Shape::Printer, kHeaderGreen, kHeaderIconSize, devicePixelRatioF())
            : QivIcons::pixmap(QivIcons::Shape::PrinterOff, kHeaderAmber, kHeaderIconSize, devicePixelRatioF()));
    m_printerText->setText(chip.text);
    m_printerText->setStyleSheet(
        QStringLiteral("color:%1; font-weight:600;").arg((chip.allConnected ? kHeaderGreen : kHeaderAmber).name()));
    m_printerChip->setToolTip(chip.tooltip);
    // A new text changes the chip's width and so the room for the outlet name.
    applyCompact();
}

void QivHeader::refreshClock()
{
    m_clock->setText(QivHeaderRules::clockText(Clock::nowUtc()));
}

void QivHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyCompact();
}

void QivHeader::applyCompact()
{
    // The limit itself still counts as wide.
    m_compact = width() < kCompactBelow;
    m_statusChip->setVisible(!m_compact);
    m_printerText->setVisible(!m_compact);
    // Must come after the visibility changes, because outletRoom() counts just the controls that
    // are showing.
    elideOutletName();
}

// Compact, the chip keeps to 110 pixels; otherwise it may take every pixel
// the other controls leave free (at least 200), so a long outlet name is
// only cut when the line is really full.
void QivHeader::elideOutletName()
{
    // The room can be small or even negative on a crowded row; the lower bound of 200 catches
    // that.
    const int chipWidth = m_compact ? kCompactOutletChip : qMax(kOutletChip, outletRoom());
    m_outletChip->setMaximumWidth(chipWidth);
    // The 20 covers the chip's margins (4 + 8) and spacing (6) with 2 to spare. A 200-pixel chip
    // leaves 154 for the name, a compact one 64.
    const int room = chipWidth - kLogoSize - 20;
    // Cut from the stored full name, not from the label's text, so the name grows back when the
    // room does. The tooltip keeps it whole.
    m_outletLabel->setText(m_outletLabel->fontMetrics().elidedText(m_outletName, Qt::ElideRight, qMax(room, 10)));
    m_outletLabel->setToolTip(m_outletName);
}

// Width left for the outlet chip. With a width of 1000, margins of 16, spacing of 8 and three
// other controls of 400 in total, 1000 - 16 - 400 - 24 leaves 560.
int QivHeader::outletRoom() const
{
    // The cast holds because build() installs a QHBoxLayout; it must run before this.
    auto *row = static_cast<QHBoxLayout *>(layout());
    const QMargins margins = row->contentsMargins();
    int used = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        QWidget *widget = row->itemAt(i)->widget();
        // The stretch has no widget and is skipped. isVisibleTo() also gives the right answer
        // before the header itself is on screen, when isVisible() would be false.
        if (!widget || widget == m_outletChip || !widget->isVisibleTo(this))
            continue;
        // The wanted width is used, since the current one may already be squeezed or not yet laid
        // out.
        used += widget->sizeHint().width();
        ++shown;
    }
    // The spacing on both sides of every control, the outlet chip included.
    used += row->spacing() * shown;
    return width() - used;
}
