/*
 * Lists stored shifts, for one day or without a day filter, and lets one be opened and its report
 * reprinted. m_day is the filter: pickDate() and clearDate() change it and call load(), which
 * fetches into m_shifts, and render() shows the spinner, the list or the empty page from that
 * state. A tap on a row or its print button goes through showDetail() to the dialog, whose signal
 * starts reprint(). That coroutine prepares the report and then waits for the printer.
 */
#include "features/cash_register/shift_history_screen.h"

#include "features/cash_register/shift_detail_dialog.h"
#include "services/shifts/shift_history.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The column widths of the list, in parts of the row.
constexpr int kHistoryColumns[] = { 3, 3, 3, 2, 2, 3 };
// In pixels, unlike the parts above. The header leaves a gap of this width and each row's print
// button is fixed to it, so the captions stay above their columns.
constexpr int kPrintColumnWidth = 56;

// The name is optional and set only when given. Plain text keeps stored cashier names from being
// read as markup.
QLabel *historyLabel(const QString &text, const QString &style, const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A row that opens its shift on a tap anywhere.
class HistoryRowFilter : public QObject
{
public:
    // The row is passed as parent, so the filter is destroyed together with the row it watches.
    HistoryRowFilter(QObject *parent, std::function<void()> onTap) : QObject(parent), m_onTap(std::move(onTap)) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts on the release and swallows it; all other events go on as usual. Labels inside the
        // row ignore mouse events, so a tap on them reaches the row too, while the print button
        // handles its own click and does not open the shift twice.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_onTap();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

// Stacks the time above the date. A missing value, as for a shift that has not ended, becomes a
// single "-".
QWidget *timeCell(const std::optional<QString> &stored)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!stored) {
        column->addWidget(historyLabel(QStringLiteral("-"), QivTheme::css(QStringLiteral("color: @textOnSurface;"))));
        return cell;
    }
    const QDateTime time = DateFormatter::inOutletZone(IsoTime::parse(*stored));
    column->addWidget(
        historyLabel(DateFormatter::formatTime(time), QivTheme::css(QStringLiteral("color: @textOnSurface;"))));
    column->addWidget(historyLabel(DateFormatter::formatDate(time), QivTheme::captionStyle(11)));
    return cell;
}

} // namespace

// The filter starts on the current day, so the first list is today's and not the whole history.
// The history collaborator must be set, because the constructor already loads.
ShiftHistoryScreen::ShiftHistoryScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators)), m_day(Clock::now().date())
{
    setObjectName(QStringLiteral("ShiftHistoryScreen"));
    // Without a picker from the caller, the normal date dialog is used, so pickDate() can call it
    // unchecked.
    if (!m_with.pickDate)
        m_with.pickDate = &DatePickerDialog::pick;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    bar->addWidget(
        historyLabel(QStringLiteral("Riwayat Shift"), QivTheme::titleStyle(18), QStringLiteral("pageTitle")));
    bar->addStretch(1);
    m_clear = new QPushButton(
        QivIcons::icon(QivIcons::Shape::Close, QivTheme::danger(), 16), QStringLiteral("Hapus Filter"), this);
    m_clear->setObjectName(QStringLiteral("clearFilterButton"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QivTheme::css(
        QStringLiteral("QPushButton { border: none; background: transparent; color: @danger; font-weight: 600; }")));
    connect(m_clear, &QPushButton::clicked, this, &ShiftHistoryScreen::clearDate);
    bar->addWidget(m_clear);
    auto *dateButton = new QToolButton(this);
    dateButton->setObjectName(QStringLiteral("dateFilterButton"));
    dateButton->setToolTip(QStringLiteral("Filter Tanggal"));
    dateButton->setCursor(Qt::PointingHandCursor);
    dateButton->setAutoRaise(true);
    // Draws a small calendar: a rounded frame, a line below its head and two hooks on the top
    // edge.
    dateButton->setIcon(QivIcons::iconAtBothDensities([](qreal dpr) {
        return QivIcons::strokeCanvas(22, dpr, QivTheme::textStrong(), [](QPainter &p) {
            p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
            p.drawLine(QPointF(3, 10), QPointF(21, 10));
            p.drawLine(QPointF(8, 3), QPointF(8, 7));
            p.drawLine(QPointF(16, 3), QPointF(16, 7));
        });
    }));
    connect(dateButton, &QToolButton::clicked, this, &ShiftHistoryScreen::pickDate);
    bar->addWidget(dateButton);
    outer->addLayout(bar);

    // The order in which pages are added fixes their numbers: 0 is the spinner, 1 the list, 2 the
    // empty text. render() selects them by number, so a page inserted in between would shift them.
    m_body = new QStackedWidget(this);
    auto *spinner = new QProgressBar(m_body);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumHeight(4);
    m_body->addWidget(spinner);

    m_listPage = new QWidget(m_body);
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(16, 0, 16, 16);
    auto *strip = new QHBoxLayout;
    // Count and day are created empty; render() fills them whenever it shows the list.
    m_count = historyLabel(
        {}, QivTheme::css(QStringLiteral("color: @textStrong; font-weight: 600;")), QStringLiteral("shiftCount"));
    m_dayLabel = historyLabel({}, QivTheme::secondaryTextStyle(), QStringLiteral("shiftDay"));
    strip->addWidget(m_count);
    strip->addStretch(1);
    strip->addWidget(m_dayLabel);
    listColumn->addLayout(strip);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 4, 8, 4);
    // The captions follow the order of kHistoryColumns and of the cells that rowWidget() adds; a
    // new column has to be added in all three, and the loop's limit raised.
    const char *captions[] = { "Kasir", "Mulai", "Selesai", "Durasi", "Status", "Total Penjualan" };
    for (int i = 0; i < 6; ++i) {
        QLabel *caption = historyLabel(QString::fromUtf8(captions[i]), QivTheme::captionStyle(12));
        // Status is centred and the total right-aligned, to match the alignment of the cells
        // below.
        if (i == 4)
            caption->setAlignment(Qt::AlignCenter);
        if (i == 5)
            caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(caption, kHistoryColumns[i]);
    }
    header->addSpacing(kPrintColumnWidth);
    listColumn->addLayout(header);
    auto *scroll = new QScrollArea(m_listPage);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(rows);
    listColumn->addWidget(scroll, 1);
    m_body->addWidget(m_listPage);

    auto *emptyPage = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    auto *icon = new QLabel(emptyPage);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::History, QivTheme::textFaint(), 64));
    emptyColumn->addWidget(icon);
    m_empty = historyLabel({}, QivTheme::faintTextStyle(), QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    m_body->addWidget(emptyPage);
    outer->addWidget(m_body, 1);

    render();
    load();
}

// Runs straight through without a co_await, and is the one place here that fills m_shifts. Callers
// set m_day first.
void ShiftHistoryScreen::load()
{
    m_loading = true;
    render();
    const Result<QList<ShiftRecord>> shifts = m_with.history->load(m_day);
    if (shifts)
        m_shifts = *shifts;
    else
        QIV_DEBUG("ShiftHistory") << "Load error: " + shifts.errorMessage();
    // Has to be cleared before render(), which would otherwise stop at the spinner page.
    m_loading = false;
    render();
}

void ShiftHistoryScreen::pickDate()
{
    // Read once, so the last selectable day and the starting day come from the same moment.
    const QDateTime now = Clock::now();
    DatePickerDialog::Request request;
    request.helpText = QStringLiteral("Filter Tanggal");
    request.first = QDate(2020, 1, 1);
    // Reaches one day ahead: at 15:00 on 10 March the last day offered is 11 March.
    request.last = now.addSecs(24 * 3600).date();
    // Opens on the day already chosen, or on today after the filter was cleared.
    request.initial = m_day.value_or(now.date());
    const std::optional<QDate> chosen = m_with.pickDate(this, request);
    // A dismissed picker leaves both the filter and the list as they are.
    if (!chosen)
        return;
    m_day = chosen;
    load();
}

void ShiftHistoryScreen::clearDate()
{
    m_day.reset();
    load();
}

// Checks loading first, then an empty result, then builds the list; the first two return early and
// leave the old rows in place behind the visible page.
void ShiftHistoryScreen::render()
{
    m_clear->setVisible(m_day.has_value());
    if (m_loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (m_shifts.isEmpty()) {
        // The wording depends on whether a day is set, since finding nothing on one day differs
        // from having no shifts at all.
        m_empty->setText(ShiftHistoryRules::emptyText(m_day.has_value()));
        m_body->setCurrentIndex(2);
        return;
    }
    // Takes out every item, including the stretch at the end, which is added anew below. takeAt()
    // hands the item to the caller, hence the delete; the widget is a separate object and goes
    // with deleteLater(), once control is back in the event loop.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_count->setText(QStringLiteral("%1 shift ditemukan").arg(m_shifts.size()));
    m_dayLabel->setText(
        m_day ? DateFormatter::formatDate(QDateTime(*m_day, QTime(0, 0))) : QStringLiteral("Semua Tanggal"));
    for (int i = 0; i < m_shifts.size(); ++i)
        m_rows->addWidget(rowWidget(m_shifts[i], i));
    // Takes up the spare height, so a few rows stay at the top instead of spreading over the page.
    m_rows->addStretch(1);
    m_body->setCurrentIndex(1);
}

QWidget *ShiftHistoryScreen::rowWidget(const ShiftRecord &shift, int index)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("shiftRow"));
    row->setCursor(Qt::PointingHandCursor);
    // Odd rows are tinted: index 0 is white, 1 muted, 2 white again. The #shiftRow selector keeps
    // the background from applying to the labels inside.
    row->setStyleSheet(index % 2 ? QivTheme::css(QStringLiteral("#shiftRow { background: @surfaceMuted; }"))
                                 : QStringLiteral("#shiftRow { background: white; }"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    QLabel *cashier = historyLabel(shift.cashierName.value_or(QStringLiteral("-")),
        QivTheme::css(QStringLiteral("color: @textOnSurface; font-weight: 600;")), QStringLiteral("rowCashier"));
    cashier->setMinimumWidth(0);
    // With its size hint ignored, a long name cannot widen its column and push this row out of
    // line with the header.
    cashier->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(cashier, kHistoryColumns[0]);
    line->addWidget(timeCell(shift.startTime), kHistoryColumns[1]);
    line->addWidget(timeCell(shift.endTime), kHistoryColumns[2]);
    const QDateTime start = IsoTime::parse(shift.startTime);
    // A running shift is measured up to now. The text is fixed when the row is built and moves on
    // only with the next render().
    const QDateTime end = shift.endTime ? IsoTime::parse(*shift.endTime) : Clock::now();
    line->addWidget(historyLabel(ShiftHistoryRules::durationText(start, end),
                        QivTheme::css(QStringLiteral("color: @textStrong;")), QStringLiteral("rowDuration")),
        kHistoryColumns[3]);
    const bool active = ShiftHistoryRules::isActive(shift);
    // One colour serves the whole chip, amber while active and the success colour once closed: in
    // full for the text and mostly transparent for the background.
    const QColor chipColour = active ? QivTheme::amberDeep() : QivTheme::success();
    QLabel *status = historyLabel(active ? QStringLiteral("Aktif") : QStringLiteral("Selesai"),
        QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 8px; font-weight: 600;")
            .arg(QivTheme::sheetColour(QivTheme::withAlpha(chipColour, 36)), QivTheme::hex(chipColour)),
        QStringLiteral("rowStatus"));
    status->setAlignment(Qt::AlignCenter);
    // The alignment lets the chip keep its own size in the middle of the cell; without it the
    // background would fill the cell.
    line->addWidget(status, kHistoryColumns[4], Qt::AlignCenter);
    QLabel *total = historyLabel(CurrencyFormatter::format(shift.totalSales),
        QivTheme::css(QStringLiteral("color: @textOnSurface; font-weight: 700;")), QStringLiteral("rowTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(total, kHistoryColumns[5]);
    auto *print = new QToolButton(row);
    print->setObjectName(QStringLiteral("printButton"));
    print->setText(QStringLiteral("Cetak"));
    print->setIcon(QivIcons::icon(QivIcons::Shape::Printer, QivTheme::primary(), 18));
    print->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    print->setAutoRaise(true);
    print->setFixedWidth(kPrintColumnWidth);
    // The shift is captured by value, because a later load() replaces m_shifts and a reference
    // into it would dangle.
    connect(print, &QToolButton::clicked, this, [this, shift] { showDetail(shift); });
    line->addWidget(print);
    row->installEventFilter(new HistoryRowFilter(row, [this, shift] { showDetail(shift); }));
    return row;
}

void ShiftHistoryScreen::showDetail(const ShiftRecord &shift)
{
    // The breakdown is worked out on each opening, so it reflects the sales as history reports
    // them then, not as they were when the list was loaded.
    auto *dialog = new ShiftDetailDialog(this, shift, m_with.history->breakdown(shift));
    // Nothing here keeps the dialog, so it has to delete itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The task returned by reprint() is not awaited; it carries on by itself, and its outcome
    // reaches the user through the snack bars.
    connect(dialog, &ShiftDetailDialog::reprintRequested, this,
        [this](
            const ShiftRecord &chosen, const ShiftHistoryRules::ReprintOptions &options) { reprint(chosen, options); });
    dialog->open();
}

// Both arguments are taken by value, since the coroutine goes on after the signal's references are
// gone.
QCoro::Task<> ShiftHistoryScreen::reprint(ShiftRecord shift, ShiftHistoryRules::ReprintOptions options)
{
    // The screen may be destroyed while the printer is working, so it is watched through a
    // QPointer for the time after the wait.
    QPointer<ShiftHistoryScreen> self(this);
    QPointer<QivLoadingDialog> progress = QivDialog::showLoading(this, QStringLiteral("Menyiapkan laporan..."));
    const Result<ClosingReportInput> input = m_with.history->reprintInput(shift, options);
    // Closed before the report goes out, so the page is usable while it prints.
    if (progress)
        progress->finish();
    // Without input there is nothing to print: the message is shown and the coroutine ends before
    // the printer is asked. No wait has happened yet, so this is used directly.
    if (!input) {
        QIV_DEBUG("ShiftHistory") << "Print error: " + input.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Error: ") + input.errorMessage(), QivDialogType::error);
        co_return;
    }
    // The input lives in the coroutine and stays valid during the wait. Afterwards members may be
    // gone, so nothing below touches them.
    const bool printed = co_await m_with.history->print(*input);
    // Success is silent. A failed print is reported only if the screen still exists.
    if (!printed && self)
        QivSnackBar::show(
            self, QStringLiteral("Tidak ada printer tersambung atau gagal mencetak"), QivDialogType::error, 4000);
}
