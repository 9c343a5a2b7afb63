/*
 * Shows a modal card with two large buttons and keeps which of them was pressed. The constructor
 * builds the card and passes it to the barrier through setCard(); makeCard() builds one button and
 * ties its click to choose(), which stores the choice and then accepts. The close button in the
 * header just rejects, so choice() still answers its starting value None. A caller reads choice()
 * after the dialog has closed.
 */
#include "features/pos/payment/split_chooser_dialog.h"

#include "features/pos/payment/payment_icons.h"
#include "features/pos/payment/payment_widgets.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

SplitChooserDialog::SplitChooserDialog(QWidget *context) : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("splitChooserLayer"));
    setMaxCardWidth(520);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("splitChooser"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    // These selectors find the two buttons by object name, so they must stay in step with the
    // names passed to makeCard() below; a renamed button would lose its tint and pressed look.
    setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton#splitNominalCard, QPushButton#splitProductCard { background: @tealTint;"
        " border: 1px solid @tealBorder; border-radius: @radiusCard; }"
        "QPushButton#splitNominalCard:pressed, QPushButton#splitProductCard:pressed { background: @tealFill; }")));
    QivTheme::applyShadow(card, QivTheme::shadowLg());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Split Pembayaran"), card);
    title->setObjectName(QStringLiteral("splitChooserTitle"));
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    header->addWidget(title, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("splitChooserClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    close->setIconSize(QSize(20, 20));
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    header->addWidget(close);
    column->addLayout(header);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    // The icon shape travels as an int because makeCard() is declared with one, which keeps the
    // icon header out of this class's header; makeCard() casts it back. The equal stretch of 1
    // gives both buttons the same share of the row.
    cards->addWidget(makeCard(QStringLiteral("splitNominalCard"), static_cast<int>(PaymentIcons::Shape::Cash),
                         QStringLiteral("Split Nominal"),
                         QStringLiteral("Bayar sebagian dulu, sisanya jadi order baru"), Choice::Nominal),
        1);
    cards->addWidget(makeCard(QStringLiteral("splitProductCard"), static_cast<int>(PaymentIcons::Shape::Split),
                         QStringLiteral("Split per Produk"), QStringLiteral("Pisahkan sebagian produk jadi nota baru"),
                         Choice::Product),
        1);
    column->addLayout(cards);
    setCard(card);
}

QPushButton *SplitChooserDialog::makeCard(
    const QString &name, int shape, const QString &title, const QString &subtitle, Choice choice)
{
    // Created without a parent: the button gets one when the row it is put in joins the card's
    // layout.
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(150);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(14, 16, 14, 16);
    column->setSpacing(8);
    auto *icon = new QLabel(button);
    icon->setPixmap(PaymentIcons::pixmap(static_cast<PaymentIcons::Shape>(shape), PaymentWidgets::teal(), 32));
    icon->setAlignment(Qt::AlignCenter);
    // Lets presses on the icon go to the button beneath; the two labels below do the same, so the
    // whole card reacts as one button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(icon);
    auto *heading = new QLabel(title, button);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setFont(QivTheme::textFont(14, QFont::Bold));
    heading->setAlignment(Qt::AlignCenter);
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(heading);
    auto *caption = new QLabel(subtitle, button);
    caption->setObjectName(QStringLiteral("cardSubtitle"));
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(QivTheme::textFont(11, QFont::Normal));
    QivTheme::setRole(caption, QivTheme::Role::Caption);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(caption);
    column->addStretch(1);
    // The choice is captured by value, as the parameter is gone by the time of the click.
    connect(button, &QPushButton::clicked, this, [this, choice] { this->choose(choice); });
    return button;
}

void SplitChooserDialog::choose(Choice choice)
{
    // Stored before accept(), so code that reacts to the closing already finds the final choice.
    m_choice = choice;
    accept();
}
