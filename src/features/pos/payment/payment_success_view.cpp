/*
 * Lays out the page for a finished payment once, in the constructor, from a copy of the figures it
 * is given. The constructor sets one style sheet for the page and puts the card in a scroll area;
 * buildCard() calls the other builders and stores the two pointers that placeSideBySide() needs
 * later. After that just two things change: resizeEvent() turns the details row when the width
 * crosses a limit, and a short animation raises the opacity that paintEvent() uses for the
 * backdrop circles. Button taps go straight to the callbacks in m_actions.
 */
#include "features/pos/payment/payment_success_view.h"

#include "features/pos/payment/animated_success_icon.h"
#include "features/pos/payment/payment_widgets.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Initialised while the program loads, before any view exists, so a theme colour changed later
// would not reach it.
const QColor kSuccessAmber = QivTheme::amberDeep();

// The row carries the caller's object name, while its badge and value label have the same names in
// each row. The badge name is what the page's style sheet matches; to find one value, look up the
// row first and then "value" inside it.
QWidget *successDetailRow(
    QWidget *parent, QivIcons::Shape icon, const QString &caption, const QString &value, const QString &name)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    auto *badge = new QLabel(row);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    // An 18 px icon centred in the 32 px badge leaves about 7 px of tinted edge on each side.
    badge->setPixmap(QivIcons::pixmap(icon, QivTheme::primary(), 18));
    badge->setObjectName(QStringLiteral("successDetailRowBadge"));
    // Top alignment keeps the badge beside the caption when a long value wraps and the row grows
    // taller.
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(PaymentWidgets::label(caption, row, 9, QFont::Normal, QivTheme::textSecondary()));
    auto *valueLabel = PaymentWidgets::label(value, row, 12, QFont::Bold);
    valueLabel->setObjectName(QStringLiteral("value"));
    valueLabel->setWordWrap(true);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    return row;
}

// Callers pass the size of a deduction as a positive number and set `negative`; the sign is only
// put in front of the formatted text. A discount of 5000 is passed as 5000 and shown as "-" plus
// the formatted 5000.
QWidget *successSummaryRow(QWidget *parent, const QString &caption, double amount, const QColor &colour,
    const QString &name, bool negative = false)
{
    const QString text = (negative ? QStringLiteral("-") : QString()) + CurrencyFormatter::format(amount);
    auto *row = PaymentWidgets::row(parent, caption, text, colour, name);
    return row;
}

// A paper plane: reads as "send" where an arrow would read as "upload".
QIcon successSendIcon(const QColor &colour, int size)
{
    // Twice the pixels with a device pixel ratio of 2 keeps the icon sharp on dense screens, while
    // the painter still works in logical units: size 22 gives a 44 by 44 pixmap drawn on with
    // coordinates from 0 to 22.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is given in fractions of the size so that it scales. At 22 the nose, at 0.92 and
    // 0.1, lands on (20.24, 2.2).
    const qreal s = size;
    QPainterPath plane;
    plane.moveTo(0.08 * s, 0.45 * s);
    plane.lineTo(0.92 * s, 0.1 * s);
    plane.lineTo(0.62 * s, 0.9 * s);
    plane.lineTo(0.45 * s, 0.58 * s);
    plane.closeSubpath();
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(plane);
    // The fold of the plane, from the inner notch to the nose. It uses the same two points as the
    // outline, so move them together.
    painter.drawLine(QPointF(0.45 * s, 0.58 * s), QPointF(0.92 * s, 0.1 * s));
    // Painting has to be finished before the pixmap is copied into the icon, because pixmaps share
    // their data and the painter would still be active on it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// The figures are copied and there is no setter, so another payment needs another view. m_wide
// starts false, which matches the top-to-bottom direction buildCard() sets; the first resize then
// corrects it if the page is wide.
PaymentSuccessView::PaymentSuccessView(const Figures &figures, Actions actions, QWidget *parent)
    : QWidget(parent), m_figures(figures), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("successView"));
    // css() goes over the text first and arg() fills %1 afterwards, so the @ names and the
    // numbered marker do not get in each other's way. The rules match by object name: renaming a
    // widget below silently drops its look.
    setStyleSheet(QivTheme::css(
        QStringLiteral(
            "#successDetailRowBadge { background: %1; border-radius: @radiusChip; }"
            "#successCard { background: white; border-radius: @radiusSheet; }"
            "#successSummary { background: @surfaceMuted; border: 1px solid @border; border-radius: @radiusCard; }"
            "#pointsBadge { background: @amberTint; border: 1px solid @amberBorder; border-radius: @radiusCard; }"
            "QToolButton#sendReceiptButton { border: 1px solid @primary; border-radius: @radiusCard;"
            " background: white; }"
            "QToolButton#sendReceiptButton::menu-indicator { image: none; }"
            "QPushButton#printReceiptButton { border: 1px solid @primary; border-radius: @radiusCard;"
            " background: white; color: @primary; }"
            "QPushButton#newTransactionButton { border: none; border-radius: @radiusCard; background: @primary;"
            " color: white; }"))
                      .arg(PaymentWidgets::rgba(QivTheme::primary(), 10)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("successScroll"));
    // Lets the content follow the width of the viewport, which the stretches around the card need
    // to centre it. When the card is taller than the page, the area scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    // The viewport would otherwise fill itself and hide the gradient painted on the page behind
    // it.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("successScrollContent"));
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(16, 24, 16, 24);
    centre->addStretch(1);
    auto *cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    // With 100 against 1 on each side the card takes nearly all the width until its maximum stops
    // it. On a page 400 wide, 368 remain inside the margins and the card gets about 360; on one
    // 600 wide it stops at 500 and the remaining 68 are shared by the two sides.
    cardRow->addWidget(buildCard(), 100);
    cardRow->addStretch(1);
    centre->addLayout(cardRow);
    centre->addStretch(1);
    // The content must have its layout before it is handed over, or the scroll area may not show
    // it. The area also becomes its owner, which is why it was created without a parent.
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Runs from 0 to 1 in half a second. m_blobOpacity also starts at 0, so a paint before the
    // first step shows the bare gradient and nothing jumps.
    m_blobFade.setStartValue(0.0);
    m_blobFade.setEndValue(1.0);
    m_blobFade.setDuration(500);
    connect(&m_blobFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_blobOpacity = value.toReal();
        update();
    });
    m_blobFade.start();
}

// Must run before the first resize event is handled, because placeSideBySide() uses m_detailsRow
// and m_summary without a null test. The card has no parent here; the layout it is added to gives
// it one.
QWidget *PaymentSuccessView::buildCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("successCard"));
    // Asks a plain widget to draw the background its style sheet rule describes, here with rounded
    // corners.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(kCardMaxWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);

    auto *icon = new AnimatedSuccessIcon(card);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = PaymentWidgets::label(QStringLiteral("Pembayaran Berhasil!"), card, 18, QFont::Bold);
    title->setObjectName(QStringLiteral("successTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *subtitle = PaymentWidgets::label(QStringLiteral("Terima kasih, transaksi berhasil diselesaikan."), card, 11,
        QFont::Normal, QivTheme::textSecondary());
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addWidget(PaymentWidgets::divider(card));

    // A plain QBoxLayout, because its direction can be turned in place without building the rows
    // again. The details have stretch 1 and the summary none, so spare width goes to the details.
    m_detailsRow = new QBoxLayout(QBoxLayout::TopToBottom);
    m_detailsRow->setSpacing(14);
    m_detailsRow->addWidget(buildDetails(), 1);
    m_summary = buildSummaryBox();
    m_detailsRow->addWidget(m_summary);
    column->addLayout(m_detailsRow);

    if (m_figures.pointsEarned > 0)
        column->addWidget(buildPointsBadge());
    column->addWidget(PaymentWidgets::divider(card));
    column->addWidget(buildButtons());
    return card;
}

QWidget *PaymentSuccessView::buildDetails()
{
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("successDetails"));
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(successDetailRow(details, QivIcons::Shape::Receipt, QStringLiteral("No. Transaksi"),
        m_figures.orderNumber, QStringLiteral("detailOrderNumber")));
    // The date is formatted from the instant after it is moved to the outlet's zone. Without that,
    // a sale near midnight could show the day of the till's own zone instead.
    column->addWidget(successDetailRow(details, QivIcons::Shape::Timer, QStringLiteral("Tanggal"),
        DateFormatter::formatDate(DateFormatter::inOutletZone(m_figures.when)) + QStringLiteral("  ")
            + DateFormatter::formatOutletTime(m_figures.when),
        QStringLiteral("detailDate")));
    column->addWidget(successDetailRow(details, QivIcons::Shape::Wallet, QStringLiteral("Metode Pembayaran"),
        m_figures.methodLabel, QStringLiteral("detailMethod")));
    column->addWidget(successDetailRow(
        details, QivIcons::Shape::Person, QStringLiteral("Kasir"), m_figures.cashier, QStringLiteral("detailCashier")));
    if (!m_figures.customer.isEmpty())
        column->addWidget(successDetailRow(details, QivIcons::Shape::Person, QStringLiteral("Pelanggan"),
            m_figures.customer, QStringLiteral("detailCustomer")));
    // Takes up the spare height when the summary beside it is taller, so the rows stay together at
    // the top.
    column->addStretch(1);
    return details;
}

// Nothing is added up here: each figure is printed as received, so whoever fills Figures must make
// the rows agree with the total. Subtotal, total and paid are shown even at zero; the other rows
// appear only when they have something to say.
QWidget *PaymentSuccessView::buildSummaryBox()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("successSummary"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    const QColor text = QivTheme::textOnSurface();
    column->addWidget(
        successSummaryRow(box, QStringLiteral("Subtotal"), m_figures.subtotal, text, QStringLiteral("sumSubtotal")));
    if (m_figures.discount > 0)
        column->addWidget(successSummaryRow(box, QStringLiteral("Diskon"), m_figures.discount, PaymentWidgets::red(),
            QStringLiteral("sumDiscount"), true));
    if (m_figures.tax > 0)
        column->addWidget(
            successSummaryRow(box, QStringLiteral("Pajak"), m_figures.tax, text, QStringLiteral("sumTax")));
    if (m_figures.serviceCharge > 0)
        column->addWidget(successSummaryRow(
            box, QStringLiteral("Biaya Layanan"), m_figures.serviceCharge, text, QStringLiteral("sumService")));
    if (m_figures.pointDiscount > 0)
        column->addWidget(successSummaryRow(box, QStringLiteral("Diskon Poin"), m_figures.pointDiscount,
            PaymentWidgets::red(), QStringLiteral("sumPointDiscount"), true));
    if (m_figures.compliment > 0)
        column->addWidget(successSummaryRow(box, QStringLiteral("Kompliment"), m_figures.compliment,
            PaymentWidgets::red(), QStringLiteral("sumCompliment"), true));
    if (m_figures.mdrFee > 0)
        column->addWidget(
            successSummaryRow(box, QStringLiteral("Biaya MDR"), m_figures.mdrFee, text, QStringLiteral("sumMdrFee")));
    // Tested against zero rather than for being positive, because rounding can go either way. A
    // rounding of -50 is passed on with its own sign, without the `negative` flag that would put a
    // second one in front.
    if (m_figures.rounding != 0)
        column->addWidget(successSummaryRow(
            box, QStringLiteral("Pembulatan"), m_figures.rounding, text, QStringLiteral("sumRounding")));
    column->addWidget(PaymentWidgets::divider(box));
    column->addWidget(
        PaymentWidgets::label(QStringLiteral("Total Tagihan"), box, 9, QFont::Normal, QivTheme::textSecondary()));
    auto *total = PaymentWidgets::label(
        CurrencyFormatter::format(m_figures.totalBill), box, 17, QFont::Bold, QivTheme::primary());
    total->setObjectName(QStringLiteral("sumTotalBill"));
    column->addWidget(total);
    column->addWidget(PaymentWidgets::divider(box));
    column->addWidget(
        successSummaryRow(box, QStringLiteral("Dibayarkan"), m_figures.paid, text, QStringLiteral("sumPaid")));
    // Change and remainder are tested separately. An exact full payment has neither, and the box
    // then ends with the paid row.
    if (m_figures.change > 0)
        column->addWidget(successSummaryRow(
            box, QStringLiteral("Kembalian"), m_figures.change, PaymentWidgets::green(), QStringLiteral("sumChange")));
    if (m_figures.remaining > 0)
        column->addWidget(successSummaryRow(
            box, QStringLiteral("Sisa Tagihan"), m_figures.remaining, kSuccessAmber, QStringLiteral("sumRemaining")));
    return box;
}

// Called only for a positive number of points, so the fixed "+" in the text is right.
QWidget *PaymentSuccessView::buildPointsBadge()
{
    auto *badge = new QWidget;
    badge->setObjectName(QStringLiteral("pointsBadge"));
    badge->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(12, 8, 12, 8);
    auto *star = new QLabel(badge);
    star->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Star, kSuccessAmber, 22));
    row->addWidget(star);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *points = PaymentWidgets::label(
        QStringLiteral("+%1 Poin Diperoleh!").arg(m_figures.pointsEarned), badge, 13, QFont::Bold, kSuccessAmber);
    points->setObjectName(QStringLiteral("pointsEarnedText"));
    texts->addWidget(points);
    texts->addWidget(PaymentWidgets::label(
        QStringLiteral("Poin ditambahkan ke akun pelanggan"), badge, 9, QFont::Normal, QivTheme::textSecondary()));
    row->addLayout(texts, 1);
    return badge;
}

// Each handler tests its callback first, since calling an empty std::function throws. A button
// without a callback still looks enabled, and tapping it does nothing.
QWidget *PaymentSuccessView::buildButtons()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("successActions"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);

    auto *send = new QToolButton(bar);
    send->setObjectName(QStringLiteral("sendReceiptButton"));
    send->setFixedSize(48, 48);
    send->setToolTip(QStringLiteral("Kirim Struk"));
    send->setCursor(Qt::PointingHandCursor);
    send->setIcon(successSendIcon(QivTheme::primary(), 22));
    send->setIconSize(QSize(22, 22));
    // The button owns the menu but is not given it through setMenu(); the clicked handler opens it
    // by hand so that it can choose the position.
    auto *menu = new QMenu(send);
    menu->setObjectName(QStringLiteral("sendReceiptMenu"));
    QAction *chat = menu->addAction(QStringLiteral("WhatsApp"));
    chat->setData(QStringLiteral("wa"));
    QAction *mail = menu->addAction(QStringLiteral("Email"));
    mail->setData(QStringLiteral("email"));
    connect(chat, &QAction::triggered, this, [this] {
        if (m_actions.sendChat)
            m_actions.sendChat();
    });
    connect(mail, &QAction::triggered, this, [this] {
        if (m_actions.sendMail)
            m_actions.sendMail();
    });
    connect(send, &QToolButton::clicked, this, [send, menu] {
        // Opened above the button: it sits at the bottom of the card.
        const QSize size = menu->sizeHint();
        // The size hint stands in for the height, as the menu may not have been laid out before it
        // is first shown. For a menu 80 high the offset is -84, which puts its lower edge 4 px
        // above the button. popup() expects screen coordinates, hence the mapping.
        menu->popup(send->mapToGlobal(QPoint(0, -size.height() - 4)));
    });
    row->addWidget(send);

    auto *print = new QPushButton(QStringLiteral("Cetak Struk"), bar);
    print->setObjectName(QStringLiteral("printReceiptButton"));
    print->setIcon(QivIcons::icon(QivIcons::Shape::Printer, QivTheme::primary(), 18));
    print->setFixedHeight(48);
    print->setCursor(Qt::PointingHandCursor);
    print->setFont(QivTheme::textFont(12, QFont::DemiBold));
    connect(print, &QPushButton::clicked, this, [this] {
        if (m_actions.print)
            m_actions.print();
    });
    row->addWidget(print, 1);

    auto *next = new QPushButton(QStringLiteral("Transaksi Baru"), bar);
    next->setObjectName(QStringLiteral("newTransactionButton"));
    next->setFixedHeight(48);
    next->setCursor(Qt::PointingHandCursor);
    next->setFont(QivTheme::textFont(12, QFont::Bold));
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_actions.newTransaction)
            m_actions.newTransaction();
    });
    // The same stretch as the print button, so the two share the width left beside the fixed 48 px
    // send button.
    row->addWidget(next, 1);
    return bar;
}

// Sets both the direction and the width of the summary; they have to change together.
void PaymentSuccessView::placeSideBySide(bool wide)
{
    m_wide = wide;
    m_detailsRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide)
        m_summary->setFixedWidth(210);
    else {
        // setFixedWidth() sets the minimum and the maximum, so both must be undone. Otherwise the
        // summary would stay 210 wide under the details instead of filling the card.
        m_summary->setMinimumWidth(0);
        m_summary->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void PaymentSuccessView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // This is the width of the whole page, not of the card, which never gets wider than its
    // maximum. At exactly 640 the parts are still stacked; from 641 they stand side by side.
    // Acting only on a change avoids setting the layout again for each step of a resize.
    const bool wide = width() > kWideAbove;
    if (wide != m_wide)
        placeSideBySide(wide);
}

// The gradient comes first because it covers the whole page, then the circles over it; child
// widgets are drawn on top afterwards.
void PaymentSuccessView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient violet(rect().topLeft(), rect().bottomRight());
    violet.setColorAt(0, QivTheme::violetSoft());
    violet.setColorAt(1, QivTheme::primaryDeep());
    painter.fillRect(rect(), violet);
    QColor blob = QivTheme::primaryMuted();
    // The circles end at an alpha of 0.35; halfway through the fade they have 0.175.
    blob.setAlphaF(0.35 * m_blobOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blob);
    // drawEllipse() takes radii, so the diameter is halved here.
    const auto circle
        = [&painter](QPointF centre, qreal diameter) { painter.drawEllipse(centre, diameter / 2, diameter / 2); };
    // The centres lie near the edges so that the circles run off the page: this one has a radius
    // of 110 around (30, 30). The other two are measured from the current width and height and so
    // move with a resize.
    circle(QPointF(30, 30), 220);
    circle(QPointF(width() - 40, height() - 40), 260);
    circle(QPointF(width() - 20, height() * 0.35), 140);
}
