/*
 * Shows the opening-cash card and keeps the typed amount as text until the shift is requested.
 * Chips and keypad keys both change that text, drop an earlier refusal and then call redraw, which
 * derives the total, the message and the chip colours from the members. The button has the text
 * read as an amount and emits openShiftRequested only when the reading carries no refusal. The
 * card neither opens the shift nor leaves the screen itself; it emits signals for both.
 */
#include "features/auth/opening_cash_step.h"

#include "features/auth/cash_keypad_sheet.h"
#include "services/shifts/opening_cash.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kViolet = QivTheme::hex(QivTheme::primary());
}

OpeningCashStep::OpeningCashStep(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("openingCashStep"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QivTheme::css(QStringLiteral("QWidget#openingCashStep { background: @primaryTint; }")));
    // A plain QWidget takes no keyboard focus by default; with this the step can be focused and
    // keyPressEvent can see the back keys.
    setFocusPolicy(Qt::StrongFocus);

    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("cashHolder"));
    // The selector names this one object, so the transparent background is not inherited by the
    // card and the labels inside it.
    holder->setStyleSheet(QStringLiteral("QWidget#cashHolder { background: transparent; }"));
    auto *centre = new QGridLayout(holder);

    auto *card = new QFrame(holder);
    card->setObjectName(QStringLiteral("cashCard"));
    // Together with the centred cell below, this keeps the card in the middle of a wide window
    // instead of stretching it.
    card->setMaximumWidth(600);
    card->setStyleSheet(QStringLiteral("QFrame#cashCard { background: white; border-radius: 20px; }"));
    QivTheme::applyShadow(card, QivTheme::shadowLg());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 26, 28, 22);
    column->setSpacing(14);

    auto *head = new QHBoxLayout;
    // A till has no system back key; this is the way back to the employee list.
    auto *back = new QToolButton(card);
    back->setObjectName(QStringLiteral("cashBackButton"));
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::textOnSurface(), 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(44, 44);
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(QStringLiteral("Kembali"));
    back->setStyleSheet(
        QivTheme::css(QStringLiteral("QToolButton { border: none; border-radius: 22px; background: transparent; }"
                                     "QToolButton:hover { background: @subtleFill; }")));
    // Only a signal: the typed text and the chosen chip stay as they are, so they show again on
    // return.
    connect(back, &QToolButton::clicked, this, &OpeningCashStep::backRequested);
    head->addWidget(back);
    auto *badge = new QLabel(QStringLiteral("Rp"), card);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QivTheme::css(
        QStringLiteral("background: @primaryFill; color: @primary; border-radius: 24px; font-weight: 700;")));
    head->addWidget(badge);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Kas Awal"), card);
    title->setFont(QivTheme::textFont(18, QFont::Bold));
    titles->addWidget(title);
    auto *line = new QLabel(QStringLiteral("Masukkan jumlah kas awal"), card);
    QivTheme::setRole(line, QivTheme::Role::Caption);
    titles->addWidget(line);
    head->addLayout(titles, 1);
    column->addLayout(head);

    auto *totalBox = new QFrame(card);
    totalBox->setObjectName(QStringLiteral("totalBox"));
    totalBox->setStyleSheet(
        QivTheme::css(QStringLiteral("QFrame#totalBox { background: @primaryTint; border-radius: @radiusPanel; }")));
    auto *totalColumn = new QVBoxLayout(totalBox);
    auto *totalCaption = new QLabel(QStringLiteral("Total Kas"), totalBox);
    QivTheme::setRole(totalCaption, QivTheme::Role::Caption);
    totalColumn->addWidget(totalCaption);
    auto *amountRow = new QHBoxLayout;
    auto *rp = new QLabel(QStringLiteral("Rp"), totalBox);
    rp->setFont(QivTheme::textFont(14, QFont::DemiBold));
    QivTheme::setRole(rp, QivTheme::Role::Accent);
    amountRow->addWidget(rp, 0, Qt::AlignBottom);
    m_total = new QLabel(totalBox);
    m_total->setObjectName(QStringLiteral("totalLabel"));
    m_total->setFont(QivTheme::textFont(30, QFont::Bold));
    QivTheme::setRole(m_total, QivTheme::Role::Accent);
    amountRow->addWidget(m_total, 1);
    totalColumn->addLayout(amountRow);
    column->addWidget(totalBox);
    m_refusal = new QLabel(card);
    m_refusal->setObjectName(QStringLiteral("cashRefusal"));
    m_refusal->setWordWrap(true);
    QivTheme::setRole(m_refusal, QivTheme::Role::Error);
    column->addWidget(m_refusal);

    auto *quickCaption = new QLabel(QStringLiteral("Nominal Cepat"), card);
    quickCaption->setFont(QivTheme::textFont(13, QFont::DemiBold));
    column->addWidget(quickCaption);
    auto *chips = new QGridLayout;
    chips->setSpacing(8);
    // Counts grid cells in rows of three: index 4 gives row 1, column 1. After the loop it holds
    // the number of chips, which is the next free cell.
    int index = 0;
    for (const qint64 amount : OpeningCash::quickAmounts()) {
        auto *chip = new QPushButton(amount == 0 ? QStringLiteral("0") : CurrencyFormatter::formatNumber(amount), card);
        chip->setObjectName(QStringLiteral("chip_%1").arg(amount));
        // redraw reads this property back to find the chip that matches the selected amount.
        chip->setProperty("amount", amount);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(40);
        // The amount is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(chip, &QPushButton::clicked, this, [this, amount] { chooseQuickAmount(amount); });
        chips->addWidget(chip, index / 3, index % 3);
        m_chips.append(chip);
        ++index;
    }
    auto *custom = new QPushButton(QStringLiteral("Custom"), card);
    custom->setIcon(QivIcons::icon(QivIcons::Shape::DialPad, QivTheme::textMuted(), 16));
    custom->setObjectName(QStringLiteral("chip_custom"));
    custom->setCursor(Qt::PointingHandCursor);
    custom->setMinimumHeight(40);
    custom->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: white; color: @textMuted; border: 1px solid"
                                     " @border; border-radius: @radiusButton; }")));
    connect(custom, &QPushButton::clicked, this, [this] { showCashCalculator(); });
    // Custom takes the cell after the last chip; with five quick amounts that is index 5, so row
    // 1, column 2. It is not added to m_chips, so redraw never marks it as selected.
    chips->addWidget(custom, index / 3, index % 3);
    column->addLayout(chips);

    auto *open = new QPushButton(QStringLiteral("Buka Kasir  →"), card);
    open->setObjectName(QStringLiteral("openShiftButton"));
    open->setCursor(Qt::PointingHandCursor);
    open->setMinimumHeight(52);
    open->setFont(QivTheme::textFont(15, QFont::Bold));
    // The theme names are filled in first and %1 afterwards, so the colour goes into the finished
    // sheet.
    open->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: %1; color: white; border-radius: @radiusPanel; }"
                                     "QPushButton:pressed { background: @primaryPressed; }"))
            .arg(kViolet));
    connect(open, &QPushButton::clicked, this, &OpeningCashStep::requestOpenShift);
    column->addWidget(open);

    auto *footnote = new QLabel(QStringLiteral("Kas awal akan dicatat dalam laporan shift"), card);
    footnote->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(footnote, QivTheme::Role::Faint);
    column->addWidget(footnote);

    centre->addWidget(card, 0, 0, Qt::AlignCenter);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    // Must come last: redraw writes to m_total and m_refusal and styles the chips, so all of them
    // have to exist. It also gives the total its first text.
    redraw();
}

QString OpeningCashStep::displayedTotal() const
{
    return m_total->text();
}

// Replaces the typed text instead of adding to it: 200000 turns any earlier entry into "200000".
// Keys pressed later go on editing that text.
void OpeningCashStep::chooseQuickAmount(qint64 amount)
{
    m_selectedNominal = amount;
    m_cashText = QString::number(amount);
    m_refusalText.clear();
    redraw();
}

// Any key drops the chip selection, even when the resulting text equals a quick amount, so 100000
// typed by hand lights no chip. The key itself is judged by applyKey, which returns the new text.
void OpeningCashStep::pressCashKey(const QString &key)
{
    m_selectedNominal.reset();
    m_cashText = OpeningCash::applyKey(m_cashText, key);
    m_refusalText.clear();
    redraw();
}

void OpeningCashStep::requestOpenShift()
{
    // The shift opens with the figure the card shows, or not at all.
    const KeypadRules::Reading reading = OpeningCash::amountOf(m_cashText);
    if (reading.refusal) {
        // The refusal is kept in a member because redraw rebuilds the message each time. The typed
        // text is left alone, so it can be corrected rather than typed again.
        m_refusalText = *reading.refusal;
        redraw();
        return;
    }
    Q_EMIT openShiftRequested(reading.amount);
}

// Null when no sheet exists, since the QPointer clears itself once the sheet is deleted.
CashKeypadSheet *OpeningCashStep::cashCalculator() const
{
    return m_sheet.data();
}

// Keeps to one sheet at a time: while one exists, a further call returns it instead of stacking a
// second. The sheet works on this card's text through two callbacks, one that passes a key to
// pressCashKey and one that returns the current text, so card and sheet share one amount.
CashKeypadSheet *OpeningCashStep::showCashCalculator()
{
    if (m_sheet)
        return m_sheet;
    auto *sheet = new CashKeypadSheet(
        this, [this](const QString &key) { pressCashKey(key); }, [this] { return m_cashText; });
    // Closing deletes the sheet, which empties m_sheet and lets the next call build a new one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Stored before open, so cashCalculator already finds the sheet while it is being shown.
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

void OpeningCashStep::keyPressEvent(QKeyEvent *event)
{
    // Key_Back is the back key of devices that have one, such as Android; both keys act like the
    // back button on the card. Accepting the event keeps a parent from handling the same key
    // again.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        Q_EMIT backRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Changes no amount or selection, only what the widgets show, so it can be called after each
// change and as often as needed.
void OpeningCashStep::redraw()
{
    m_total->setText(OpeningCash::display(m_cashText));
    // A slip typed on the sheet is named at once; the reason "Buka Kasir"
    // was refused stays until the amount changes.
    const QString refusal = m_refusalText.isEmpty()
        ? KeypadRules::strayCharacter(m_cashText, KeypadRules::Pad::Amount).value_or(QString())
        : m_refusalText;
    m_refusal->setText(refusal);
    m_refusal->setVisible(!refusal.isEmpty());
    for (QPushButton *chip : std::as_const(m_chips)) {
        // The optional is tested first, so "no chip chosen" differs from "chip 0 chosen": at the
        // start the text is "0", yet the 0 chip is unlit until it is tapped.
        const bool selected = m_selectedNominal && chip->property("amount").toLongLong() == *m_selectedNominal;
        chip->setProperty("selected", selected);
        // The whole sheet is set anew for each chip, because no selector here refers to the
        // "selected" property.
        chip->setStyleSheet(selected
                ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                 " border-radius: 10px; font-weight: 600; }")
                      .arg(kViolet)
                : QivTheme::css(QStringLiteral("QPushButton { background: white; color: @textMuted; border: 1px"
                                               " solid @border; border-radius: @radiusButton; }")));
    }
}
