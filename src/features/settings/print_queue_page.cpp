/*
 * Draws the print queue as a column of tiles and acts on it through the printer manager. The
 * constructor builds the fixed parts (counter, clear button, row container, refresh button) and
 * then calls refresh(), which fetches the jobs, empties the row container and fills it with new
 * tiles or a single placeholder. Cancelling and clearing each ask the manager first and then go
 * through refresh(), so a tile is replaced and not edited in place. The helpers at the top paint
 * the icons and pick the badge colours.
 */
#include "features/settings/print_queue_page.h"

#include "features/settings/settings_card.h"
#include "printing/multi_printer_manager.h"
#include "services/settings/print_queue_view.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/date_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum class QueueGlyph { Queue, Clean, Refresh, Cancel };

// The drawing coordinates do not depend on the requested size: callers ask for 18 or 22 with the
// same figures, and size and ratio go only to strokeCanvas. The outer lambda runs once for each
// ratio that iconAtBothDensities passes in.
QIcon queueIcon(QueueGlyph glyph, const QColor &color, int size)
{
    return QivIcons::iconAtBothDensities([&](qreal ratio) {
        return QivIcons::strokeCanvas(size, ratio, color, [glyph](QPainter &p) {
            switch (glyph) {
            case QueueGlyph::Queue:
                // Stacked sheets: the tickets waiting in line.
                p.drawRoundedRect(QRectF(7, 3, 13, 14), 1.5, 1.5);
                // An open L along the left and bottom, so the rear sheet shows only where the
                // front one does not cover it.
                p.drawPolyline(QPolygonF({ QPointF(4, 7), QPointF(4, 20.5), QPointF(16, 20.5) }));
                p.drawLine(QPointF(10.5, 8), QPointF(16.5, 8));
                p.drawLine(QPointF(10.5, 12), QPointF(16.5, 12));
                break;
            case QueueGlyph::Clean: {
                // A broom.
                p.drawLine(QPointF(17, 3), QPointF(12, 12));
                QPainterPath head;
                head.moveTo(9, 11);
                head.lineTo(15.5, 14.5);
                head.lineTo(12.5, 21);
                head.lineTo(4, 17);
                head.closeSubpath();
                p.drawPath(head);
                p.drawLine(QPointF(8, 19), QPointF(10, 15.5));
                break;
            }
            case QueueGlyph::Refresh:
                // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
                // o'clock. This one starts at 45 degrees and spans 290, ending at 335, which
                // leaves a gap of 70 degrees on the right. The polyline below puts the arrowhead
                // at the 45 degree end.
                p.drawArc(QRectF(4.5, 4.5, 15, 15), 45 * 16, 290 * 16);
                p.drawPolyline(QPolygonF({ QPointF(17.5, 3), QPointF(17.6, 7.3), QPointF(13.3, 7.4) }));
                break;
            case QueueGlyph::Cancel:
                p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
                p.drawLine(QPointF(9, 9), QPointF(15, 15));
                p.drawLine(QPointF(15, 9), QPointF(9, 15));
                break;
            }
        });
    });
}

// The neutral tone leaves the switch and shares the return at the end, so the grey text colour is
// also the fallback. With no default label, the compiler can warn when a new tone is not handled.
QColor toneColour(PrintQueueTile::Tone tone)
{
    switch (tone) {
    case PrintQueueTile::Tone::waiting:
        return QivTheme::amber();
    case PrintQueueTile::Tone::working:
        return QivTheme::primary();
    case PrintQueueTile::Tone::done:
        return QivTheme::emerald();
    case PrintQueueTile::Tone::failed:
        return QivTheme::error();
    case PrintQueueTile::Tone::neutral:
        break;
    }
    return QivTheme::textSecondary();
}

// A small label on a light tint of its colour.
QLabel *badge(const QString &text, const QColor &colour, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // The tint is the label's own colour at alpha 31 of 255, about 12 percent, with the full
    // colour used for the text. Each arg() fills the lowest placeholder left, so the calls must
    // stay in the order red, green, blue, hex.
    label->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(%1, %2, %3, 31); color: %4; border-radius: 6px; padding: 2px 8px;"
                       " font-size: 11px; font-weight: 600; }")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(QivTheme::hex(colour)));
    return label;
}

} // namespace

PrintQueuePage::PrintQueuePage(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_collaborators(collaborators)
{
    // The manager is needed at once: the refresh() that ends this constructor already reads the
    // queue through it.
    Q_ASSERT(m_collaborators.printers);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *summary = new QHBoxLayout;
    m_activeCount = new QLabel(card);
    m_activeCount->setObjectName(QStringLiteral("activeCount"));
    QivTheme::setRole(m_activeCount, QivTheme::Role::Caption);
    // The stretch of 1 gives the counter all spare width and keeps the clear button at the right
    // edge.
    summary->addWidget(m_activeCount, 1);
    auto *clear = new QPushButton(QStringLiteral("Bersihkan Selesai"), card);
    clear->setObjectName(QStringLiteral("clearFinished"));
    clear->setIcon(queueIcon(QueueGlyph::Clean, QivTheme::primary(), 18));
    clear->setCursor(Qt::PointingHandCursor);
    QivTheme::setRole(clear, QivTheme::Role::LinkButton);
    connect(clear, &QPushButton::clicked, this, &PrintQueuePage::clearFinished);
    summary->addWidget(clear);
    column->addLayout(summary);

    // This container and its layout last as long as the page; refresh() replaces only what is
    // inside them.
    m_rows = new QWidget(card);
    m_rows->setObjectName(QStringLiteral("queueRows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    column->addWidget(m_rows);

    auto *refreshButton = new QPushButton(QStringLiteral("Refresh"), card);
    refreshButton->setObjectName(QStringLiteral("refresh"));
    refreshButton->setProperty("qivRole", QStringLiteral("outlined"));
    refreshButton->setIcon(queueIcon(QueueGlyph::Refresh, QivTheme::primary(), 18));
    refreshButton->setCursor(Qt::PointingHandCursor);
    refreshButton->setMinimumHeight(40);
    connect(refreshButton, &QPushButton::clicked, this, &PrintQueuePage::refresh);
    column->addWidget(refreshButton);
    outer->addWidget(SettingsCard::make(
        queueIcon(QueueGlyph::Queue, QivTheme::primary(), 22).pixmap(22, 22), QStringLiteral("Antrian Cetak"), card));

    // Must come last, as it writes to the counter label and the row layout created above.
    refresh();
}

void PrintQueuePage::refresh()
{
    // A failed read shows the empty queue, as a queue that cannot be read
    // has nothing the page could offer to cancel.
    const Result<QList<PrintJobRecord>> fetched = m_collaborators.printers->getQueueJobs();
    const QList<PrintJobRecord> jobs = fetched ? fetched.value() : QList<PrintJobRecord>();

    // takeAt(0) shifts the remaining items down, so index 0 is taken until the layout is empty and
    // a null pointer ends the loop.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Gone from sight now, not when the loop next runs.
            widget->hide();
            // Deletion has to wait for the event loop: after a cancel, this runs inside the
            // clicked signal of a button that sits in one of these tiles. Deleting the tile here
            // would destroy the sender while it is still emitting.
            widget->deleteLater();
        }
        // An item taken out of a layout belongs to the caller. Deleting it frees only the layout's
        // wrapper, not the widget, which is handled above.
        delete item;
    }
    // Counts over the whole list, before it is cut to the shown rows, so the number can be larger
    // than the count of active tiles on the page.
    m_activeCount->setText(QString::number(PrintQueueView::activeCount(jobs)) + QStringLiteral(" antrian aktif"));
    if (jobs.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Tidak ada antrian cetak"), m_rows);
        empty->setObjectName(QStringLiteral("emptyQueue"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QivTheme::faintTextStyle() + QStringLiteral(" padding: 24px 0;"));
        m_rowsLayout->addWidget(empty);
        // A child added to a parent that is already visible starts hidden; showing it here spares
        // a wait for the event loop.
        empty->show();
        return;
    }
    // mid() returns what there is when the queue is shorter than the limit, so no length check is
    // needed. The rows keep the order in which the manager returned the jobs.
    for (const PrintJobRecord &job : jobs.mid(0, PrintQueueView::kShownRows)) {
        QWidget *tile = buildTile(job);
        m_rowsLayout->addWidget(tile);
        tile->show();
    }
}

QWidget *PrintQueuePage::buildTile(const PrintJobRecord &job)
{
    // Everything the tile displays, including whether it can be cancelled, is decided by tileFor
    // from the job, the configured printers and the current time. This method only turns the
    // answer into widgets.
    const PrintQueueTile tile = PrintQueueView::tileFor(job, m_collaborators.printers->allPrinters(), Clock::now());
    auto *frame = new QFrame(m_rows);
    frame->setObjectName(QStringLiteral("queueTile"));
    frame->setProperty("jobId", tile.id);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The selector names this frame, so the border and background do not spread to the labels
    // inside it, which a bare rule would cause.
    frame->setStyleSheet(QivTheme::css(
        "#queueTile { background: @surfaceMuted; border: 1px solid @border; border-radius: @radiusButton; }"));
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(12, 10, 8, 10);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);

    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(badge(tile.label, toneColour(tile.tone), QStringLiteral("statusBadge"), frame));
    badges->addWidget(badge(tile.type, QivTheme::textSecondary(), QStringLiteral("typeBadge"), frame));
    // A job for which tileFor gives no role gets two badges instead of an empty third one.
    if (!tile.role.isEmpty())
        badges->addWidget(badge(tile.role, QivTheme::primary(), QStringLiteral("roleBadge"), frame));
    badges->addStretch(1);
    text->addLayout(badges);

    auto *title = new QLabel(tile.title, frame);
    title->setObjectName(QStringLiteral("tileTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Base);
    text->addWidget(title);
    auto *time = new QLabel(DateFormatter::formatDateTime(tile.createdAt), frame);
    time->setObjectName(QStringLiteral("tileTime"));
    QivTheme::setRole(time, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    text->addWidget(time);
    line->addLayout(text, 1);

    if (tile.cancellable) {
        auto *cancel = new QPushButton(frame);
        cancel->setObjectName(QStringLiteral("cancelJob"));
        cancel->setProperty("qivRole", QStringLiteral("icon"));
        cancel->setIcon(queueIcon(QueueGlyph::Cancel, QivTheme::error(), 22));
        cancel->setIconSize(QSize(22, 22));
        cancel->setFixedSize(36, 36);
        cancel->setToolTip(QStringLiteral("Batalkan"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setFlat(true);
        // The handler needs its own copy of the id, because both the tile data and the job
        // reference are gone by the time the button is clicked.
        const QString jobId = tile.id;
        connect(cancel, &QPushButton::clicked, this, [this, jobId] { cancelJob(jobId); });
        line->addWidget(cancel, 0, Qt::AlignVCenter);
    }
    return frame;
}

// The refresh has to follow the cancel, since it rereads the queue and would otherwise draw the
// state from before it.
void PrintQueuePage::cancelJob(const QString &jobId)
{
    // Failures are not reported: the redraw shows the row as it really is.
    (void)m_collaborators.printers->cancelQueueJob(jobId);
    refresh();
}

// Redraws whatever the outcome, so jobs that were not cleared stay in view.
void PrintQueuePage::clearFinished()
{
    (void)m_collaborators.printers->clearCompletedJobs();
    refresh();
}
