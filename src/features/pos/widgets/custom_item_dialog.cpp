/*
 * Builds a dialog card that turns a typed name, a typed price and a stepped quantity into a
 * product made on the spot. The two text fields and m_quantity are the only input state: each
 * change runs redraw(), which reads the price again through CustomItemRules and refreshes the
 * total, the refusal text and the add button. add() checks the same rule once more, stores the
 * answer and closes with Accepted. The close control ends with Rejected and leaves the answer
 * empty, so a caller reads the outcome from answer() after the dialog has closed.
 */
#include "features/pos/widgets/custom_item_dialog.h"

#include "features/pos/widgets/pos_action_card.h"
#include "ui/widgets/qiv_theme.h"

#include "services/pos/custom_item_rules.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *customItemCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("customItemDialogLabel"));
    return label;
}

// Makes one of the two round-number buttons beside the quantity. Both are given their click
// handler by the constructor, so this helper knows nothing of the direction.
QPushButton *customItemStep(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    // Keeps the keyboard focus in the name or price field while the quantity is tapped, so typing
    // can go on without selecting the field again.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; border: none;"
                                                       " border-radius: 10px;"
                                                       " font-size: 18px; font-weight: 700; color: @textOnSurface;"
                                                       " padding: 0px; min-width: 36px; max-width: 40px; }"
                                                       "QPushButton:disabled { color: @borderStrong; }")));
    return button;
}

// Used for the name field only. The price field is drawn without a border of its own, because its
// outline belongs to the box that also holds the "Rp " prefix.
const QString kCustomFieldStyle
    = QivTheme::css("QLineEdit { border: 1px solid @borderStrong; border-radius: 10px; padding: 8px 12px;"
                    " font-size: 15px; background: white; }"
                    "QLineEdit:focus { border-color: @primary; }");

} // namespace

// Lays out the whole card once and then calls redraw() to fill in the starting values. `nowMs`
// must hold a callable, since add() calls it without testing it.
CustomItemDialog::CustomItemDialog(QWidget *context, std::function<qint64()> nowMs)
    : QivModalBarrier(context), m_nowMs(std::move(nowMs))
{
    setObjectName(QStringLiteral("customItemLayer"));
    // These selectors match by object name, so renaming a widget below without changing the
    // selector here silently drops its styling.
    setStyleSheet(QivTheme::css(QStringLiteral("#customItemDialogLabel { color: @textStrong; font-size: @fontMd;"
                                               " font-weight: 600; }"
                                               "#customItemPrice { font-size: @fontLg; border: none; }"
                                               "#customItemTotal { background: @primaryTint;"
                                               " border-radius: @radiusCard; }"
                                               "#customItemTotalAmount { color: @primary; font-size: @fontDisplay;"
                                               " font-weight: 800; }"
                                               "#customItemPriceBox { border: 1px solid @borderStrong;"
                                               " border-radius: @radiusButton; background: white; }")));
    setMaxCardWidth(kMaxWidth);
    setSideMargin(16);

    // The close callback only ends the dialog; m_answer is still empty at that point, which is how
    // a cancelled entry differs from an added one.
    m_card = new PosActionCard({ QStringLiteral("customItemCard"), QStringLiteral("customItemHeader"),
                                   QStringLiteral("customItemAdd"), QStringLiteral("customItemBody"), QString() },
        QStringLiteral("Tambah"), [this] { done(Rejected); });
    auto *title = new QLabel(QStringLiteral("Produk Custom"), m_card->header());
    title->setObjectName(QStringLiteral("customItemTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    // Stretch 1 at position 0 gives the title the spare width and pushes what the header row
    // already holds to the right.
    m_card->headerRow()->insertWidget(0, title, 1);
    m_add = m_card->actionButton();
    connect(m_add, &QPushButton::clicked, this, &CustomItemDialog::add);

    QWidget *body = m_card->body();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(8);

    column->addWidget(customItemCaption(QStringLiteral("Nama Produk"), body));
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("customItemName"));
    m_name->setPlaceholderText(QStringLiteral("cth: Jasa, Titipan, Top-up"));
    m_name->setStyleSheet(kCustomFieldStyle);
    // Connected while m_price and the labels are still null. It holds because nothing sets text
    // during construction; a prefilled name would have to be set after the last widget exists, or
    // redraw() would use null pointers.
    connect(m_name, &QLineEdit::textChanged, this, &CustomItemDialog::redraw);
    column->addWidget(m_name);

    column->addWidget(customItemCaption(QStringLiteral("Jumlah (Qty)"), body));
    auto *stepper = new QHBoxLayout;
    m_minus = customItemStep(QStringLiteral("−"), QStringLiteral("customItemMinus"), body);
    connect(m_minus, &QPushButton::clicked, this, [this] { setQuantity(m_quantity - 1); });
    stepper->addWidget(m_minus);
    m_quantityLabel = new QLabel(body);
    m_quantityLabel->setObjectName(QStringLiteral("customItemQty"));
    m_quantityLabel->setAlignment(Qt::AlignCenter);
    m_quantityLabel->setMinimumWidth(48);
    QivTheme::setRole(m_quantityLabel, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    stepper->addWidget(m_quantityLabel);
    auto *plus = customItemStep(QStringLiteral("+"), QStringLiteral("customItemPlus"), body);
    connect(plus, &QPushButton::clicked, this, [this] { setQuantity(m_quantity + 1); });
    stepper->addWidget(plus);
    stepper->addStretch(1);
    column->addLayout(stepper);

    column->addWidget(customItemCaption(QStringLiteral("Harga Satuan"), body));
    auto *priceBox = new QFrame(body);
    priceBox->setObjectName(QStringLiteral("customItemPriceBox"));
    auto *priceRow = new QHBoxLayout(priceBox);
    priceRow->setContentsMargins(12, 2, 12, 2);
    auto *prefix = new QLabel(QStringLiteral("Rp "), priceBox);
    QivTheme::setRole(prefix, QivTheme::Role::Caption, QivTheme::FontSize::Lg);
    priceRow->addWidget(prefix);
    m_price = new QLineEdit(priceBox);
    m_price->setObjectName(QStringLiteral("customItemPrice"));
    m_price->setPlaceholderText(QStringLiteral("0"));
    // Only a hint to on-screen keyboards. A hardware keyboard or a paste can still enter other
    // characters, which is why the text goes through CustomItemRules on every change.
    m_price->setInputMethodHints(Qt::ImhDigitsOnly);
    m_price->setFrame(false);
    m_price->setMinimumHeight(38);
    connect(m_price, &QLineEdit::textChanged, this, &CustomItemDialog::redraw);
    priceRow->addWidget(m_price, 1);
    column->addWidget(priceBox);
    m_priceError = new QLabel(body);
    m_priceError->setObjectName(QStringLiteral("customItemPriceError"));
    m_priceError->setWordWrap(true);
    QivTheme::setRole(m_priceError, QivTheme::Role::Error);
    column->addWidget(m_priceError);

    auto *total = new QFrame(body);
    total->setObjectName(QStringLiteral("customItemTotal"));
    auto *totalRow = new QHBoxLayout(total);
    totalRow->setContentsMargins(14, 12, 14, 12);
    m_totalLabel = new QLabel(total);
    m_totalLabel->setObjectName(QStringLiteral("customItemTotalLabel"));
    QivTheme::setRole(m_totalLabel, QivTheme::Role::Caption);
    totalRow->addWidget(m_totalLabel, 1);
    m_totalAmount = new QLabel(total);
    m_totalAmount->setObjectName(QStringLiteral("customItemTotalAmount"));
    totalRow->addWidget(m_totalAmount);
    column->addSpacing(6);
    column->addWidget(total);
    column->addStretch(1);

    setCard(m_card);
    // Must come last, as redraw() touches every label and button created above. It also disables
    // minus at the starting quantity of 1.
    redraw();
}

// Parsed from the field on each call instead of being cached, so there is no second copy of the
// price that could fall behind the text.
std::optional<double> CustomItemDialog::unitPrice() const
{
    return CustomItemRules::unitPrice(m_price->text());
}

bool CustomItemDialog::canAdd() const
{
    return CustomItemRules::canAdd(m_name->text(), unitPrice());
}

// Holds the quantity at 1 or more: setQuantity(0) and setQuantity(-5) both give 1. No upper limit
// is applied here.
void CustomItemDialog::setQuantity(int quantity)
{
    m_quantity = qMax(1, quantity);
    redraw();
}

// Public, so it can be called without the button; it therefore repeats the check that redraw()
// uses to enable the button. Reading the price with * relies on CustomItemRules::canAdd() turning
// down a missing price.
void CustomItemDialog::add()
{
    if (!canAdd())
        return;
    // Stored before done(), so that code reacting to the close already finds the answer.
    m_answer = Answer { CustomItemRules::product(m_name->text(), *unitPrice(), m_nowMs()), m_quantity };
    done(Accepted);
}

void CustomItemDialog::redraw()
{
    // A price that cannot be used counts as 0, so the total falls back to zero instead of keeping
    // the last good amount. With quantity 3 and price 15000 the caption shows 3 × 15000 and the
    // amount shows 45000, both as CurrencyFormatter writes them.
    const double price = unitPrice().value_or(0);
    m_minus->setEnabled(m_quantity > 1);
    m_quantityLabel->setText(QString::number(m_quantity));
    m_totalLabel->setText(QStringLiteral("Total (") + QString::number(m_quantity) + QStringLiteral(" × ")
        + CurrencyFormatter::format(price) + QLatin1Char(')'));
    m_totalAmount->setText(CurrencyFormatter::format(static_cast<double>(m_quantity) * price));
    // Asked separately from the raw text because an empty unitPrice() carries no reason to show.
    const std::optional<QString> refused = CustomItemRules::priceRefusal(m_price->text());
    m_priceError->setText(refused.value_or(QString()));
    // A hidden label takes no room in the column, so the gap closes when there is nothing to
    // refuse.
    m_priceError->setVisible(refused.has_value());
    m_add->setEnabled(canAdd());
}

void CustomItemDialog::showEvent(QShowEvent *event)
{
    QivModalBarrier::showEvent(event);
    // The height is read here because the card is limited to the layer's actual height, which is
    // not settled while the constructor runs.
    m_card->fitInto(height());
    m_name->setFocus();
}

void CustomItemDialog::resizeEvent(QResizeEvent *event)
{
    // The card gets its new limit before the base class handles the resize, so the base works with
    // the updated card.
    m_card->fitInto(height());
    QivModalBarrier::resizeEvent(event);
}
