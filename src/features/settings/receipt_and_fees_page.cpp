/*
 * Builds the page with the receipt switches, the two sample receipts and the tax and service
 * charge switches. The controls own no lasting state: a handler copies the receipt, changes one
 * field and hands it to the shared state, whose signal makes redraw() replace the whole content.
 * Changes from the order engine or the signed-in user lead to the same rebuild. The footer text is
 * the exception, as it is stored without a redraw so that typing is not interrupted. Initial
 * values must be set before a control is connected, or building the page would trigger another
 * rebuild.
 */
#include "features/settings/receipt_and_fees_page.h"

#include "features/settings/printing_icons.h"
#include "features/settings/settings_card.h"
#include "orders/order_provider.h"
#include "providers/auth_provider.h"
#include "services/settings/printer_setup.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/qiv_theme.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Card widths in pixels for 58 mm and 80 mm paper; previewCard() chooses between them.
constexpr int kNarrowPreview = 200;
constexpr int kWidePreview = 300;
// The lines whose size is free: small enough that the date and the cashier
// share one line on 58 mm paper.
constexpr int kPreviewBodyPx = 9;

// Sized in pixels, not points, so the text keeps its proportion to the preview cards, whose widths
// are fixed in pixels too.
QLabel *monoLabel(const QString &text, int px, bool bold, Qt::Alignment align, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(px);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(align);
    label->setStyleSheet(QivTheme::css("color: @ink;"));
    return label;
}

// The stretch between the labels takes up the spare width, which pushes the left text and the
// right text to opposite edges, like the item and amount columns of a receipt.
QWidget *splitRow(const QString &left, const QString &right, int px, bool bold, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(monoLabel(left, px, bold, Qt::AlignLeft, row));
    layout->addStretch();
    layout->addWidget(monoLabel(right, px, bold, Qt::AlignRight, row));
    return row;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QivTheme::setRole(label, QivTheme::Role::Title, QivTheme::FontSize::Base);
    return label;
}

} // namespace

ReceiptAndFeesPage::ReceiptAndFeesPage(PrintingSettingsState &state, Collaborators with, QWidget *parent)
    : QWidget(parent), m_state(state), m_with(std::move(with))
{
    setObjectName(QStringLiteral("ReceiptAndFeesPage"));
    // This outer layout stays for the life of the page. redraw() only swaps the one widget inside
    // it, so it has to exist before the first call at the end of this constructor.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_state, &PrintingSettingsState::receiptChanged, this, &ReceiptAndFeesPage::redraw);
    if (m_with.orders)
        connect(m_with.orders, &OrderProvider::changed, this, &ReceiptAndFeesPage::redraw);
    if (m_with.auth)
        connect(m_with.auth, &AuthProvider::changed, this, &ReceiptAndFeesPage::redraw);
    redraw();
}

// Builds everything anew from the current values instead of updating single widgets. Focus and
// caret inside the old content are lost, so a change that comes with each keystroke must not end
// up here.
void ReceiptAndFeesPage::redraw()
{
    // The old content may hold the switch whose signal got us here: it leaves
    // the tree now and goes once that signal has returned.
    if (m_content) {
        m_content->hide();
        // Leaving the parent also takes the old content out of the page's layout, so old and new
        // are not laid out together. From here on nobody owns it, and deleteLater() is what frees
        // it.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The cards come back without a parent, and adding them to this layout makes the content
    // widget their owner, so they go away with it at the next redraw.
    column->addWidget(buildReceiptCard());
    column->addWidget(buildChargesCard());
    column->addStretch();
    layout()->addWidget(m_content);
    // Added to a shown page, a widget would otherwise wait for the event loop to appear.
    m_content->show();
}

// An empty onChange gives a switch that shows its value but cannot be operated, which is how the
// charges card shows a setting the user may not change. The name becomes the object name by which
// the switch can be found.
QWidget *ReceiptAndFeesPage::buildToggleRow(
    const QString &name, const QString &label, bool value, std::function<void(bool)> onChange)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *text = new QLabel(label, row);
    layout->addWidget(text, 1);
    auto *toggle = new QivSwitch(row);
    toggle->setObjectName(name);
    // Set before the connection below. The other way round, a value of true would fire onChange
    // while the row is being built, which would change the state, redraw the page and build the
    // row again without end.
    toggle->setChecked(value);
    toggle->setEnabled(bool(onChange));
    if (onChange)
        connect(toggle, &QCheckBox::toggled, this, [onChange](bool on) { onChange(on); });
    layout->addWidget(toggle);
    return row;
}

QWidget *ReceiptAndFeesPage::buildReceiptCard()
{
    // A reference into the live state, not a copy. It is only read while the card is built, and
    // the handlers below fetch the receipt afresh because they run much later.
    const PrintingSettingsState::Receipt &r = m_state.receipt();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    // Makes a handler for one bool of the receipt, named by a member pointer. The receipt is
    // copied when the switch is flipped, not when the page is built, so a footer text typed since
    // then survives. Switching the logo off, for instance, copies the receipt, clears
    // previewShowLogo alone and hands it over, and the redraw then leaves the logo out.
    auto change = [this](auto field) {
        return [this, field](bool on) {
            PrintingSettingsState::Receipt next = m_state.receipt();
            next.*field = on;
            m_state.setReceipt(next);
        };
    };
    using R = PrintingSettingsState::Receipt;
    column->addWidget(
        buildToggleRow("showLogoSwitch", "Tampilkan Logo", r.previewShowLogo, change(&R::previewShowLogo)));

    auto *info = new QFrame(body);
    info->setStyleSheet(QivTheme::css("QFrame { background: @blueFill; border-radius: @radiusChip; }"));
    auto *infoRow = new QHBoxLayout(info);
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(PrintingIcons::pixmap(PrintingIcons::Shape::Info, QivTheme::blue(), 18));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    auto *infoText = new QLabel(QStringLiteral("Nama outlet, alamat, telepon, teks header custom, dan info transaksi "
                                               "kini diatur dari Dashboard > Pengaturan Struk."),
        info);
    infoText->setWordWrap(true);
    // QLabel derives from QFrame, so the frame's style rule reaches this label as well; the
    // transparent background keeps it from painting a second box.
    infoText->setStyleSheet(QivTheme::css("color: @blueDeep; background: transparent;"));
    infoRow->addWidget(infoText, 1);
    column->addWidget(info);

    column->addWidget(buildToggleRow(
        "productInfoSwitch", "Informasi Produk", r.previewShowProductInfo, change(&R::previewShowProductInfo)));
    // Goes through setShowFooter() rather than the change helper because this switch is also
    // stored in the preferences, while the others last only as long as the state.
    column->addWidget(buildToggleRow(
        "showFooterSwitch", "Tampilkan Footer", r.showFooter, [this](bool on) { m_state.setShowFooter(on); }));
    // Switching the footer off removes the editor, but its text stays in the state and comes back
    // when the footer is switched on again.
    if (r.showFooter) {
        auto *caption = new QLabel(QStringLiteral("Teks Footer"), body);
        QivTheme::setRole(caption, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        column->addWidget(caption);
        auto *field = new QPlainTextEdit(r.footerText, body);
        field->setObjectName(QStringLiteral("footerTextField"));
        field->setMaximumHeight(72);
        field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A new editor starts with its caret at the beginning; after a rebuild the user should be
        // able to carry on at the end of the text.
        field->moveCursor(QTextCursor::End);
        // The field keeps its own text while typing; the state follows quietly
        // so the caret is not lost to a redraw on every key.
        connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
            PrintingSettingsState::Receipt next = m_state.receipt();
            next.footerText = field->toPlainText();
            // The blocker silences the state for every listener, not just this page, until the
            // lambda returns. Nothing that has to be announced may be changed within that span.
            const QSignalBlocker quiet(&m_state);
            m_state.setReceipt(next);
        });
        column->addWidget(field);
    }

    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(new QLabel(QStringLiteral("Ukuran Kertas: "), body));
    auto *paper = new QComboBox(body);
    paper->setObjectName(QStringLiteral("paperSizeBox"));
    paper->addItems({ QStringLiteral("58mm"), QStringLiteral("80mm") });
    paper->setCurrentText(r.previewPaperSize);
    // textActivated reports only a choice made by the user, so setting the current text above
    // cannot start a redraw. Choosing a size rebuilds the page, and with it both previews in the
    // new width.
    connect(paper, &QComboBox::textActivated, this, [this](const QString &size) {
        PrintingSettingsState::Receipt next = m_state.receipt();
        next.previewPaperSize = size;
        m_state.setReceipt(next);
    });
    paperRow->addWidget(paper);
    paperRow->addStretch();
    column->addLayout(paperRow);

    column->addWidget(heading(QStringLiteral("Preview Struk Utama"), body));
    // The card has a fixed width, so it is centred here rather than stretched across the column.
    column->addWidget(buildReceiptPreview(), 0, Qt::AlignHCenter);
    column->addWidget(heading(QStringLiteral("Tampilan Struk Dapur/Bar/Checker"), body));
    column->addWidget(buildToggleRow("kitchenTableSwitch", "Tampilkan Nomor Meja & Cust.", r.kitchenShowTableCustomer,
        change(&R::kitchenShowTableCustomer)));
    column->addWidget(buildToggleRow(
        "kitchenCashierSwitch", "Tampilkan Kasir / Waiter", r.kitchenShowCashier, change(&R::kitchenShowCashier)));
    column->addWidget(buildToggleRow(
        "kitchenTimeSwitch", "Tampilkan Waktu Cetak", r.kitchenShowPrintTime, change(&R::kitchenShowPrintTime)));
    column->addWidget(heading(QStringLiteral("Preview Struk Dapur"), body));
    column->addWidget(buildKitchenReceiptPreview(), 0, Qt::AlignHCenter);

    return SettingsCard::make(PrintingIcons::Shape::Receipt, QStringLiteral("Tampilan Struk"), body);
}

QWidget *ReceiptAndFeesPage::buildChargesCard()
{
    const OrderProvider &orders = *m_with.orders;
    // Stays empty when nobody is signed in, and the rule in PrinterSetup decides what that means.
    // The result is worked out at each redraw, so a change of user updates the switches.
    std::optional<QString> role;
    if (m_with.auth && m_with.auth->currentUser())
        role = m_with.auth->currentUser()->role;
    const bool may = PrinterSetup::mayChangeCharges(role);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The handlers need a pointer that can change the engine, whereas the reference above is const
    // and serves only for reading. They capture this pointer by value, since they run after this
    // method has returned.
    OrderProvider *engine = m_with.orders;
    // Without permission the null handler leaves the switch disabled, yet it still shows the
    // engine's present value. The label is put together from the engine's tax name and rate.
    column->addWidget(
        buildToggleRow("taxSwitch", PrinterSetup::taxLabel(orders.taxName(), orders.taxRate()), orders.taxEnabled(),
            may ? std::function<void(bool)>([engine](bool on) { engine->setTaxEnabled(on); }) : nullptr));
    // Unlike the tax label, the percentage here is fixed text and does not follow the engine.
    column->addWidget(
        buildToggleRow("serviceChargeSwitch", QStringLiteral("Service Charge 5%"), orders.serviceChargeEnabled(),
            may ? std::function<void(bool)>([engine](bool on) { engine->setServiceChargeEnabled(on); }) : nullptr));
    // Explains the disabled switches, so it appears exactly when both of them got no handler.
    if (!may) {
        auto *lockRow = new QHBoxLayout;
        auto *lock = new QLabel(body);
        lock->setPixmap(PrintingIcons::pixmap(PrintingIcons::Shape::Lock, QivTheme::textSecondary(), 14));
        lockRow->addWidget(lock);
        auto *note = new QLabel(QStringLiteral("Hanya Owner/Manager yang dapat mengubah"), body);
        note->setObjectName(QStringLiteral("chargesLockNote"));
        QivTheme::setRole(note, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        lockRow->addWidget(note, 1);
        column->addLayout(lockRow);
    }
    return SettingsCard::make(PrintingIcons::Shape::Percent, QStringLiteral("Pajak & Biaya Layanan"), body);
}

// Creates the paper-like frame for both previews and passes its layout back through the reference
// parameter, so the caller can go on adding lines to it. The frame has no parent until the
// caller's layout takes it.
QFrame *ReceiptAndFeesPage::previewCard(const QString &name, bool alignCentre, QVBoxLayout *&column)
{
    Q_UNUSED(alignCentre);
    auto *card = new QFrame;
    card->setObjectName(name);
    // Anything other than "80mm" counts as narrow paper. The side margins of 16 pixels leave at
    // most 168 of the 200 pixels for text, or 268 of the 300.
    const int width = m_state.receipt().previewPaperSize == QLatin1String("80mm") ? kWidePreview : kNarrowPreview;
    card->setFixedWidth(width);
    // The selector carries the object name because the labels inside are QFrames too; a plain
    // QFrame rule would draw a border around each line of the receipt.
    card->setStyleSheet(QivTheme::css(
        QStringLiteral("QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: @radiusTag; }")
            .arg(name)));
    QivTheme::applyShadow(card, QivTheme::shadowSm());
    column = new QVBoxLayout(card);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(2);
    return card;
}

// Lays out a sample receipt from top to bottom. The outlet details come from the state, while the
// order, the items and the amounts are fixed sample text, so no real order is needed to show the
// page.
QWidget *ReceiptAndFeesPage::buildReceiptPreview()
{
    const PrintingSettingsState::Receipt &r = m_state.receipt();
    QVBoxLayout *column = nullptr;
    QFrame *card = previewCard(QStringLiteral("receiptPreview"), true, column);
    // 40 dashes for wide paper and 25 for any other size, the same test that sets the card's
    // width.
    const QString dashes(r.previewPaperSize == QLatin1String("80mm") ? 40 : 25, QLatin1Char('-'));
    // Adds a line at the present end of the column, so where it is called decides where the line
    // appears.
    auto separator = [&] {
        QLabel *line = monoLabel(dashes, 11, false, Qt::AlignLeft, card);
        line->setObjectName(QStringLiteral("previewSeparator"));
        // Cut at the card's edge rather than widen it.
        line->setMinimumWidth(0);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
    };
    const Qt::Alignment centre = Qt::AlignHCenter;
    if (r.previewShowLogo) {
        auto *logo = new QLabel(card);
        logo->setObjectName(QStringLiteral("previewLogo"));
        logo->setPixmap(PrintingIcons::pixmap(PrintingIcons::Shape::Restaurant, QivTheme::ink(), 32));
        column->addWidget(logo, 0, centre);
    }
    // Needs both the switch and a text; a header that is switched on but empty would otherwise
    // leave a blank line at the top.
    if (r.previewShowCustomHeader && !r.previewCustomHeader.isEmpty())
        column->addWidget(monoLabel(r.previewCustomHeader, 11, true, centre, card));
    if (r.previewShowOutletName) {
        QLabel *name = monoLabel(r.previewOutletName, 13, true, centre, card);
        name->setObjectName(QStringLiteral("previewOutletName"));
        column->addWidget(name);
    }
    if (r.previewShowAddress) {
        QLabel *address = monoLabel(r.previewAddress, 11, false, centre, card);
        address->setObjectName(QStringLiteral("previewAddress"));
        // The card cannot grow, so a long address has to wrap onto further lines.
        address->setWordWrap(true);
        column->addWidget(address);
    }
    if (r.previewShowPhone)
        column->addWidget(monoLabel(QStringLiteral("Telp: ") + r.previewPhone, 11, false, centre, card));
    separator();
    column->addWidget(
        splitRow(QStringLiteral("12-Oct-2023 14:00"), QStringLiteral("Kasir: Rina"), kPreviewBodyPx, false, card));
    column->addWidget(monoLabel(QStringLiteral("Order: QIV-001"), kPreviewBodyPx, false, Qt::AlignLeft, card));
    separator();
    // This switch governs the items and the totals together. The sample amounts agree with each
    // other: 50.000 and 10.000 make 60.000, 11% of that is 6.600, and the total is 66.600.
    // Changing one figure means changing those below it.
    if (r.previewShowProductInfo) {
        column->addWidget(monoLabel(QStringLiteral("Nasi Goreng Spesial"), kPreviewBodyPx, false, Qt::AlignLeft, card));
        column->addWidget(
            splitRow(QStringLiteral("2 x 25.000"), QStringLiteral("50.000"), kPreviewBodyPx, false, card));
        column->addWidget(monoLabel(QStringLiteral("Es Teh Manis"), kPreviewBodyPx, false, Qt::AlignLeft, card));
        column->addWidget(splitRow(QStringLiteral("2 x 5.000"), QStringLiteral("10.000"), kPreviewBodyPx, false, card));
        separator();
        column->addWidget(splitRow(QStringLiteral("Subtotal"), QStringLiteral("60.000"), kPreviewBodyPx, false, card));
        column->addWidget(splitRow(QStringLiteral("Tax 11%"), QStringLiteral("6.600"), kPreviewBodyPx, false, card));
        column->addWidget(splitRow(QStringLiteral("TOTAL"), QStringLiteral("66.600"), 12, true, card));
    }
    if (r.showFooter) {
        separator();
        // Uses the same label helper as the tax switch, so the two show the same name and rate,
        // and a change signalled by the order engine redraws both.
        QLabel *footer = monoLabel(QStringLiteral("Harga sudah termasuk ")
                + PrinterSetup::taxLabel(m_with.orders->taxName(), m_with.orders->taxRate()),
            10, false, centre, card);
        footer->setObjectName(QStringLiteral("previewFooter"));
        footer->setWordWrap(true);
        column->addWidget(footer);
    }
    return card;
}

// Shows the kitchen ticket, which carries no prices. The title, the order number and the items are
// always there; the table, cashier and time lines each follow their own switch and leave no gap
// when off.
QWidget *ReceiptAndFeesPage::buildKitchenReceiptPreview()
{
    const PrintingSettingsState::Receipt &r = m_state.receipt();
    QVBoxLayout *column = nullptr;
    QFrame *card = previewCard(QStringLiteral("kitchenPreview"), false, column);
    const QString dashes(r.previewPaperSize == QLatin1String("80mm") ? 40 : 25, QLatin1Char('-'));
    auto separator = [&] {
        QLabel *line = monoLabel(dashes, 11, false, Qt::AlignLeft, card);
        line->setObjectName(QStringLiteral("previewSeparator"));
        // Ignoring the width hint lets the dashes be cut at the card's edge instead of asking for
        // more room.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
    };
    column->addWidget(monoLabel(QStringLiteral("--- DAPUR ---"), 14, true, Qt::AlignHCenter, card));
    separator();
    if (r.kitchenShowTableCustomer)
        column->addWidget(monoLabel(QStringLiteral("Meja: 12  |  Pel: Budi"), 11, true, Qt::AlignLeft, card));
    if (r.kitchenShowCashier)
        column->addWidget(monoLabel(QStringLiteral("Kasir/Waiter: Rina"), 10, false, Qt::AlignLeft, card));
    if (r.kitchenShowPrintTime)
        column->addWidget(monoLabel(QStringLiteral("Waktu: 12-Oct-23 14:00"), 10, false, Qt::AlignLeft, card));
    column->addWidget(monoLabel(QStringLiteral("No Order: QIV-001"), 10, false, Qt::AlignLeft, card));
    separator();
    // Adds one ordered item: the count on the left and its texts stacked on the right. The first
    // call below gives a single "2x " beside three labels, for the dish, the spice level and the
    // note.
    auto line = [&](const QString &count, const QStringList &lines) {
        auto *row = new QHBoxLayout;
        // Aligned to the top so the count stays level with the dish name when notes or wrapped
        // text make the row taller.
        row->addWidget(monoLabel(count, 11, true, Qt::AlignLeft | Qt::AlignTop, card), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        for (const QString &text : lines) {
            QLabel *label = monoLabel(text, 11, false, Qt::AlignLeft, card);
            label->setWordWrap(true);
            texts->addWidget(label);
        }
        // The stretch gives the texts all the remaining width, so a wrapped line continues under
        // the dish name and not under the count.
        row->addLayout(texts, 1);
        column->addLayout(row);
    };
    line(QStringLiteral("2x "),
        { QStringLiteral("Nasi Goreng Spesial"), QStringLiteral("- Pedas Sedang"),
            QStringLiteral("Catatan: Jangan pakai sayur rKol") });
    line(QStringLiteral("1x "), { QStringLiteral("Ayam Bakar") });
    separator();
    return card;
}
