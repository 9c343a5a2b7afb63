/*
 * Lets the cashier agree a price and a quantity for one product. The text of m_field is the single
 * source of the price: typing and the discount chips both change that text, its textChanged signal
 * runs redraw(), and the price is parsed afresh from it whenever it is needed. The quantity lives
 * in m_quantity and changes through setQuantity(), which also ends in redraw(). save() fills
 * m_answer only when the price passes the check against the floor and the normal price, so a
 * dialog closed in another way has no answer.
 */
#include "features/pos/widgets/nego_price_dialog.h"

#include "features/pos/widgets/pos_action_card.h"

#include "services/pos/nego_price_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kNegoAccent = QivTheme::hex(QivTheme::primary());
const QString kNegoRed = QivTheme::hex(QivTheme::error());

// Makes one of the two round-trip controls for the quantity; the parent widget owns the button.
// The minimum and maximum widths in the style are there along with the fixed size, so that style
// rules set further up do not stretch it.
QPushButton *negoStepButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus a tap leaves the keyboard in the price field, so typing can go on after the
    // quantity is changed.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; border: none;"
                                                       " border-radius: 8px;"
                                                       " font-size: 18px; font-weight: 700; color: @textOnSurface;"
                                                       " padding: 0px; min-width: 36px; max-width: 40px; }"
                                                       "QPushButton:disabled { color: @borderStrong; }")));
    return button;
}

} // namespace

// m_quickDiscounts is worked out from m_maxShown, so m_maxShown must stay declared before it in
// the class: members are initialised in the order of declaration, not in the order of this list.
NegoPriceDialog::NegoPriceDialog(QWidget *context, const Product &product)
    : QivModalBarrier(context),
      m_product(product),
      m_minimum(NegoPriceRules::minimumPrice(product.price, product.maxDiscountPct)),
      m_maxShown(NegoPriceRules::maxDiscountShown(product.maxDiscountPct)),
      m_quickDiscounts(NegoPriceRules::quickDiscounts(m_maxShown))
{
    setObjectName(QStringLiteral("negoPriceLayer"));
    setStyleSheet(QivTheme::css(QStringLiteral("#negoMinimumNote { color: @orange; font-size: @fontSm; }"
                                               "#negoPriceField { font-size: @fontXxxl; font-weight: 600;"
                                               " border: none; }"
                                               "#negoSummary { background: @primaryTint; border-radius: @radiusButton;"
                                               " }"
                                               "#negoPriceDialogChipsCaption { color: @textSecondary;"
                                               " font-size: @fontSm; font-weight: 600; }")));
    setMaxCardWidth(kMaxWidth);
    setSideMargin(16);

    // The callback handed to the card rejects the dialog without touching m_answer, so answer()
    // stays empty on that path.
    m_card
        = new PosActionCard({ QStringLiteral("negoPriceCard"), QStringLiteral("negoHeader"), QStringLiteral("negoSave"),
                                QStringLiteral("negoBody"), QStringLiteral("negoScroll") },
            QStringLiteral("Simpan"), [this] { done(Rejected); });
    QWidget *header = m_card->header();
    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(2);
    auto *caption = new QLabel(QStringLiteral("Detail Produk | Harga Jual"), header);
    caption->setObjectName(QStringLiteral("negoCaption"));
    QivTheme::setRole(caption, QivTheme::Role::Faint, QivTheme::FontSize::Sm);
    headerText->addWidget(caption);
    m_headerPrice = new QLabel(header);
    m_headerPrice->setObjectName(QStringLiteral("negoHeaderPrice"));
    headerText->addWidget(m_headerPrice);
    // Index 0 puts the caption and price ahead of anything already in the header row, and the
    // stretch of 1 gives them the spare width.
    m_card->headerRow()->insertLayout(0, headerText, 1);
    // The save button belongs to the card; the dialog only keeps a pointer so that redraw() can
    // enable or disable it.
    m_save = m_card->actionButton();
    connect(m_save, &QPushButton::clicked, this, &NegoPriceDialog::save);

    QWidget *body = m_card->body();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(10);

    auto *productRow = new QHBoxLayout;
    auto *productText = new QVBoxLayout;
    productText->setSpacing(2);
    auto *name = new QLabel(product.name, body);
    name->setObjectName(QStringLiteral("negoProductName"));
    name->setWordWrap(true);
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    productText->addWidget(name);
    auto *normal = new QLabel(CurrencyFormatter::format(product.price), body);
    normal->setObjectName(QStringLiteral("negoNormalPrice"));
    normal->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(kNegoAccent));
    productText->addWidget(normal);
    productRow->addLayout(productText, 1);
    m_minus = negoStepButton(QStringLiteral("−"), QStringLiteral("negoQtyMinus"), body);
    // Both step buttons go through setQuantity(), which holds the lower limit and refreshes the
    // total.
    connect(m_minus, &QPushButton::clicked, this, [this] { setQuantity(m_quantity - 1); });
    productRow->addWidget(m_minus);
    m_quantityLabel = new QLabel(body);
    m_quantityLabel->setObjectName(QStringLiteral("negoQty"));
    m_quantityLabel->setAlignment(Qt::AlignCenter);
    m_quantityLabel->setMinimumWidth(36);
    QivTheme::setRole(m_quantityLabel, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    productRow->addWidget(m_quantityLabel);
    auto *plus = negoStepButton(QStringLiteral("+"), QStringLiteral("negoQtyPlus"), body);
    connect(plus, &QPushButton::clicked, this, [this] { setQuantity(m_quantity + 1); });
    productRow->addWidget(plus);
    column->addLayout(productRow);

    auto *heading = new QLabel(QStringLiteral("Harga Nego"), body);
    QivTheme::setRole(heading, QivTheme::Role::Title, QivTheme::FontSize::Base);
    column->addWidget(heading);

    // The note about the floor appears only when there is a discount percentage to show.
    if (m_maxShown > 0) {
        auto *note = new QLabel(QStringLiteral("Harga minimal ") + CurrencyFormatter::format(m_minimum)
                + QStringLiteral(" (maks diskon ") + QString::number(m_maxShown) + QStringLiteral("%)"),
            body);
        note->setObjectName(QStringLiteral("negoMinimumNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }

    auto *fieldLabel = new QLabel(QStringLiteral("Harga Jual"), body);
    QivTheme::setRole(fieldLabel, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    column->addWidget(fieldLabel);
    auto *fieldBox = new QFrame(body);
    fieldBox->setObjectName(QStringLiteral("negoFieldBox"));
    fieldBox->setStyleSheet(QivTheme::css(
        QStringLiteral("#negoFieldBox { border: 1px solid @borderStrong; border-radius: 10px; background: white; }")));
    auto *fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(12, 4, 12, 4);
    auto *prefix = new QLabel(QStringLiteral("Rp "), fieldBox);
    QivTheme::setRole(prefix, QivTheme::Role::Caption, QivTheme::FontSize::Xl);
    fieldRow->addWidget(prefix);
    m_field = new QLineEdit(NegoPriceRules::fieldText(product.price), fieldBox);
    m_field->setObjectName(QStringLiteral("negoPriceField"));
    // This is only a hint for on-screen keyboards. Letters can still be typed or pasted, which is
    // why the text is checked on every change.
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setFrame(false);
    m_field->setMinimumHeight(40);
    // Connected after the starting text is set, because redraw() uses the error label, the chips
    // and the total labels, and these are created further down. Nothing may change the field's
    // text between here and the redraw() that ends the constructor.
    connect(m_field, &QLineEdit::textChanged, this, &NegoPriceDialog::redraw);
    fieldRow->addWidget(m_field, 1);
    column->addWidget(fieldBox);
    m_error = new QLabel(body);
    m_error->setObjectName(QStringLiteral("negoError"));
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kNegoRed));
    column->addWidget(m_error);

    // Without quick discounts the caption and the row are both left out, and m_chips stays empty.
    if (!m_quickDiscounts.isEmpty()) {
        auto *chipsCaption = new QLabel(QStringLiteral("Diskon Cepat"), body);
        chipsCaption->setObjectName(QStringLiteral("negoPriceDialogChipsCaption"));
        column->addWidget(chipsCaption);
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const int percent : std::as_const(m_quickDiscounts)) {
            const double chipPrice = NegoPriceRules::discounted(product.price, percent);
            auto *chip = new QPushButton(
                QStringLiteral("-%1%\n%2").arg(percent).arg(CurrencyFormatter::format(chipPrice)), body);
            chip->setObjectName(QStringLiteral("negoChip%1").arg(percent));
            // Held in the same text form as the field, so a tap can put it in unchanged and
            // redraw() can compare the two as strings.
            chip->setProperty("chipPrice", NegoPriceRules::fieldText(chipPrice));
            chip->setCheckable(true);
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setMinimumHeight(48);
            // css() fills in the theme names first; the %1 it leaves in place is then replaced by
            // the accent colour.
            chip->setStyleSheet(QivTheme::css(
                QStringLiteral(
                    "QPushButton { background: @subtleFill; color: @textOnSurface; border: none; border-radius: 10px;"
                    " padding: 4px 8px; font-size: 12px; font-weight: 600; }"
                    "QPushButton:checked { background: %1; color: white; }"))
                                    .arg(kNegoAccent));
            // The chip writes to the field instead of setting a price, so a quick discount takes
            // the same path as typing: textChanged, then redraw() with its check.
            connect(chip, &QPushButton::clicked, this,
                [this, chip] { m_field->setText(chip->property("chipPrice").toString()); });
            chips->addWidget(chip, 1);
            m_chips.append(chip);
        }
        column->addLayout(chips);
    }

    auto *summary = new QFrame(body);
    summary->setObjectName(QStringLiteral("negoSummary"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(14, 10, 14, 10);
    m_totalLabel = new QLabel(summary);
    m_totalLabel->setObjectName(QStringLiteral("negoTotalLabel"));
    QivTheme::setRole(m_totalLabel, QivTheme::Role::Caption);
    summaryRow->addWidget(m_totalLabel, 1);
    m_totalAmount = new QLabel(summary);
    m_totalAmount->setObjectName(QStringLiteral("negoTotalAmount"));
    m_totalAmount->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700;").arg(kNegoAccent));
    summaryRow->addWidget(m_totalAmount);
    column->addWidget(summary);
    column->addStretch(1);

    setCard(m_card);
    // Fills the labels that were created empty and sets the first state of the buttons. It needs
    // every widget above to exist.
    redraw();
}

// Text that gives no price counts as 0 here, which suits the header and the total. Whether the
// price is acceptable is decided by priceValid(), not by comparing this number.
double NegoPriceDialog::price() const
{
    return NegoPriceRules::parsedPrice(m_field->text(), m_product.price).value_or(0);
}

// Passes the optional itself to the check rather than price(), so that unreadable text is not
// mistaken for a typed zero.
bool NegoPriceDialog::priceValid() const
{
    return NegoPriceRules::check(
               NegoPriceRules::parsedPrice(m_field->text(), m_product.price), m_minimum, m_product.price)
        == NegoPriceRules::Check::Valid;
}

void NegoPriceDialog::setQuantity(double quantity)
{
    // Anything below 1 becomes 1, so 0 or a negative number cannot be set. There is no upper limit
    // here.
    m_quantity = std::max(1.0, quantity);
    redraw();
}

void NegoPriceDialog::save()
{
    // The button is disabled for a price that fails, but save() is public and must hold the rule
    // by itself.
    if (!priceValid())
        return;
    // Filled before done(), so answer() is ready when the dialog closes. The quantity is kept as a
    // double, but the buttons start from 1 and move in steps of 1, so the cast to int loses
    // nothing for them.
    m_answer = Answer { m_product.copyWith({ .price = price() }), static_cast<int>(m_quantity) };
    done(Accepted);
}

// Derives everything on show from the field's text and m_quantity. It reads the field but must not
// write to it, as that would emit textChanged and call this method again.
void NegoPriceDialog::redraw()
{
    const double current = price();
    const NegoPriceRules::Check check = NegoPriceRules::check(
        NegoPriceRules::parsedPrice(m_field->text(), m_product.price), m_minimum, m_product.price);
    const bool valid = check == NegoPriceRules::Check::Valid;
    const QString text = m_field->text();
    // An empty field shows zero in the header instead of whatever the parser makes of empty text.
    m_headerPrice->setText(text.isEmpty() ? CurrencyFormatter::format(0) : CurrencyFormatter::format(current));
    m_headerPrice->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(valid ? kNegoAccent : kNegoRed));
    m_save->setEnabled(valid);
    QString error;
    // An empty field gets no message, since the cashier may just be retyping the price. Saving
    // still depends on the check alone.
    if (!valid && !text.isEmpty()) {
        switch (check) {
        case NegoPriceRules::Check::AboveNormal:
            error = QStringLiteral("Tidak boleh melebihi harga normal");
            break;
        case NegoPriceRules::Check::Unreadable:
            error = QStringLiteral("Harga harus berupa angka, misalnya 15.000");
            break;
        // All results not named above end here and are answered with the lowest allowed price.
        default:
            error = QStringLiteral("Minimal ") + CurrencyFormatter::format(m_minimum);
            break;
        }
    }
    m_error->setText(error);
    // A hidden label takes no room in the layout, so there is no gap under the field while the
    // price is fine.
    m_error->setVisible(!error.isEmpty());
    // The comparison is on text, not on value: the same price written in another notation does not
    // light its chip here.
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("chipPrice").toString() == text);
    m_minus->setEnabled(m_quantity > 1);
    // Cast to a whole number so that the label reads "3", with no decimals or exponent. At 15000
    // each, a quantity of 3 gives "Total (3x)" and the amount for 45000.
    const QString quantityText = QString::number(static_cast<qint64>(m_quantity));
    m_quantityLabel->setText(quantityText);
    m_totalLabel->setText(QStringLiteral("Total (") + quantityText + QStringLiteral("x)"));
    m_totalAmount->setText(CurrencyFormatter::format(m_quantity * current));
}

void NegoPriceDialog::showEvent(QShowEvent *event)
{
    QivModalBarrier::showEvent(event);
    // Fitted here as well as in resizeEvent(), so the card matches the dialog's height when it
    // first appears.
    m_card->fitInto(height());
    m_field->setFocus();
    // With the normal price selected, the first key typed replaces it.
    m_field->selectAll();
}

void NegoPriceDialog::resizeEvent(QResizeEvent *event)
{
    // height() already gives the new size inside a resize event. The card is fitted before the
    // base class handles the event, whereas showEvent() does it after.
    m_card->fitInto(height());
    QivModalBarrier::resizeEvent(event);
}
