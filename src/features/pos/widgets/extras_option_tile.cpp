/*
 * Shows one option and reports wishes to change it, without counting anything itself. Minus, plus
 * and a left press on the tile all end in stepRequested(); the owner decides what the step does
 * and answers with setCount(), which updates the count text and recolours the tile. The full name
 * stays in the stored option, and the label holds only as much of it as fits.
 */
#include "features/pos/widgets/extras_option_tile.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *extrasTileStepButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(22, 22);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus in whichever field had it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ExtrasOptionTile::ExtrasOptionTile(const Modifier &option, std::optional<int> servings, QWidget *parent)
    : QFrame(parent), m_option(option)
{
    setObjectName(QStringLiteral("extrasOptionTile"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 5, 4);
    row->setSpacing(3);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = new QLabel(option.name, this);
    m_name->setObjectName(QStringLiteral("extrasOptionName"));
    QivTheme::setRole(m_name, QivTheme::Role::Label, QivTheme::FontSize::Md);
    // The name gives way to the buttons; it is cut with an ellipsis instead.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The tooltip keeps the full name readable when the label is cut.
    m_name->setToolTip(option.name);
    texts->addWidget(m_name);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    // A price of zero or less shows "-" rather than an amount.
    m_price = new QLabel(
        option.price > 0 ? QStringLiteral("+ ") + CurrencyFormatter::format(option.price) : QStringLiteral("-"), this);
    m_price->setObjectName(QStringLiteral("extrasOptionPrice"));
    QivTheme::setRole(m_price, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    line->addWidget(m_price, 0);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("extrasOptionBadge"));
    // No figure and a figure of zero differ: without one the badge is hidden, while 0 reads "Habis
    // (0)" in the error colour. Further, -2 gives "Habis (-2)", 5 gives "Sisa 5" in amber and 6
    // gives "Sisa 6" in emerald.
    if (servings) {
        const int n = *servings;
        const QString colour = n <= 0 ? QivTheme::hex(QivTheme::error())
            : n <= 5                  ? QivTheme::hex(QivTheme::amber())
                                      : QivTheme::hex(QivTheme::emerald());
        m_badge->setText(n <= 0 ? QStringLiteral("Habis (%1)").arg(n) : QStringLiteral("Sisa %1").arg(n));
        m_badge->setStyleSheet(QStringLiteral("font-size: 9px; font-weight: 700; color: %1;"
                                              " border: 1px solid %1; border-radius: 4px; padding: 0 2px;")
                                   .arg(colour));
    } else {
        m_badge->hide();
    }
    line->addWidget(m_badge);
    line->addStretch(1);
    texts->addLayout(line);
    row->addLayout(texts, 1);
    m_minus = extrasTileStepButton(QStringLiteral("−"), QStringLiteral("extrasOptionMinus"), this);
    row->addWidget(m_minus);
    m_count = new QLabel(QStringLiteral("x0"), this);
    m_count->setObjectName(QStringLiteral("extrasOptionCount"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(20);
    row->addWidget(m_count);
    m_plus = extrasTileStepButton(QStringLiteral("+"), QStringLiteral("extrasOptionPlus"), this);
    row->addWidget(m_plus);
    // The buttons take their own left presses, so a click on minus does not also reach
    // mousePressEvent() and count as plus.
    connect(m_minus, &QPushButton::clicked, this, [this] { Q_EMIT stepRequested(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { Q_EMIT stepRequested(1); });
    restyle();
}

void ExtrasOptionTile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Cuts from the stored name, not from the label's text, so letters lost in a narrow tile come
    // back when it widens.
    m_name->setText(m_name->fontMetrics().elidedText(m_option.name, Qt::ElideRight, m_name->width()));
}

// Only `count` decides whether the tile looks chosen; `shown` is mere text. An option taken twice
// on a line of three arrives as setCount(2, 6) and reads "x6".
void ExtrasOptionTile::setCount(int count, int shown)
{
    m_chosen = count > 0;
    m_count->setText(QStringLiteral("x%1").arg(shown));
    restyle();
}

QString ExtrasOptionTile::countText() const
{
    return m_count->text();
}

QString ExtrasOptionTile::priceText() const
{
    return m_price->text();
}

QString ExtrasOptionTile::badgeText() const
{
    // isHidden() asks for the label's own hidden state, so the text is also given while the tile
    // is not on screen.
    return m_badge->isHidden() ? QString() : m_badge->text();
}

// Acts on the press, not on the release. A double click steps twice, because QWidget's default
// double-click handler calls this method for the second press. Other mouse buttons go to the base
// class.
void ExtrasOptionTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        Q_EMIT stepRequested(1);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ExtrasOptionTile::restyle()
{
    const QString accent = m_chosen ? QivTheme::hex(QivTheme::blue()) : QivTheme::hex(QivTheme::textFaint());
    // The sheet is set on the tile and matches its children by object name, so one call recolours
    // frame, step buttons and count together.
    setStyleSheet(QStringLiteral("#extrasOptionTile { background: %1; border: 1.5px solid %2; border-radius: 10px; }"
                                 "#extrasOptionMinus, #extrasOptionPlus { background: white; color: %3;"
                                 " border: 1px solid %3; border-radius: 6px; padding: 0; font-size: 14px;"
                                 " font-weight: 700; }"
                                 "#extrasOptionCount { font-size: 12px; font-weight: 700; color: %3; }")
                      .arg(m_chosen ? QivTheme::hex(QivTheme::blueFill()) : QStringLiteral("white"),
                          m_chosen ? QivTheme::hex(QivTheme::blue()) : QivTheme::hex(QivTheme::border()), accent));
}
