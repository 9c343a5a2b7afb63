/*
 * Builds the sync page once as three stacked cards and afterwards repaints those same widgets from
 * SyncDataState. A click on the button goes straight to the state's startSync; the state answers
 * with changed, which runs refresh, or noticeReady, which runs showNotice. The build methods store
 * the labels, bar, button and module rows that refresh writes to without null checks, so the cards
 * must exist before the first refresh. The small drawing functions at the top supply the icons,
 * and the status helpers turn a module's optional result into a colour and a picture.
 */
#include "features/settings/sync_data_page.h"

#include "features/settings/settings_card.h"
#include "features/settings/sync_data_state.h"
#include "services/settings/manual_sync.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

using namespace Qt::StringLiterals;

// Two arrows chasing each other round a circle.
QPixmap syncArrows(const QColor &colour, int size)
{
    // Qt counts arc angles in sixteenths of a degree, hence the * 16. The arcs run from 30 to 180
    // and from 210 to 360 degrees, leaving two gaps of 30 degrees; each polyline bends near the
    // start of an arc to form its arrow head.
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        painter.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        painter.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        painter.drawPolyline(QPolygonF({ QPointF(20, 4), QPointF(19, 9), QPointF(14, 8) }));
        painter.drawPolyline(QPolygonF({ QPointF(4, 20), QPointF(5, 15), QPointF(10, 16) }));
    });
}

// A cloud with the sync arrows inside.
QPixmap cloudSync(const QColor &colour, int size)
{
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        QPainterPath cloud;
        // The outline starts at the bottom left, goes over the top and ends at (17.5, 19);
        // closeSubpath then draws the flat base back to (7, 19).
        cloud.moveTo(7, 19);
        cloud.cubicTo(3.5, 19, 2, 16.5, 2.5, 14);
        cloud.cubicTo(3, 11.5, 5.5, 10.5, 7, 11);
        cloud.cubicTo(7.5, 6.5, 11, 4.5, 14, 5);
        cloud.cubicTo(17.5, 5.5, 19, 8.5, 19, 10.5);
        cloud.cubicTo(21.5, 11, 22.5, 13.5, 22, 15.5);
        cloud.cubicTo(21.5, 17.5, 20, 19, 17.5, 19);
        cloud.closeSubpath();
        painter.drawPath(cloud);
        // The same two arcs as in syncArrows, on a circle of radius 3 and without heads.
        painter.drawArc(QRectF(9, 10, 6, 6), 30 * 16, 150 * 16);
        painter.drawArc(QRectF(9, 10, 6, 6), 210 * 16, 150 * 16);
    });
}

QPixmap lightBulb(const QColor &colour, int size)
{
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        QPainterPath bulb;
        // Both sides mirror each other about x = 12. Closing the path draws the neck from x = 15
        // back to 9, and the two shorter lines below it form the screw base.
        bulb.moveTo(9, 16);
        bulb.cubicTo(9, 13.5, 5.5, 12, 5.5, 8.5);
        bulb.cubicTo(5.5, 5, 8.5, 2.5, 12, 2.5);
        bulb.cubicTo(15.5, 2.5, 18.5, 5, 18.5, 8.5);
        bulb.cubicTo(18.5, 12, 15, 13.5, 15, 16);
        bulb.closeSubpath();
        painter.drawPath(bulb);
        painter.drawLine(QPointF(9.5, 19), QPointF(14.5, 19));
        painter.drawLine(QPointF(10.5, 21.5), QPointF(13.5, 21.5));
    });
}

QPixmap phone(const QColor &colour, int size)
{
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        painter.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2, 2);
        painter.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
    });
}

// Nine small squares: the apps grid.
QPixmap appsGrid(const QColor &colour, int size)
{
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                painter.drawRect(QRectF(4 + column * 6.5, 4 + row * 6.5, 3, 3));
        }
    });
}

QLabel *iconLabel(const QPixmap &pixmap)
{
    // Made without a parent: the layout that takes the label gives it one. The fixed size keeps a
    // layout from stretching the icon's cell.
    auto *label = new QLabel;
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.size());
    return label;
}

QFrame *tintedBox(const char *name, const QString &fillRole, const QString &borderRole)
{
    auto *box = new QFrame;
    // The name must be set before the style sheet, which selects by it. QLabel is itself a QFrame,
    // so a plain QFrame rule would also draw this border round the labels inside the box.
    box->setObjectName(QString::fromLatin1(name));
    box->setStyleSheet(
        QivTheme::css(u"QFrame#%1 { background: @%2; border: 1px solid @%3; border-radius: @radiusButton; }"_s.arg(
            box->objectName(), fillRole, borderRole)));
    return box;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    return line;
}

// Gives a theme token, not a colour, so the caller has to pass it through QivTheme::css. An empty
// status means the module has not run, which is kept apart from a failure.
QString statusColour(const std::optional<bool> &status)
{
    if (!status)
        return u"@textFaint"_s;
    return *status ? u"@emerald"_s : u"@error"_s;
}

QPixmap statusIcon(const std::optional<bool> &status)
{
    const QColor colour = !status ? QivTheme::textFaint() : (*status ? QivTheme::emerald() : QivTheme::error());
    // A module that has not run gets a hollow circle. Returning here also guarantees that the
    // dereference below has a value.
    if (!status) {
        return QivIcons::strokeCanvas(
            18, 1.0, colour, [](QPainter &painter) { painter.drawEllipse(QRectF(3, 3, 18, 18)); });
    }
    return QivIcons::pixmap(
        *status ? QivIcons::Shape::CheckCircleFilled : QivIcons::Shape::CrossCircleFilled, colour, 18);
}

} // namespace

// The page keeps a reference to the state, so the state must outlive it. The signals are connected
// before loadDeviceInfo so that a change it announces is not missed, and the closing refresh fills
// the page even if nothing was announced.
SyncDataPage::SyncDataPage(SyncDataState &state, Collaborators with, QWidget *parent)
    : QWidget(parent), m_state(state), m_with(std::move(with))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildManualCard());
    layout->addWidget(buildInfoCard());
    layout->addWidget(buildDeviceCard());
    layout->addStretch(1);

    // With this page as receiver, Qt drops both connections when the page is destroyed, so a sync
    // that runs on in the state does not call into a deleted page.
    connect(&m_state, &SyncDataState::changed, this, &SyncDataPage::refresh);
    connect(&m_state, &SyncDataState::noticeReady, this, &SyncDataPage::showNotice);
    m_state.loadDeviceInfo();
    refresh();
}

// Lays out the status box, the button and the result list. The status line, step label, button and
// chips get no text here; refresh supplies it.
QWidget *SyncDataPage::buildManualCard()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QFrame *status = tintedBox("syncStatusBox", u"blueFill"_s, u"blue"_s);
    auto *statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(14, 12, 14, 12);
    statusLayout->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(iconLabel(cloudSync(QivTheme::blue(), 20)));
    auto *title = new QLabel(u"Status Sinkronisasi"_s);
    title->setStyleSheet(QivTheme::css(u"font-weight: 700; color: @blueDeep; border: none;"_s));
    head->addWidget(title, 1);
    statusLayout->addLayout(head);
    m_statusLine = new QLabel;
    m_statusLine->setObjectName(u"syncStatusLine"_s);
    QivTheme::setRole(m_statusLine, QivTheme::Role::Strong);
    statusLayout->addWidget(m_statusLine);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(u"syncProgressBar"_s);
    // QProgressBar takes whole numbers, so the run's fraction is shown in thousandths to move
    // smoothly.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    m_progressBar->setStyleSheet(
        QivTheme::css(u"QProgressBar { background: @border; border: none; border-radius: 3px; }"
                      "QProgressBar::chunk { background: @blue; border-radius: 3px; }"_s));
    statusLayout->addWidget(m_progressBar);
    m_stepLabel = new QLabel;
    m_stepLabel->setObjectName(u"syncStepLabel"_s);
    m_stepLabel->setWordWrap(true);
    QivTheme::setRole(m_stepLabel, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    statusLayout->addWidget(m_stepLabel);
    layout->addWidget(status);

    m_syncButton = new QPushButton;
    m_syncButton->setObjectName(u"syncNowButton"_s);
    m_syncButton->setMinimumHeight(46);
    m_syncButton->setCursor(Qt::PointingHandCursor);
    m_syncButton->setStyleSheet(
        QivTheme::css(u"QPushButton { background: @blue; color: white; border: none; border-radius: @radiusButton; "
                      u"font-weight: 700; }"
                      "QPushButton:disabled { background: @slateBorder; color: @textStrong; }"_s));
    // The page does not lock the button itself: it is disabled by refresh once the state reports
    // that a run is going.
    connect(m_syncButton, &QPushButton::clicked, &m_state, &SyncDataState::startSync);
    layout->addWidget(m_syncButton);

    m_detail = new QWidget;
    m_detail->setObjectName(u"syncDetail"_s);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 4, 0, 0);
    detailLayout->setSpacing(8);
    auto *heading = new QLabel(u"Detail Sinkronisasi"_s);
    QivTheme::setRole(heading, QivTheme::Role::Title, QivTheme::FontSize::Base);
    detailLayout->addWidget(heading);
    QFrame *box = tintedBox("syncDetailBox", u"surfaceMuted"_s, u"border"_s);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(8);
    // The index ties three things together: the module in ManualSync::modules(), its slot in
    // m_rows and its status in refresh. m_rows has eight slots, so kModuleCount must not exceed
    // eight without enlarging it.
    for (int i = 0; i < ManualSync::kModuleCount; ++i) {
        // The line goes in just before the row at kFirstUpload, parting the uploads from the rows
        // above.
        if (i == ManualSync::kFirstUpload)
            rows->addWidget(divider());
        auto *row = new QWidget;
        row->setObjectName(u"moduleRow_%1"_s.arg(i));
        auto *grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(2);
        ModuleRow &parts = m_rows[i];
        parts.icon = new QLabel;
        parts.icon->setFixedSize(18, 18);
        grid->addWidget(parts.icon, 0, 0);
        auto *label = new QLabel(QString(ManualSync::modules()[i].rowLabel));
        QivTheme::setRole(label, QivTheme::Role::Body);
        grid->addWidget(label, 0, 1);
        parts.chip = new QLabel;
        parts.chip->setObjectName(u"moduleChip_%1"_s.arg(i));
        grid->addWidget(parts.chip, 0, 2, Qt::AlignRight);
        parts.error = new QLabel;
        parts.error->setObjectName(u"moduleError_%1"_s.arg(i));
        parts.error->setWordWrap(true);
        parts.error->setStyleSheet(QivTheme::errorTextStyle() + u" font-size: 11px; border: none;"_s);
        // The error sits on a second grid row, starting under the label and spanning the chip's
        // column too, so a long message can wrap without pushing the chip aside.
        grid->addWidget(parts.error, 1, 1, 1, 2);
        grid->setColumnStretch(1, 1);
        rows->addWidget(row);
    }
    detailLayout->addWidget(box);
    layout->addWidget(m_detail);

    return SettingsCard::make(syncArrows(QivTheme::primary(), 22), u"Sinkronisasi Manual"_s, body);
}

QWidget *SyncDataPage::buildInfoCard()
{
    QFrame *box = tintedBox("syncInfoBox", u"blueFill"_s, u"blue"_s);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(lightBulb(QivTheme::amber(), 22)), 0, Qt::AlignTop);
    // The label is set to rich text below, so this string is HTML: a literal ampersand has to be
    // written as an entity, and line breaks as tags.
    auto *text = new QLabel(
        u"<b>Otomatis via Login</b><br>Sistem POS akan mendownload versi data terbaru setiap kali kasir melakukan "
        "login ke aplikasi.<br><br><b>Informasi Terkirim</b><br>Transaksi dan absen offline akan otomatis dikirim "
        "(di-push) ke backend saat ada koneksi internet. Tombol sinkronisasi manual memastikan seluruh antrian "
        "ditarik &amp; didorong serentak."_s);
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    QivTheme::setRole(text, QivTheme::Role::Strong);
    layout->addWidget(text, 1);
    return SettingsCard::make(
        QivIcons::pixmap(QivIcons::Shape::InfoCircleFilled, QivTheme::primary(), 22), u"Informasi Sinkronisasi"_s, box);
}

QWidget *SyncDataPage::buildDeviceCard()
{
    QFrame *box = tintedBox("syncDeviceBox", u"surfaceMuted"_s, u"border"_s);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(8);
    // Returns the row together with its value label: the caller must add the row to a layout,
    // which gives the labels their parent, and keep the label so that refresh can fill it.
    const auto infoRow = [](const QPixmap &icon, const QString &label, const char *name) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(iconLabel(icon));
        auto *caption = new QLabel(label);
        QivTheme::setRole(caption, QivTheme::Role::Caption);
        row->addWidget(caption);
        auto *value = new QLabel;
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QivTheme::setRole(value, QivTheme::Role::Label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The stretch gives the value the rest of the width, so its right alignment puts it at the
        // card's edge.
        row->addWidget(value, 1);
        return std::pair { row, value };
    };
    auto [idRow, idValue] = infoRow(
        QivIcons::pixmap(QivIcons::Shape::Fingerprint, QivTheme::textSecondary(), 18), u"Device ID"_s, "deviceIdValue");
    layout->addLayout(idRow);
    layout->addWidget(divider());
    auto [versionRow, versionValue]
        = infoRow(appsGrid(QivTheme::textSecondary(), 18), u"Versi Aplikasi"_s, "appVersionValue");
    layout->addLayout(versionRow);
    m_deviceId = idValue;
    m_appVersion = versionValue;
    return SettingsCard::make(phone(QivTheme::primary(), 22), u"Informasi Perangkat"_s, box);
}

void SyncDataPage::showEvent(QShowEvent *event)
{
    // No timer runs on this page, so while it stays open the relative time is renewed only when
    // the state reports a change.
    QWidget::showEvent(event);
    // "n menit lalu" moves on while the page is away.
    refresh();
}

// Sets the whole page from the state instead of tracking what changed, so it may be called at any
// time after the cards are built, and as often as needed.
void SyncDataPage::refresh()
{
    const ManualSync::Progress &progress = m_state.progress();
    if (progress.isSyncing) {
        m_statusLine->setText(u"Harap tunggu, sedang menyinkronkan data..."_s);
    } else {
        m_statusLine->setText(u"Terakhir sinkronisasi: "_s
            + (progress.lastSyncAt ? ManualSync::formatSyncTime(*progress.lastSyncAt, m_with.now())
                                   : u"Belum pernah"_s));
    }
    m_progressBar->setVisible(progress.isSyncing);
    // The fraction is expected within 0 to 1: 0.375 gives 375, and 0.9996 is cut to 999, so the
    // bar fills only at 1. QProgressBar ignores a value outside its range.
    m_progressBar->setValue(int(progress.fraction * 1000));
    // The closing text stays under the status line once the run has ended,
    // so the operator sees why it stopped.
    m_stepLabel->setText(progress.stepLabel);
    m_stepLabel->setVisible(!progress.stepLabel.isEmpty());
    m_syncButton->setEnabled(!progress.isSyncing);
    m_syncButton->setText(progress.isSyncing ? u"Sinkronisasi Berjalan..."_s : u"Sinkronisasi Sekarang"_s);
    // Called on every refresh, not only when a run starts or ends, so m_spin is handed over each
    // time to carry the animation between calls.
    QivSpinner::setBusy(
        m_syncButton, m_spin, progress.isSyncing, QivTheme::textStrong(), QIcon(syncArrows(QivTheme::onPrimary(), 20)));

    // The rows below are updated even while the list is hidden, so it is already current when it
    // appears.
    m_detail->setVisible(progress.hasResults());
    for (int i = 0; i < ManualSync::kModuleCount; ++i) {
        // Three cases: empty is not run, true is success, false is failure. A false status, for
        // example, gives the cross icon, "Gagal" in @error on @dangerFill, and the error line if
        // there is a text.
        const std::optional<bool> &status = progress.moduleStatus[i];
        ModuleRow &row = m_rows[i];
        row.icon->setPixmap(statusIcon(status));
        row.chip->setText(!status ? u"Belum dijalankan"_s : (*status ? u"Berhasil"_s : u"Gagal"_s));
        const QString colour = statusColour(status);
        row.chip->setStyleSheet(
            QivTheme::css(u"color: %1; background: %2; border: none; border-radius: @radiusChip; "
                          "padding: 2px 8px; font-size: @fontXs; font-weight: 600;"_s)
                .arg(QivTheme::css(colour),
                    QivTheme::css(!status ? u"@subtleFill"_s : (*status ? u"@successTint"_s : u"@dangerFill"_s))));
        // Comparing the optional with false matches only a module that ran and failed; an empty
        // one is not equal to false. Writing !status here would pick the modules not yet run
        // instead.
        const QString error = status == false ? progress.moduleErrors.value(ManualSync::modules()[i].key) : QString();
        row.error->setText(error);
        // A failure stored without a text yields an empty string, so its line is hidden and the
        // row keeps to one line.
        row.error->setVisible(!error.isEmpty());
    }
    // Read again on each refresh, so a value that reaches the state after the page was built shows
    // with the next change.
    m_deviceId->setText(m_state.deviceIdLabel());
    m_appVersion->setText(m_state.appVersionLabel());
}

void SyncDataPage::showNotice(bool success, const QString &text, int durationMs)
{
    const QivDialogType type = success ? QivDialogType::success : QivDialogType::error;
    // Zero or a negative duration means the caller has no wish, and the snack bar's own default
    // applies.
    if (durationMs > 0)
        QivSnackBar::show(this, text, type, durationMs);
    else
        QivSnackBar::show(this, text, type);
}
