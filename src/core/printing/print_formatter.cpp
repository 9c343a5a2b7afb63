/*
 * Lays out orders, stored sales, closing figures and stock lists as ESC/POS bytes for one printer;
 * sending them is left to the caller. Each layout starts a Doc, adds text lines, rules and column
 * rows from top to bottom, and returns Doc::finish(), which is either the whole printout or the
 * first error. Sections holds the blocks that several layouts share and writes into the same Doc.
 * Column rows go through row(), which divides the paper into twelve shares, so the widths in one
 * row are chosen to add up to 12.
 */
#include "printing/print_formatter.h"

#include "models/customer_name_rules.h"
#include "models/drawer_cash.h"
#include "models/order.h"
#include "models/selected_modifier.h"
#include "models/transaction.h"
#include "printing/line_fitter.h"
#include "printing/outlet_info.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

const PosStyle kPlain {};
const PosStyle kBold { PosAlign::Left, true, false };
const PosStyle kCentred { PosAlign::Center, false, false };
const PosStyle kBoldCentred { PosAlign::Center, true, false };
const PosStyle kRight { PosAlign::Right, false, false };

// Any other value, an empty one included, prints at normal size.
bool isLarge(const QString &fontSize)
{
    return fontSize == QLatin1String("besar");
}
PosStyle largeBoldCentred(const QString &fontSize)
{
    return PosStyle { PosAlign::Center, true, isLarge(fontSize) };
}
PosStyle largeBold(const QString &fontSize)
{
    return PosStyle { PosAlign::Left, true, isLarge(fontSize) };
}

QString money(double amount)
{
    return CurrencyFormatter::format(amount);
}

// Beyond 2^53 a double no longer holds every whole number and beyond qint64
// the conversion is undefined: such a value is unreadable, not a number.
std::optional<qint64> printableWhole(double value)
{
    // The limit itself is accepted. The cast drops a fraction, so callers pass a value they have
    // already rounded or truncated.
    constexpr double kExactInt64 = 9007199254740992.0; // 2^53
    if (!std::isfinite(value) || std::fabs(value) > kExactInt64)
        return std::nullopt;
    return qint64(value);
}

QString wholeNumber(double value)
{
    // Halves round away from zero, so 12.5 gives "13"; an unreadable value gives "0".
    return QString::number(printableWhole(std::round(value)).value_or(0));
}

bool nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Printed characters of one normal-size line: the figure the column lines
// and the text lines of a layout with a paper size both fit to.
int paperColumns(const QString &paperSize)
{
    // Any size other than "58mm", an empty one included, gets the 48 columns. paperDots() makes
    // the same choice, and the two must agree: 32 and 48 characters of 12 dots are its 384 and 576
    // dots.
    return paperSize == QLatin1String("58mm") ? 32 : 48;
}

// Collects one printout; the first line that cannot be built (a column
// line with a width out of range) fails the whole document and later lines
// are skipped. A text line longer than the paper goes on over more lines,
// double-size ones at half the characters.
class Doc
{
public:
    Doc(EscPosGenerator &generator, int columns) : m_gen(generator), m_columns(columns) { }

    EscPosGenerator &gen() { return m_gen; }
    void raw(const QByteArray &bytes)
    {
        if (m_error.isEmpty())
            m_out += bytes;
    }
    // Keeps the first error. Once it is set, finish() returns that error and the bytes gathered so
    // far are dropped, so a printer does not get half a receipt.
    void add(const Result<QByteArray> &bytes)
    {
        if (!m_error.isEmpty())
            return;
        if (bytes)
            m_out += bytes.value();
        else
            m_error = bytes.errorMessage();
    }
    void line(const QString &text, const PosStyle &style)
    {
        // Double-size characters take two columns: 48 becomes 24 and 32 becomes 16.
        const int width = style.doubleSize ? m_columns / 2 : m_columns;
        for (const QString &part : LineFitter::wrap(text, width)) {
            // Tested before the call, so the generator is not asked for more text once the
            // document has failed.
            if (m_error.isEmpty())
                add(m_gen.text(part, style));
        }
    }
    // The generator decides the length of the rule; m_columns has no part in it.
    void rule() { raw(m_gen.rule()); }
    Result<QByteArray> finish() const
    {
        if (!m_error.isEmpty())
            return Result<QByteArray>::failure(m_error);
        return m_out;
    }

private:
    EscPosGenerator &m_gen;
    const int m_columns;
    QByteArray m_out;
    QString m_error;
};

} // namespace

// The amount charged after the adjustments made at payment. The rounding carries its own sign:
// 100000 with rounding -50, a point discount of 5000 and a fee of 700 gives 95650.
double KasirPayment::settledTotal(double orderGrandTotal) const
{
    return orderGrandTotal + roundingAmount - pointDiscount - complimentDeduction + mdrFee;
}

QByteArray PrintFormatter::startReceipt(EscPosGenerator &generator)
{
    return generator.initialize();
}

// The feed moves the last printed line past the cutter before the cut. Without a cutter the longer
// feed brings it out far enough to tear by hand.
QByteArray PrintFormatter::endReceipt(EscPosGenerator &, bool hasCutter)
{
    if (hasCutter)
        return EscPosGenerator::feed(2) + EscPosGenerator::cut();
    return EscPosGenerator::feed(5);
}

int PrintFormatter::paperDots(const QString &paperSize)
{
    return paperSize == QLatin1String("58mm") ? 384 : 576;
}

// Returns an image exactly as wide as the paper, so the logo is centred by its own pixels and
// needs no alignment command. A null logo gives a null image, which the layouts skip.
QImage PrintFormatter::buildCenteredLogo(const QImage &logo, const QString &paperSize)
{
    if (logo.isNull())
        return {};
    const int dots = paperDots(paperSize);
    if (logo.width() >= dots) {
        // Keeps the proportions: 800x300 on 58mm paper becomes 384x144. The lower bound of 1 below
        // keeps a very flat logo from being scaled to no height at all.
        const int height = int(std::llround(double(logo.height()) * dots / logo.width()));
        return logo.scaled(dots, std::max(1, height), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    QImage canvas(dots, logo.height(), QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));
    // Source and canvas must share the 32-bit format, as the rows are copied pixel by pixel.
    const QImage source = logo.convertToFormat(QImage::Format_RGB32);
    // A logo 200 wide on 384 dots starts at dot 92. The offset is added to the QRgb pointer after
    // the cast, so it counts pixels and not bytes.
    const int left = (dots - logo.width()) / 2;
    for (int y = 0; y < source.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(canvas.scanLine(y)) + left;
        std::copy(from, from + source.width(), to);
    }
    return canvas;
}

// Builds one row of columns, which may take several printed lines when a cell is too long for its
// share. The widths are twelfths of the paper. Each line goes out as a single text, so one bold
// column makes the whole row bold.
Result<QByteArray> PrintFormatter::row(
    EscPosGenerator &generator, const QList<Column> &columns, const QString &paperSize)
{
    const int chars = paperColumns(paperSize);
    bool bold = false;
    for (const Column &c : columns) {
        // Checked for all columns before anything is built; the error reaches Doc::add() and fails
        // the document.
        if (c.width < 1 || c.width > 12)
            return Result<QByteArray>::failure(QStringLiteral("Column width must be between 1..12"));
        bold = bold || c.style.bold;
    }
    QList<LineFitter::Cell> cells;
    for (const Column &c : columns)
        cells.append(LineFitter::Cell { c.text, c.width, c.style.align });
    QByteArray out;
    for (const QString &line : LineFitter::columns(cells, chars)) {
        // The fitter has already placed the cells with spaces according to their alignment, so the
        // finished line is sent left-aligned and at normal size.
        const Result<QByteArray> bytes = generator.text(line, PosStyle { PosAlign::Left, bold, false });
        if (!bytes)
            return bytes;
        out += bytes.value();
    }
    return out;
}

Result<QByteArray> PrintFormatter::row2(
    EscPosGenerator &generator, const QString &left, const QString &right, bool bold, const QString &paperSize)
{
    return row(generator,
        { Column { left, 7, PosStyle { PosAlign::Left, bold, false } },
            Column { right, 5, PosStyle { PosAlign::Right, bold, false } } },
        paperSize);
}

// Counts repeated modifiers by id. Groups keep the order of first appearance, and name and price
// come from the first occurrence: A, B, A gives A with 2 and B with 1. keys and groups grow
// together, so an index in one is valid in the other.
QList<PrintFormatter::GroupedOption> PrintFormatter::groupModifiers(const QList<SelectedModifier> &modifiers)
{
    QList<GroupedOption> groups;
    QStringList keys;
    for (const SelectedModifier &m : modifiers) {
        const int index = int(keys.indexOf(m.id));
        if (index >= 0) {
            ++groups[index].qty;
            continue;
        }
        keys.append(m.id);
        groups.append(GroupedOption { m.name, m.price, 1 });
    }
    return groups;
}

QList<PrintFormatter::GroupedOption> PrintFormatter::groupExtras(const QVariantList &extras)
{
    QList<GroupedOption> groups;
    QStringList keys;
    for (const QVariant &entry : extras) {
        const QVariantMap map = entry.toMap();
        const QVariant id = map.value(QStringLiteral("id"));
        // An extra without an id is grouped by its name, so such extras are still counted
        // together.
        const QString key = id.isValid() && !id.isNull() ? id.toString() : map.value(QStringLiteral("name")).toString();
        const int index = int(keys.indexOf(key));
        if (index >= 0) {
            ++groups[index].qty;
            continue;
        }
        keys.append(key);
        bool ok = false;
        // A price that cannot be read becomes 0, which Sections::options() prints as a plain line
        // without an amount.
        const double price = map.value(QStringLiteral("price")).toDouble(&ok);
        groups.append(GroupedOption { map.value(QStringLiteral("name")).toString(), ok ? price : 0, 1 });
    }
    return groups;
}

// Matching ignores case and accepts both spellings of some types. An unknown type is returned as
// it came, so it still shows on the paper.
QString PrintFormatter::orderTypeLabel(const QString &orderType)
{
    const QString t = orderType.toLower();
    if (t == QLatin1String("dine_in") || t == QLatin1String("dine-in"))
        return QStringLiteral("Meja");
    if (t == QLatin1String("takeaway") || t == QLatin1String("take_away"))
        return QStringLiteral("Takeaway");
    if (t == QLatin1String("online"))
        return QStringLiteral("Online");
    if (t == QLatin1String("reservation"))
        return QStringLiteral("Reservasi");
    if (t == QLatin1String("free_table") || t == QLatin1String("free-table"))
        return QStringLiteral("Free Table");
    if (t == QLatin1String("billing"))
        return QStringLiteral("Billing");
    return orderType;
}

QString PrintFormatter::kasir(const std::optional<QString> &name)
{
    return nonEmpty(name) ? *name : QStringLiteral("-");
}

// Whole quantities print without decimals and others with one: 2 gives "2", 1.25 gives "1.3".
QString PrintFormatter::fmtQty(double quantity)
{
    // Must come before the cast to qint64, which is undefined for values out of its range;
    // infinity and NaN also end here.
    if (!printableWhole(std::trunc(quantity)))
        return QStringLiteral("0");
    if (std::fmod(quantity, 1.0) == 0)
        return QString::number(qint64(quantity));
    return QString::number(std::round(quantity * 10) / 10, 'f', 1);
}

// Takes a number or a text holding one, and prints two decimals unless the value is whole: 3 gives
// "3", "2.5" gives "2.50".
QString PrintFormatter::fmtStockQty(const QVariant &value)
{
    double number = 0;
    const int type = value.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::UInt
        || type == QMetaType::ULongLong || type == QMetaType::Float) {
        number = value.toDouble();
    } else {
        bool ok = false;
        // NULL and text that is not a number both fail to parse and count as 0.
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            number = 0;
    }
    if (!printableWhole(std::trunc(number)))
        return QStringLiteral("0");
    if (std::fmod(number, 1.0) == 0)
        return QString::number(qint64(number));
    return QString::number(std::round(number * 100) / 100, 'f', 2);
}

// Converted to the outlet's zone first, so the printed time does not depend on the zone the value
// was stored in. Reports use this form; receipts and tickets use timestampText(), which has
// seconds.
QString PrintFormatter::fmtDateTime(const QDateTime &dateTime)
{
    return DateFormatter::inOutletZone(dateTime).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString PrintFormatter::optionLineText(const GroupedOption &option)
{
    // A single option prints its bare name; from two on the count follows, as in "Keju x2".
    return option.qty >= 2 ? QStringLiteral("%1 x%2").arg(option.name).arg(option.qty) : option.name;
}

QString PrintFormatter::timestampText(const QDateTime &dateTime)
{
    return DateFormatter::inOutletZone(dateTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------------------
// Receipt and bill

namespace {

// Address, phone and extra header need both their switch and a text; the name depends on its
// switch alone.
void outletLines(const OutletInfo &outlet, Doc &doc, const PosStyle &nameStyle)
{
    if (outlet.showOutletNameSrv)
        doc.line(outlet.namaOutlet.toUpper(), nameStyle);
    if (outlet.showOutletAddressSrv && !outlet.alamat.isEmpty())
        doc.line(outlet.alamat, kCentred);
    if (outlet.showOutletPhoneSrv && !outlet.telepon.isEmpty())
        doc.line(QStringLiteral("Telp: ") + outlet.telepon, kCentred);
    if (outlet.showReceiptHeader && !outlet.receiptHeader.isEmpty())
        doc.line(outlet.receiptHeader, kCentred);
}

void header(const OutletInfo &outlet, Doc &doc, const QString &fontSize, const QString &paperSize, const QImage &logo)
{
    // Expects the logo from buildCenteredLogo(), already as wide as the paper.
    if (!logo.isNull())
        doc.raw(doc.gen().image(logo));
    outletLines(outlet, doc, largeBoldCentred(fontSize));
    Q_UNUSED(paperSize);
}

} // namespace

namespace {

void transactionInfo(const OutletInfo &outlet, Doc &doc, const Order &order,
    const std::function<QString(const std::optional<QString> &)> &kasir,
    const std::function<QString(const QString &)> &typeLabel,
    const std::function<QString(const QDateTime &)> &timestamp)
{
    const bool table = outlet.showTxTable && nonEmpty(order.tableName);
    // The name passes through CustomerNameRules, which may yield none; the line is then left out
    // even when the order has a customer name.
    const std::optional<QString> customerName = CustomerNameRules::shownName(order.customerName);
    const bool customer = outlet.showTxCustomer && customerName.has_value();
    // With nothing to print the closing rule is skipped as well. Callers have just printed a rule,
    // and a second one would follow it directly.
    if (!(outlet.showTxOrderNumber || outlet.showTxDatetime || outlet.showTxCashier || outlet.showTxOrderType || table
            || customer))
        return;
    if (outlet.showTxOrderNumber)
        doc.line(QStringLiteral("TRX  : ") + order.orderNumber, kBold);
    if (outlet.showTxCashier)
        doc.line(QStringLiteral("Kasir: ") + kasir(order.cashierName), kPlain);
    if (outlet.showTxOrderType)
        doc.line(QStringLiteral("Tipe : ") + typeLabel(order.orderType), kPlain);
    if (outlet.showTxDatetime)
        doc.line(QStringLiteral("Waktu: ") + timestamp(order.createdAt), kPlain);
    if (table)
        doc.line(QStringLiteral("MEJA : ") + *order.tableName, kBold);
    if (customer)
        doc.line(QStringLiteral("NAMA : ") + *customerName, kPlain);
    doc.rule();
}

} // namespace

// Blocks that several printouts print alike, on one document and paper width.
class PrintFormatter::Sections
{
public:
    // Keeps references to the outlet and the document, so both must outlive it. Without a paper
    // size row() falls back to 48 columns; the tickets leave it out because ticketInfo() prints no
    // columns.
    Sections(const OutletInfo &outlet, Doc &doc, QString paperSize = QString())
        : m_outlet(outlet), m_doc(doc), m_paperSize(std::move(paperSize))
    { }

    void row(const QList<Column> &columns) { m_doc.add(PrintFormatter::row(m_doc.gen(), columns, m_paperSize)); }
    void row2(const QString &left, const QString &right, bool bold, int leftWidth, int rightWidth)
    {
        // Left and right width are twelfths and should add up to 12, as 7 and 5 or 6 and 6 do.
        row({ Column { left, leftWidth, PosStyle { PosAlign::Left, bold, false } },
            Column { right, rightWidth, PosStyle { PosAlign::Right, bold, false } } });
    }

    // Priced options get their amount on the right, free ones a plain line.
    void options(const QList<GroupedOption> &options, const QString &prefix, int leftWidth, int rightWidth)
    {
        // The amount covers all repeats of the option: two at 3000 print 6000 on the right.
        for (const GroupedOption &option : options) {
            if (option.price > 0)
                row2(prefix + optionLineText(option), money(option.price * option.qty), false, leftWidth, rightWidth);
            else
                m_doc.line(prefix + optionLineText(option), kPlain);
        }
    }

    void itemNotes(const std::optional<QString> &notes, const std::optional<QString> &commissionName)
    {
        if (nonEmpty(notes))
            m_doc.line(QStringLiteral("  * ") + *notes, kPlain);
        if (m_outlet.showItemCommission && nonEmpty(commissionName))
            m_doc.line(QStringLiteral("  Oleh: ") + *commissionName, kPlain);
    }

    // Subtotal down to the service charge of an open order.
    void orderTotals(const Order &order)
    {
        // Discount, tax and service get a line only when they are above zero. The percentage in
        // the discount label is rounded to a whole number and shown only when the order has one; a
        // discount given as an amount prints as plain "Diskon:".
        const double discount = order.orderDiscount();
        row2(QStringLiteral("Subtotal:"), money(order.subtotal()), false, 6, 6);
        if (discount > 0) {
            const QString label = order.discountPercent > 0
                ? QStringLiteral("Diskon (") + wholeNumber(order.discountPercent) + QStringLiteral("%):")
                : QStringLiteral("Diskon:");
            row2(label, QStringLiteral("-") + money(discount), false, 6, 6);
        }
        const double tax = order.taxAmount();
        if (tax > 0)
            row2(order.taxName + QStringLiteral(":"), money(tax), false, 6, 6);
        const double service = order.serviceChargeAmount();
        if (service > 0)
            row2(QStringLiteral("Service:"), money(service), false, 6, 6);
    }

    void loyaltyPoints(int before, int earned, int redeemed)
    {
        m_doc.line(QStringLiteral("--- POIN LOYALITAS ---"), kBoldCentred);
        row2(QStringLiteral("Poin Sebelumnya:"), QStringLiteral("%1 poin").arg(before), false, 7, 5);
        if (earned > 0)
            row2(QStringLiteral("Poin Diperoleh:"), QStringLiteral("+%1 poin").arg(earned), true, 7, 5);
        if (redeemed > 0)
            row2(QStringLiteral("Poin Digunakan:"), QStringLiteral("-%1 poin").arg(redeemed), true, 7, 5);
        // The balance is worked out here from the three figures: 100 before, 20 earned and 50
        // redeemed leaves 70.
        row2(QStringLiteral("Total Sisa Poin:"), QStringLiteral("%1 poin").arg(before + earned - redeemed), true, 7, 5);
    }

    // The order lines of a kitchen, bar or checker ticket.
    void ticketInfo(const Order &order, const PosStyle &numberStyle)
    {
        // Tickets do not consult the outlet's show switches, so number, type, cashier and time are
        // printed whatever a customer receipt hides. The customer name is also taken as stored,
        // without the rule that transactionInfo() applies.
        m_doc.line(QStringLiteral("TRX  : ") + order.orderNumber, numberStyle);
        m_doc.line(QStringLiteral("Tipe : ") + orderTypeLabel(order.orderType), kPlain);
        m_doc.line(QStringLiteral("Kasir: ") + kasir(order.cashierName), kPlain);
        m_doc.line(QStringLiteral("Waktu: ") + timestampText(order.createdAt), kPlain);
        if (nonEmpty(order.tableName))
            m_doc.line(QStringLiteral("MEJA : ") + *order.tableName, kBold);
        if (nonEmpty(order.customerName))
            m_doc.line(QStringLiteral("NAMA : ") + *order.customerName, kBold);
        m_doc.rule();
    }

private:
    const OutletInfo &m_outlet;
    Doc &m_doc;
    const QString m_paperSize;
};

QString PrintFormatter::optionsJoined(const QList<SelectedModifier> &modifiers)
{
    // Repeats are grouped first, so the text reads like "Keju x2, Pedas" and not with the same
    // name twice.
    QStringList options;
    for (const GroupedOption &option : groupModifiers(modifiers))
        options.append(optionLineText(option));
    return options.join(QStringLiteral(", "));
}

// The customer's receipt for a payment. The order supplies the lines and its own totals, while
// `payment` supplies what was settled at the till: point discount, compliment, fee, rounding,
// amounts paid and points. With an empty payment the grand total equals the order's own.
Result<QByteArray> PrintFormatter::formatKasirReceipt(EscPosGenerator &generator, const Order &order,
    const QString &fontSize, bool hasCutter, const QString &paperSize, const KasirPayment &payment) const
{
    Doc doc(generator, paperColumns(paperSize));
    Sections part(m_outlet, doc, paperSize);

    doc.raw(startReceipt(generator));
    doc.raw(EscPosGenerator::feed(1));
    header(m_outlet, doc, fontSize, paperSize, buildCenteredLogo(m_outlet.logoBitmap, paperSize));
    doc.rule();
    transactionInfo(m_outlet, doc, order, &kasir, &orderTypeLabel, &timestampText);

    struct Group
    {
        // Points into order.items, which stays unchanged while the receipt is built.
        const OrderItem *first;
        double quantity;
    };
    QList<Group> groups;
    QStringList keys;
    for (const OrderItem &item : order.items) {
        QStringList optionNames;
        for (const SelectedModifier &m : item.modifiers)
            optionNames.append(m.name);
        // Lines that agree in product, price, note, modifier names and commission employee become
        // one. Two lines of the same coffee with quantities 1 and 2 print as "3 x", while a
        // different note keeps them apart. The modifier names count in their order, so the same
        // options picked in another order make another group.
        const QString key = QStringList { item.product.id, QString::number(item.product.price),
            item.notes.value_or(QString()), optionNames.join(QLatin1Char(',')),
            item.commissionUserId ? QString::number(*item.commissionUserId) : QString() }
                                .join(QLatin1Char('|'));
        const int index = int(keys.indexOf(key));
        if (index >= 0) {
            groups[index].quantity += item.quantity;
        } else {
            keys.append(key);
            groups.append(Group { &item, item.quantity });
        }
    }

    for (const Group &g : groups) {
        // The first line can stand for its group because note, options and employee are part of
        // the key.
        const OrderItem &item = *g.first;
        doc.line(item.product.name, kBold);
        part.row2(fmtQty(g.quantity) + QStringLiteral(" x ") + money(item.product.price),
            money(item.product.price * g.quantity), false, 7, 5);
        part.options(groupModifiers(item.modifiers), QStringLiteral("  + "), 7, 5);
        part.itemNotes(item.notes, item.commissionUserName);
    }
    doc.rule();

    const double tax = order.taxAmount();
    part.orderTotals(order);
    // Settled at payment, after the order's own totals: without them the
    // receipt's total is not what the customer was charged.
    if (payment.pointDiscount > 0)
        part.row2(QStringLiteral("Diskon Poin:"), QStringLiteral("-") + money(payment.pointDiscount), false, 6, 6);
    if (payment.complimentDeduction > 0)
        part.row2(QStringLiteral("Kompliment:"), QStringLiteral("-") + money(payment.complimentDeduction), false, 6, 6);
    if (payment.mdrFee > 0)
        part.row2(QStringLiteral("Biaya MDR:"), money(payment.mdrFee), false, 6, 6);
    // Rounding can go either way, so it is compared with zero; the lines above need a positive
    // amount.
    if (payment.roundingAmount != 0)
        part.row2(QStringLiteral("Pembulatan:"), money(payment.roundingAmount), false, 6, 6);
    doc.rule();
    // settledTotal() applies the four adjustments listed above with the same signs, so the printed
    // lines add up to this total. A new adjustment has to be added in both places.
    part.row2(QStringLiteral("GRAND TOTAL"), money(payment.settledTotal(order.grandTotal())), true, 6, 6);

    // Inclusive tax is already inside the item prices, so the customer is told so; without any tax
    // the note would be wrong.
    if (order.taxEnabled && order.taxMode == QLatin1String("inclusive") && tax > 0) {
        doc.rule();
        doc.line(QStringLiteral("Harga sudah termasuk ") + order.taxName, kCentred);
    }
    if (nonEmpty(payment.paymentMethod)) {
        doc.rule();
        // A payment without a paid amount prints 0 rather than failing the receipt.
        part.row2(QStringLiteral("Bayar (") + payment.paymentMethod->toUpper() + QStringLiteral("):"),
            money(payment.paidAmount.value_or(0)), false, 6, 6);
        if (payment.changeAmount.value_or(0) > 0)
            part.row2(QStringLiteral("Kembali:"), money(*payment.changeAmount), false, 6, 6);
    }
    // Without these the receipt of a part payment reads as a settled bill.
    if (payment.remaining.value_or(0) > 0) {
        // The payment block above has already drawn a rule when there is a method, so one is drawn
        // here only without it.
        if (!nonEmpty(payment.paymentMethod))
            doc.rule();
        part.row2(QStringLiteral("Dibayarkan"), money(payment.paidNow), false, 6, 6);
        part.row2(QStringLiteral("Sisa Tagihan"), money(*payment.remaining), true, 6, 6);
    }
    // A sale that neither earned nor used points leaves the whole section out, the previous
    // balance included.
    if (payment.pointsEarned > 0 || payment.pointsRedeemed > 0) {
        doc.rule();
        part.loyaltyPoints(payment.pointsBefore, payment.pointsEarned, payment.pointsRedeemed);
    }
    doc.rule();
    if (m_outlet.showReceiptNote && !m_outlet.receiptNote.isEmpty())
        doc.line(m_outlet.receiptNote, kCentred);
    if (m_outlet.showReceiptFooter)
        doc.line(m_outlet.footer, kCentred);
    doc.line(QStringLiteral("Dicetak oleh: ") + kasir(order.cashierName), kCentred);
    doc.raw(endReceipt(generator, hasCutter));
    return doc.finish();
}

// The bill shown before payment. Unlike the receipt it prints each order line by itself, without
// merging equal ones, and its total is the order's grand total, because no payment figures exist
// yet.
Result<QByteArray> PrintFormatter::formatBillReceipt(EscPosGenerator &generator, const Order &order,
    const QString &fontSize, bool hasCutter, const QString &paperSize) const
{
    Doc doc(generator, paperColumns(paperSize));
    Sections part(m_outlet, doc, paperSize);

    doc.raw(startReceipt(generator));
    header(m_outlet, doc, fontSize, paperSize, buildCenteredLogo(m_outlet.logoBitmap, paperSize));
    doc.rule();
    doc.line(QStringLiteral("- TAGIHAN -"), largeBoldCentred(fontSize));
    doc.rule();
    transactionInfo(m_outlet, doc, order, &kasir, &orderTypeLabel, &timestampText);

    for (const OrderItem &item : order.items) {
        doc.line(item.product.name, kBold);
        // The widths 3, 5 and 4 fill the twelve shares. The options below use 8 and 4, which puts
        // their amounts under the item's right-hand column.
        part.row({ Column { fmtQty(item.quantity) + QStringLiteral(" x"), 3, kPlain },
            Column { money(item.product.price), 5, kPlain },
            Column { money(item.product.price * item.quantity), 4, kRight } });
        part.options(groupModifiers(item.modifiers), QStringLiteral("  + "), 8, 4);
        part.itemNotes(item.notes, item.commissionUserName);
    }
    doc.rule();

    const double tax = order.taxAmount();
    part.orderTotals(order);
    doc.rule();
    part.row2(QStringLiteral("TOTAL"), money(order.grandTotal()), true, 6, 6);
    doc.rule();
    if (order.taxEnabled && order.taxMode == QLatin1String("inclusive") && tax > 0)
        doc.line(QStringLiteral("Harga sudah termasuk ") + order.taxName, kCentred);
    if (m_outlet.showReceiptNote && !m_outlet.receiptNote.isEmpty())
        doc.line(m_outlet.receiptNote, kCentred);
    if (m_outlet.showReceiptFooter && !m_outlet.footer.isEmpty())
        doc.line(m_outlet.footer, kCentred);
    if (m_outlet.showBillDisclaimer)
        doc.line(QStringLiteral("* Bukan bukti pembayaran sah *"), kCentred);
    doc.raw(endReceipt(generator, hasCutter));
    return doc.finish();
}

// ---------------------------------------------------------------------------
// Station tickets

Result<QByteArray> PrintFormatter::stationTicket(EscPosGenerator &generator, const Order &order, const QString &station,
    const std::optional<QString> &customHeader, const QString &fontSize, bool hasCutter, bool isCancel) const
{
    // Tickets are not given a paper size, so the text is wrapped to the width of the generator's
    // own rule.
    Doc doc(generator, generator.ruleWidth());
    doc.raw(generator.initialize());
    doc.raw(EscPosGenerator::feed(1));
    if (nonEmpty(customHeader)) {
        doc.line(*customHeader, largeBoldCentred(fontSize));
        doc.rule();
    }
    QString title;
    // A cancellation takes precedence over the batch number. Otherwise batch 0 or 1 is a new
    // order, "DAPUR - BARU", and batch 3 reads "DAPUR - TAMBAHAN #3".
    if (isCancel)
        title = QStringLiteral("*** %1 - CANCEL ***").arg(station);
    else if (order.currentBatch <= 1)
        title = QStringLiteral("%1 - BARU").arg(station);
    else
        title = QStringLiteral("%1 - TAMBAHAN #%2").arg(station).arg(order.currentBatch);
    doc.line(title, kBoldCentred);
    doc.rule();
    Sections(m_outlet, doc).ticketInfo(order, kBold);
    for (const OrderItem &item : order.items) {
        // Each line repeats the cancel mark, so it can be read without the title: "2x Nasi Goreng
        // (BATAL)".
        doc.line(fmtQty(item.quantity) + QStringLiteral("x ") + item.product.name
                + (isCancel ? QStringLiteral(" (BATAL)") : QString()),
            largeBold(fontSize));
        if (!item.modifiers.isEmpty())
            doc.line(QStringLiteral("   + ") + optionsJoined(item.modifiers), kBold);
        if (nonEmpty(item.notes))
            doc.line(QStringLiteral("   ** ") + *item.notes + QStringLiteral(" **"), kBold);
        doc.line(QStringLiteral(" "), kPlain);
    }
    doc.line(QStringLiteral("Dicetak oleh: ") + kasir(order.cashierName), kCentred);
    doc.raw(endReceipt(generator, hasCutter));
    return doc.finish();
}

// Kitchen and bar tickets share stationTicket() and differ just in the station name, so a change
// of layout there reaches both.
Result<QByteArray> PrintFormatter::formatKitchenReceipt(EscPosGenerator &generator, const Order &order,
    const std::optional<QString> &customHeader, const QString &fontSize, bool hasCutter, bool isCancel) const
{
    return stationTicket(generator, order, QStringLiteral("DAPUR"), customHeader, fontSize, hasCutter, isCancel);
}

Result<QByteArray> PrintFormatter::formatBarReceipt(EscPosGenerator &generator, const Order &order,
    const std::optional<QString> &customHeader, const QString &fontSize, bool hasCutter, bool isCancel) const
{
    return stationTicket(generator, order, QStringLiteral("BAR"), customHeader, fontSize, hasCutter, isCancel);
}

// Lists the order for checking. It follows the station ticket, but without a custom header, and
// the font size applies to the title instead of the items, which stay at normal size.
Result<QByteArray> PrintFormatter::formatCheckerReceipt(
    EscPosGenerator &generator, const Order &order, const QString &fontSize, bool hasCutter, bool isCancel) const
{
    Doc doc(generator, generator.ruleWidth());
    doc.raw(generator.initialize());
    doc.raw(EscPosGenerator::feed(1));
    QString title;
    // The same choice as on the station tickets: cancellation first, then first batch, then a
    // numbered addition.
    if (isCancel)
        title = QStringLiteral("*** CHECKER - CANCEL ***");
    else if (order.currentBatch <= 1)
        title = QStringLiteral("CHECKER ORDER");
    else
        title = QStringLiteral("CHECKER - TAMBAHAN #%1").arg(order.currentBatch);
    doc.line(title, largeBoldCentred(fontSize));
    doc.rule();
    Sections(m_outlet, doc).ticketInfo(order, kPlain);
    for (const OrderItem &item : order.items) {
        doc.line(fmtQty(item.quantity) + QStringLiteral("x ") + item.product.name
                + (isCancel ? QStringLiteral(" (BATAL)") : QString()),
            kBold);
        if (!item.modifiers.isEmpty())
            doc.line(QStringLiteral("   + ") + optionsJoined(item.modifiers), kPlain);
        if (nonEmpty(item.notes))
            doc.line(QStringLiteral("   ** ") + *item.notes + QStringLiteral(" **"), kBold);
    }
    doc.line(QStringLiteral("---"), kCentred);
    doc.line(QStringLiteral("Dicetak oleh: ") + kasir(order.cashierName), kCentred);
    doc.raw(endReceipt(generator, hasCutter));
    return doc.finish();
}

// Prints one label for each order line, not for each unit: a line with quantity 3 gives one label.
// An order without items yields just the initialize bytes.
Result<QByteArray> PrintFormatter::formatLabelReceipt(
    EscPosGenerator &generator, const Order &order, const QString &fontSize, bool hasCutter, bool isCancel) const
{
    Doc doc(generator, generator.ruleWidth());
    doc.raw(generator.initialize());
    for (const OrderItem &item : order.items) {
        doc.raw(EscPosGenerator::feed(1));
        if (isCancel)
            doc.line(QStringLiteral("*** BATAL ***"), kBoldCentred);
        doc.line(item.product.name, largeBoldCentred(fontSize));
        if (!item.modifiers.isEmpty())
            doc.line(optionsJoined(item.modifiers), kCentred);
        if (nonEmpty(item.notes))
            doc.line(QStringLiteral("** ") + *item.notes + QStringLiteral(" **"), kCentred);
        // A label has room for one destination, so the table goes before the customer. With
        // neither, the trim below removes the space left after the order number.
        QString where = order.orderNumber + QLatin1Char(' ');
        if (order.tableName)
            where += *order.tableName;
        else if (order.customerName)
            where += *order.customerName;
        doc.line(where.trimmed(), kCentred);
        // Inside the loop, so that each label is fed and cut by itself; after the loop they would
        // come out as one strip.
        doc.raw(endReceipt(generator, hasCutter));
    }
    return doc.finish();
}

// ---------------------------------------------------------------------------
// Reports

Result<QByteArray> PrintFormatter::formatClosingReport(
    EscPosGenerator &generator, const ClosingReportInput &in, bool hasCutter, const QString &paperSize) const
{
    Doc doc(generator, paperColumns(paperSize));
    // Sends each row through doc.add(), so a row that cannot be built fails the report like any
    // other line.
    const auto row = [&](const QString &left, const QString &right, bool bold = false) {
        doc.add(row2(generator, left, right, bold, paperSize));
    };
    // Taken from the five fixed fields even when the breakdown below uses the payment labels.
    const double nonCash = in.debit + in.credit + in.transfer + in.qris + in.other;
    // Whole rupiah, as the closing holds a count against it.
    const double expectedCash = DrawerCash::expected(in.openingCash, in.cashSales, in.cashIn, in.cashOut);

    doc.raw(startReceipt(generator));
    doc.raw(EscPosGenerator::feed(1));
    if (in.isCopy)
        doc.line(QStringLiteral("*** CETAK ULANG (COPY) ***"), kBoldCentred);
    doc.line(QStringLiteral("LAPORAN TUTUP KASIR"), kBoldCentred);
    doc.line(m_outlet.namaOutlet.toUpper(), kBoldCentred);
    doc.rule();
    doc.line(QStringLiteral("Kasir      : ") + in.cashierName, kPlain);
    doc.line(QStringLiteral("Waktu Buka : ") + fmtDateTime(in.openingTime), kPlain);
    doc.line(QStringLiteral("Waktu Tutup: ") + fmtDateTime(in.closingTime), kPlain);
    doc.rule();
    row(QStringLiteral("Modal Awal"), money(in.openingCash));
    doc.rule();
    row(QStringLiteral("Tunai"), money(in.cashSales));
    doc.rule();
    row(QStringLiteral("Non Tunai"), money(nonCash), true);
    // Without amounts by label the five fixed kinds are listed instead; either way a kind with
    // nothing received gets no line.
    if (in.amountsByPaymentLabel.isEmpty()) {
        const std::pair<const char *, double> fixed[] = { { "-Debit", in.debit }, { "-Kredit", in.credit },
            { "-Transfer", in.transfer }, { "-QRIS", in.qris }, { "-Lainnya", in.other } };
        for (const auto &[label, amount] : fixed) {
            if (amount > 0)
                row(QString::fromLatin1(label), money(amount));
        }
    } else {
        for (const auto &[label, amount] : in.amountsByPaymentLabel) {
            if (amount > 0)
                row(QStringLiteral("-") + label, money(amount));
        }
    }
    doc.rule();
    row(QStringLiteral("Total Penerimaan"), money(in.cashSales + nonCash), true);
    if (in.tax > 0)
        row(QStringLiteral("Pajak Diterima"), money(in.tax));
    if (in.service > 0)
        row(QStringLiteral("Biaya Layanan Diterima"), money(in.service));
    // Compared with zero because the collected rounding can be negative.
    if (in.rounding != 0)
        row(QStringLiteral("Pembulatan Diterima"), money(in.rounding));
    doc.rule();
    if (in.cashIn > 0)
        row(QStringLiteral("Kas Masuk"), QStringLiteral("+") + money(in.cashIn));
    if (in.cashOut > 0)
        row(QStringLiteral("Kas Keluar"), QStringLiteral("-") + money(in.cashOut));
    if (in.refundTotal > 0)
        row(QStringLiteral("Total Refund*"), money(in.refundTotal));
    row(QStringLiteral("Saldo Akhir"), money(expectedCash), true);
    // Printed only when the cash was counted; without a count there is nothing to compare and the
    // difference is left out.
    if (in.actualCash) {
        row(QStringLiteral("Kas Akhir (Fisik)"), money(*in.actualCash), true);
        // Positive means more cash than expected. A count of 500000 against 520000 gives -20000
        // and prints as "Kurang"; the negative amount goes to money() as it is, while a surplus
        // gets its plus sign here.
        const double difference = *in.actualCash - expectedCash;
        if (difference > 0)
            row(QStringLiteral("Selisih (Lebih)"), QStringLiteral("+") + money(difference), true);
        else if (difference < 0)
            row(QStringLiteral("Selisih (Kurang)"), money(difference), true);
        else
            doc.line(QStringLiteral("Selisih: Sesuai (Rp 0)"), kCentred);
    }
    doc.rule();
    // Needs both the switch and at least one entry, so the heading does not stand alone.
    if (in.showCashOutDetails && !in.cashOutEntries.isEmpty()) {
        doc.line(QStringLiteral("Rincian Kas Keluar:"), kBold);
        for (const QVariantMap &entry : in.cashOutEntries)
            row(QStringLiteral("- ") + entry.value(QStringLiteral("notes")).toString(),
                money(entry.value(QStringLiteral("amount")).toDouble()));
        doc.rule();
    }
    row(QStringLiteral("Transaksi Selesai"), QStringLiteral("%1 trx").arg(in.transactionCount));
    row(QStringLiteral("Transaksi Belum Terbayar"), QStringLiteral("%1 trx").arg(in.unpaidCount));
    if (in.soldProducts && !in.soldProducts->isEmpty()) {
        doc.rule();
        doc.line(QStringLiteral("Produk Terjual:"), kBold);
        for (const QVariantMap &product : *in.soldProducts) {
            row(product.value(QStringLiteral("name")).toString(),
                QStringLiteral("x") + fmtStockQty(product.value(QStringLiteral("qty"))));
            const QVariant extras = product.value(QStringLiteral("extras"));
            // Extras are skipped when they are switched off or when the value is not a list; the
            // product's own line has been printed by then.
            if (!in.showExtras || extras.typeId() != QMetaType::QVariantList)
                continue;
            for (const QVariant &extra : extras.toList()) {
                // An entry that is not a map has no name or quantity to read, so it is passed over
                // and the rest are still printed.
                if (extra.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap map = extra.toMap();
                row(QStringLiteral("  + ") + map.value(QStringLiteral("name")).toString(),
                    QStringLiteral("x") + fmtStockQty(map.value(QStringLiteral("qty"))));
            }
        }
    }
    if (in.refundedProducts && !in.refundedProducts->isEmpty()) {
        doc.rule();
        doc.line(QStringLiteral("Produk Direfund:"), kBold);
        for (const QVariantMap &product : *in.refundedProducts)
            row(product.value(QStringLiteral("name")).toString(),
                QStringLiteral("x") + fmtStockQty(product.value(QStringLiteral("qty"))));
    }
    doc.rule();
    // The time of printing, not of closing, so a copy made later shows when it was made.
    doc.line(QStringLiteral("Dicetak: ") + fmtDateTime(Clock::now()), kCentred);
    doc.raw(endReceipt(generator, hasCutter));
    return doc.finish();
}

Result<QByteArray> PrintFormatter::formatStockReport(EscPosGenerator &generator, const QString &cashierName,
    bool hasCutter, const QList<QVariantMap> &rawMaterials, const QString &paperSize,
    const QList<QVariantMap> &products) const
{
    Doc doc(generator, paperColumns(paperSize));
    // A missing or NULL name prints as "-", which keeps the quantity on a row of its own.
    const auto nameOf = [](const QVariantMap &row) {
        const QVariant name = row.value(QStringLiteral("name"));
        return name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("-");
    };
    doc.raw(generator.initialize());
    doc.raw(EscPosGenerator::feed(1));
    doc.line(QStringLiteral("RINGKASAN STOK"), kBoldCentred);
    doc.line(m_outlet.namaOutlet.toUpper(), kBoldCentred);
    doc.rule();
    doc.line(QStringLiteral("Kasir  : ") + cashierName, kPlain);
    doc.line(QStringLiteral("Dicetak: ") + fmtDateTime(Clock::now()), kPlain);
    doc.rule();
    if (!products.isEmpty()) {
        doc.line(QStringLiteral("PRODUK"), kBold);
        for (const QVariantMap &row : products)
            doc.add(row2(generator, nameOf(row), fmtStockQty(row.value(QStringLiteral("stock"))), false, paperSize));
        doc.rule();
    }
    if (!rawMaterials.isEmpty()) {
        doc.line(QStringLiteral("BAHAN BAKU"), kBold);
        for (const QVariantMap &row : rawMaterials) {
            // Gives text such as "2.50 kg"; without a unit the trim removes the space left at the
            // end.
            const QString amount = (fmtStockQty(row.value(QStringLiteral("stock"))) + QLatin1Char(' ')
                + row.value(QStringLiteral("unit")).toString())
                                       .trimmed();
            doc.add(row2(generator, nameOf(row), amount, false, paperSize));
        }
        doc.rule();
    }
    // Both headings are left out when their lists are empty, so this line says that there was
    // nothing to list.
    if (products.isEmpty() && rawMaterials.isEmpty()) {
        doc.line(QStringLiteral("Tidak ada data produk/bahan baku berstok."), kCentred);
        doc.rule();
    }
    doc.raw(endReceipt(generator, hasCutter));
    return doc.finish();
}

// ---------------------------------------------------------------------------
// Reprint of a stored sale

namespace {

// Shortest text that reads back as the same number, whole numbers without decimals.
QString storedQuantity(double quantity)
{
    // Keeps all decimals of the sale, where fmtQty() would round: 1.25 stays "1.25" here and
    // becomes "1.3" there.
    return QString::number(quantity, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// Prints a copy from the figures stored with the sale instead of recalculating them, so later
// changes to prices or tax do not alter it. The points balance before the sale comes from the
// caller, as the earned and redeemed points alone do not give it.
Result<QByteArray> PrintFormatter::formatTransactionReceipt(
    EscPosGenerator &generator, const Transaction &tx, bool hasCutter, const QString &paperSize, int pointsBefore) const
{
    Doc doc(generator, paperColumns(paperSize));
    Sections part(m_outlet, doc, paperSize);

    doc.raw(startReceipt(generator));
    const QImage logo = buildCenteredLogo(m_outlet.logoBitmap, paperSize);
    if (!logo.isNull())
        doc.raw(generator.image(logo));
    doc.line(QStringLiteral("*** CETAK ULANG (COPY) ***"), kBoldCentred);
    outletLines(m_outlet, doc, kBoldCentred);
    doc.rule();
    doc.line(QStringLiteral("TRX  : ") + tx.orderNumber, kPlain);
    doc.line(QStringLiteral("Kasir: ") + tx.cashierName, kPlain);
    doc.line(QStringLiteral("Tipe : ") + orderTypeLabel(tx.orderType), kPlain);
    if (nonEmpty(tx.tableName))
        doc.line(QStringLiteral("MEJA : ") + *tx.tableName, kPlain);
    if (const std::optional<QString> customerName = CustomerNameRules::shownName(tx.customerName))
        doc.line(QStringLiteral("NAMA : ") + *customerName, kPlain);
    doc.line(QStringLiteral("Waktu: ") + timestampText(tx.createdAt), kPlain);
    doc.rule();

    // The package heading shows its price before its items, so the totals have to be gathered in a
    // pass of their own first.
    QHash<QString, double> packageSum;
    QHash<QString, double> packageShare;
    for (const TransactionItem &item : tx.items) {
        if (!item.packageInstanceId)
            continue;
        packageSum[*item.packageInstanceId] += item.total;
        // Assigned and not added, so a share repeated on several items of one package is taken off
        // once. Items of 30000 and 20000 with a share of 5000 give a package price of 45000.
        if (item.packageDiscountShare)
            packageShare[*item.packageInstanceId] = *item.packageDiscountShare;
    }

    std::optional<QString> previousPackage;
    for (const TransactionItem &item : tx.items) {
        // A heading is printed whenever the package changes from one item to the next. Items of
        // one package must therefore stand next to each other; split up, they would repeat the
        // heading with the full price.
        if (item.packageInstanceId && item.packageInstanceId != previousPackage) {
            const QString &id = *item.packageInstanceId;
            part.row2(nonEmpty(item.packageLabel) ? *item.packageLabel : QStringLiteral("Paket"),
                money(packageSum.value(id) - packageShare.value(id)), true, 7, 5);
        }
        if (!item.packageInstanceId) {
            doc.line(item.productName, kBold);
            part.row({ Column { storedQuantity(item.quantity) + QStringLiteral("x"), 2, kPlain },
                Column { money(item.price), 5, kPlain }, Column { money(item.total), 5, kRight } });
        } else {
            // Package items show no amount, because the heading already carries the price of the
            // whole package.
            doc.line(
                QStringLiteral("  ") + storedQuantity(item.quantity) + QStringLiteral("x ") + item.productName, kPlain);
        }
        // groupExtras() takes a QVariantList, so the typed list of maps is converted entry by
        // entry.
        QVariantList extras;
        for (const QVariantMap &extra : item.extras.value_or(QList<QVariantMap>()))
            extras.append(extra);
        part.options(groupExtras(extras), QStringLiteral("   + "), 7, 5);
        part.itemNotes(item.notes, item.commissionEmployee);
        previousPackage = item.packageInstanceId;
    }
    doc.rule();

    // The stored discount holds the points redeemed too; they were taken off
    // the bill after its tax and service, as the receipt printed them.
    const double pointDiscount = std::min(std::max(0.0, tx.pointDiscountAmount), std::max(0.0, tx.discount));
    const double discount = tx.discount - pointDiscount;
    part.row2(QStringLiteral("Subtotal"), money(tx.subtotal), false, 6, 6);
    if (discount > 0) {
        QString label;
        // A stored percentage gives the "Diskon" label, with the promotion's name when there is
        // one. Without it the line reads "Kompliment" with an approximate share of the subtotal:
        // 10000 off 50000 gives "~20%".
        if (tx.discountPercent && *tx.discountPercent > 0) {
            label = QStringLiteral("Diskon (") + wholeNumber(*tx.discountPercent) + QStringLiteral("%)");
            if (nonEmpty(tx.promoName))
                label += QStringLiteral(" - ") + *tx.promoName;
        } else {
            // The test keeps a subtotal of zero from being divided by.
            const double percent = tx.subtotal > 0 ? discount / tx.subtotal * 100 : 0;
            label = QStringLiteral("Kompliment (~") + wholeNumber(percent) + QStringLiteral("%)");
        }
        part.row2(label, QStringLiteral("-") + money(discount), false, 6, 6);
    }
    if (tx.tax > 0)
        part.row2(QStringLiteral("Pajak"), money(tx.tax), false, 6, 6);
    if (tx.serviceCharge > 0)
        part.row2(QStringLiteral("Service"), money(tx.serviceCharge), false, 6, 6);
    if (pointDiscount > 0)
        part.row2(QStringLiteral("Diskon Poin"), QStringLiteral("-") + money(pointDiscount), false, 6, 6);
    if (tx.mdrFeeAmount > 0)
        part.row2(QStringLiteral("Biaya MDR"), money(tx.mdrFeeAmount), false, 6, 6);
    if (tx.roundingAmount != 0)
        part.row2(QStringLiteral("Pembulatan"), money(tx.roundingAmount), false, 6, 6);
    doc.rule();
    part.row2(QStringLiteral("TOTAL"), money(tx.grandTotal), true, 6, 6);
    doc.raw(EscPosGenerator::feed(1));
    // One row for each payment, so a sale paid in several ways shows them all under the total.
    for (const Payment &payment : tx.payments)
        part.row2(payment.methodLabel, money(payment.amount), false, 6, 6);
    doc.rule();
    if (tx.pointsEarned > 0 || tx.pointsRedeemed > 0) {
        part.loyaltyPoints(pointsBefore, tx.pointsEarned, tx.pointsRedeemed);
        doc.rule();
    }
    // Marks a cancelled sale, so that its copy is not taken for a valid receipt.
    if (tx.status == QLatin1String("voided"))
        doc.line(QStringLiteral("** VOID **"), kBoldCentred);
    if (m_outlet.showReceiptNote && !m_outlet.receiptNote.isEmpty())
        doc.line(m_outlet.receiptNote, kCentred);
    if (m_outlet.showReceiptFooter)
        doc.line(m_outlet.footer, kCentred);
    doc.raw(endReceipt(generator, hasCutter));
    return doc.finish();
}
