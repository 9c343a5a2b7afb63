/*
 * Builds a modal card that shows one stored shift's figures next to the check boxes for reprinting
 * its report. The constructor copies the shift into m_shift, from which summaryPanel() reads the
 * stored totals, while the sales figures come from the breakdown passed in, which is used only
 * during construction. arrange() then fits the card to the window and runs again on each resize.
 * The reprint button reads the boxes through options(), accepts the dialog and emits
 * reprintRequested, so the printing itself is left to the receiver.
 */
#include "features/cash_register/shift_detail_dialog.h"

#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/dialog_card.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Plain text is forced, so a cashier name holding markup characters is shown as typed and not
// rendered as rich text. The label has no parent yet; it gets one when its layout is attached to a
// widget.
QLabel *detailLabel(const QString &text, const QString &style, const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A grey label on the left, the value on the right.
void detailRow(QVBoxLayout *column, const QString &label, const QString &value, const QString &name, bool bold = false,
    const QColor &colour = {})
{
    auto *row = new QHBoxLayout;
    row->addWidget(detailLabel(label, QivTheme::secondaryTextStyle()));
    row->addStretch(1);
    // An invalid colour, which is what the default argument gives, stands for the normal text
    // colour.
    const QString colourCss = QivTheme::hex(colour.isValid() ? colour : QivTheme::textOnSurface());
    row->addWidget(detailLabel(value,
        QStringLiteral("color: %1; %2").arg(colourCss, bold ? QStringLiteral("font-weight: 700;") : QString()), name));
    column->addLayout(row);
}

void detailDivider(QVBoxLayout *column)
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    column->addWidget(line);
}

QString detailTime(const QString &stored)
{
    // The order matters: the stored text is parsed first, then moved to the outlet's zone, and
    // only then formatted, so the clock time shown is the outlet's.
    return DateFormatter::formatDateTime(DateFormatter::inOutletZone(IsoTime::parse(stored)));
}

} // namespace

ShiftDetailDialog::ShiftDetailDialog(
    QWidget *context, const ShiftRecord &shift, const ShiftHistoryRules::Breakdown &breakdown)
    : QivModalBarrier(context), m_shift(shift)
{
    setObjectName(QStringLiteral("shiftDetailDialog"));
    // Each button names its text colour: the application's button look is
    // white text on a filled violet block.
    setStyleSheet(QivTheme::css(QStringLiteral("QPushButton#closeButton { border: 1px solid @borderStrong;"
                                               " border-radius: @radiusChip; background: white; color: @textStrong;"
                                               " font-weight: 600; padding: 0 16px; }"
                                               "QPushButton#reprintButton { background: @primary; border: none;"
                                               " color: white; font-weight: 600; padding: 0 16px;"
                                               " border-radius: @radiusChip; }"
                                               "QPushButton#reprintButton:disabled { background: @primaryMuted; }")));
    const DialogCard card = DialogCard::make(QStringLiteral("shiftDetailCard"), 16, 16);
    m_card = card.frame;

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(card.frame);
    icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::History, QivTheme::primary(), 24));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(detailLabel(QStringLiteral("Laporan Shift"), QivTheme::titleStyle(18)));
    // A shift that is still active shows that state in place of the cashier's name; a closed one
    // without a name shows "-".
    titles->addWidget(detailLabel(ShiftHistoryRules::isActive(shift) ? QStringLiteral("Shift masih aktif")
                                                                     : shift.cashierName.value_or(QStringLiteral("-")),
        QivTheme::captionStyle(13), QStringLiteral("detailSubtitle")));
    header->addLayout(titles, 1);
    auto *close = CatalogueFormParts::iconButton(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textStrong(), 20),
        QStringLiteral("closeIcon"), QSize(36, 36), card.frame);
    close->setToolTip(QStringLiteral("Tutup"));
    connect(close, &QPushButton::clicked, this, &ShiftDetailDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    card.column->addLayout(header);

    // A plain QBoxLayout and not a QHBoxLayout, because arrange() turns its direction when the
    // card gets narrow.
    m_panels = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *scroll = new QScrollArea(card.frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    // Only the figures scroll; the options sit outside the scroll area and stay in view however
    // long the summary gets.
    scroll->setWidget(summaryPanel(breakdown));
    m_panels->addWidget(scroll, 3);
    // The line between the panels gets its size from arrange(), since it is vertical or horizontal
    // depending on how they stand.
    m_rule = new QFrame(card.frame);
    QivTheme::setRole(m_rule, QivTheme::Role::Divider);
    m_panels->addWidget(m_rule);
    m_panels->addWidget(optionsPanel(), 2);
    card.column->addLayout(m_panels, 1);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Tutup"), card.frame);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setMinimumHeight(40);
    connect(m_close, &QPushButton::clicked, this, &ShiftDetailDialog::reject);
    footer->addWidget(m_close);
    m_reprint = new QPushButton(
        QivIcons::icon(QivIcons::Shape::Printer, Qt::white, 18), QStringLiteral("Cetak Ulang"), card.frame);
    m_reprint->setObjectName(QStringLiteral("reprintButton"));
    m_reprint->setMinimumHeight(40);
    connect(m_reprint, &QPushButton::clicked, this, [this] {
        // Both buttons go dead first, so a second tap cannot ask for another reprint while the
        // dialog is closing.
        m_close->setEnabled(false);
        m_reprint->setEnabled(false);
        // Options and shift are copied into locals before accept(), so what is emitted afterwards
        // no longer depends on the check boxes or members of a dialog that has been closed.
        const ShiftHistoryRules::ReprintOptions chosen = options();
        const ShiftRecord shift = m_shift;
        accept();
        Q_EMIT reprintRequested(shift, chosen);
    });
    footer->addWidget(m_reprint);
    card.column->addLayout(footer);

    setMaxCardWidth(kMaxWidth);
    setCard(card.frame);
    // Needs m_card, m_panels and m_rule, so it comes after all of them are built; it gives the
    // layout a valid direction before any resize arrives.
    arrange();
}

// Fills the column from top to bottom, so the order of the calls is the order on screen. It reads
// m_shift, which the constructor has to set beforehand.
QWidget *ShiftDetailDialog::summaryPanel(const ShiftHistoryRules::Breakdown &b)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("summaryPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 8, 0);
    column->addWidget(detailLabel(QStringLiteral("Ringkasan Shift"), QivTheme::titleStyle(15)));
    detailRow(column, QStringLiteral("Kasir"), m_shift.cashierName.value_or(QStringLiteral("-")),
        QStringLiteral("detailCashier"));
    detailRow(column, QStringLiteral("Waktu Buka"), detailTime(m_shift.startTime), QStringLiteral("detailStart"));
    // A shift without an end time gets no closing row at all, not an empty one.
    if (m_shift.endTime)
        detailRow(column, QStringLiteral("Waktu Tutup"), detailTime(*m_shift.endTime), QStringLiteral("detailEnd"));
    detailDivider(column);
    detailRow(column, QStringLiteral("Total Penjualan"), CurrencyFormatter::format(m_shift.totalSales),
        QStringLiteral("detailTotalSales"), true, QivTheme::primary());
    detailRow(column, QStringLiteral("Jumlah Transaksi"), QString::number(m_shift.totalTransactions),
        QStringLiteral("detailCount"));
    detailDivider(column);
    detailRow(column, QStringLiteral("Kas Awal"), CurrencyFormatter::format(m_shift.startingCash),
        QStringLiteral("detailStartingCash"));
    detailRow(column, QStringLiteral("Kas Akhir (Fisik)"), CurrencyFormatter::format(m_shift.actualCash),
        QStringLiteral("detailActualCash"));
    // The sign picks the colour: 5000 over is shown in the success colour, -5000 in the danger
    // colour, and exactly 0 in the normal text colour.
    const QColor differenceColour = m_shift.difference > 0 ? QivTheme::success()
        : m_shift.difference < 0                           ? QivTheme::danger()
                                                           : QivTheme::textOnSurface();
    detailRow(column, QStringLiteral("Selisih"), CurrencyFormatter::format(m_shift.difference),
        QStringLiteral("detailDifference"), false, differenceColour);
    detailDivider(column);
    detailRow(column, QStringLiteral("Transaksi Selesai"), QString::number(b.completed), QStringLiteral("detailDone"));
    // From here on, rows for unpaid sales, refunds and the single payment methods appear only
    // above zero, which keeps the summary short.
    if (b.unpaid > 0)
        detailRow(column, QStringLiteral("Belum Bayar"), QString::number(b.unpaid), QStringLiteral("detailUnpaid"));
    detailDivider(column);
    detailRow(column, QStringLiteral("Tunai Bersih"), CurrencyFormatter::format(b.cash), QStringLiteral("detailCash"),
        false, QivTheme::success());
    detailRow(column, QStringLiteral("Non-Tunai"), CurrencyFormatter::format(b.nonCash()),
        QStringLiteral("detailNonCash"), false, QivTheme::primary());
    if (b.refund > 0)
        detailRow(column, QStringLiteral("Refund"), CurrencyFormatter::format(b.refund), QStringLiteral("detailRefund"),
            false, QivTheme::danger());
    const std::pair<const char *, double> subLines[]
        = { { "QRIS", b.qris }, { "Debit", b.debit }, { "Kredit", b.kredit }, { "Transfer", b.transfer } };
    // The label serves twice, as the visible text and as the end of the object name, so "QRIS"
    // gives detailSub_QRIS; renaming one changes the other.
    for (const auto &[label, amount] : subLines) {
        if (amount > 0)
            detailRow(column, QStringLiteral("  · ") + QString::fromUtf8(label), CurrencyFormatter::format(amount),
                QStringLiteral("detailSub_") + QString::fromUtf8(label));
    }
    column->addStretch(1);
    return panel;
}

QWidget *ShiftDetailDialog::optionsPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("optionsPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 0, 0, 0);
    column->addWidget(detailLabel(QStringLiteral("Pilihan Cetak"), QivTheme::titleStyle(15)));
    // Adding the box to the column also hands it to the panel, which owns it from then on; the
    // returned pointer is kept only for reading its state later.
    const auto option = [column](const QString &text, const QString &name, bool on) {
        auto *box = new QCheckBox(text);
        box->setObjectName(name);
        box->setChecked(on);
        box->setCursor(Qt::PointingHandCursor);
        column->addWidget(box);
        return box;
    };
    // Products and cash-out details start ticked, the extra notes do not; these starting values
    // are what a reprint uses if nothing is touched.
    m_products = option(QStringLiteral("Cetak produk terjual"), QStringLiteral("productsOption"), true);
    m_extras = option(QStringLiteral("Cetak catatan ekstra"), QStringLiteral("extrasOption"), false);
    m_cashOut = option(QStringLiteral("Cetak rincian kas keluar"), QStringLiteral("cashOutOption"), true);
    column->addStretch(1);
    return panel;
}

ShiftHistoryRules::ReprintOptions ShiftDetailDialog::options() const
{
    // The values go in by position, cash out first and products last, which is the reverse of the
    // order on the panel. All three are bool, so a swap would still compile.
    return { m_cashOut->isChecked(), m_extras->isChecked(), m_products->isChecked() };
}

void ShiftDetailDialog::resizeEvent(QResizeEvent *event)
{
    QivModalBarrier::resizeEvent(event);
    arrange();
}

void ShiftDetailDialog::arrange()
{
    // The card may take 85 % of the height but its limit never drops below 200: a height of 800
    // gives 680, while 200 would give 170 and is raised to 200.
    m_card->setMaximumHeight(qMax(200, int(height() * kMaxHeight)));
    // The width left inside the card after the outer margin of 48 and the padding of 16 on each
    // side. A width of 1024 gives min(976, 720) - 32 = 688, so the panels stand side by side; 580
    // gives exactly 500, which is not above the limit, so they are stacked.
    const int inside = qMin(width() - 48, kMaxWidth) - 32;
    const bool sideBySide = inside > kSideBySideAbove;
    m_panels->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Minimum and maximum are both set on each pass, because the line has to be 1 pixel thick in
    // the current direction and free to stretch in the other, whatever the previous direction left
    // behind.
    m_rule->setMinimumSize(sideBySide ? QSize(1, 0) : QSize(0, 1));
    m_rule->setMaximumSize(sideBySide ? QSize(1, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, 1));
}
