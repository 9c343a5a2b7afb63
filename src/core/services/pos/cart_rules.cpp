/*
 * Works out what the cart shows and permits: texts, headers, separators, amounts and quantity
 * limits. The functions keep no state between calls and leave their arguments unchanged, so the
 * caller has to apply each result. For a line edit, editQuantityBounds() supplies the limits that
 * both the stepper and the typed quantity are held to, and editNeedsVoid() then tells whether the
 * new quantity requires a void.
 */
#include "services/pos/cart_rules.h"

#include "models/line_total.h"
#include "utils/date_formatter.h"
#include "utils/quantity_input.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

bool CartRules::isSentLine(const std::optional<Order> &openOrder, const OrderItem &item)
{
    // On a recalled order with current batch 3, lines of batches 1 and 2 are sent and those of
    // batch 3 are not.
    return openOrder && openOrder->wasRecalled && item.batchNumber < openOrder->currentBatch;
}

double CartRules::lineAmount(const OrderItem &item)
{
    return lineTotal(item);
}

QString CartRules::optionSummary(const OrderItem &item)
{
    QStringList ids;
    QHash<QString, int> counts;
    QHash<QString, QString> names;
    // An option chosen twice is two entries with the same id. The separate id list keeps the
    // order, which a QHash does not.
    for (const SelectedModifier &modifier : item.modifiers) {
        if (!counts.contains(modifier.id))
            ids << modifier.id;
        ++counts[modifier.id];
        names[modifier.id] = modifier.name;
    }
    // This is the line's quantity, not the option's count: an option chosen twice on a line of 3
    // reads "Telur x2 (x3)".
    const QString suffix = item.quantity > 1
        ? QStringLiteral(" (x") + QString::number(static_cast<qint64>(item.quantity)) + QLatin1Char(')')
        : QString();
    QStringList pieces;
    for (const QString &id : std::as_const(ids)) {
        QString piece = names.value(id);
        if (counts.value(id) > 1)
            piece += QStringLiteral(" x") + QString::number(counts.value(id));
        pieces << piece + suffix;
    }
    return pieces.join(QStringLiteral(", "));
}

QString CartRules::detailText(const OrderItem &item)
{
    QStringList parts;
    const QString options = optionSummary(item);
    if (!options.isEmpty())
        parts << options;
    if (item.notes && !item.notes->isEmpty())
        parts << QStringLiteral("📝 ") + *item.notes;
    if (item.commissionUserName && !item.commissionUserName->isEmpty())
        parts << QStringLiteral("👤 ") + *item.commissionUserName;
    return parts.join(QStringLiteral(" · "));
}

bool CartRules::showsBatchSeparator(const QList<OrderItem> &items, int index)
{
    if (index <= 0 || index >= items.size())
        return false;
    // Batches 1, 1, 2, 2, 3 get a separator at indexes 2 and 4.
    const int batch = items.at(index).batchNumber;
    return batch > 1 && batch != items.at(index - 1).batchNumber;
}

QString CartRules::batchSeparatorText(
    int batchNumber, const std::optional<QString> &cashierName, const std::optional<QDateTime> &createdAt)
{
    QString text = QStringLiteral("Pesanan #") + QString::number(batchNumber);
    if (cashierName && !cashierName->isEmpty())
        text += QStringLiteral("  |  ") + *cashierName;
    if (createdAt && createdAt->isValid())
        text += QStringLiteral("  |  ") + DateFormatter::formatOutletTime(*createdAt);
    return text;
}

bool CartRules::showsPackageHeader(const QList<OrderItem> &items, int index)
{
    if (index < 0 || index >= items.size())
        return false;
    const std::optional<QString> &instance = items.at(index).packageInstanceId;
    if (!instance)
        return false;
    // Only the line before is compared, so a package's lines must be adjacent: instances A, A,
    // none, A would show a header at 0 and again at 3.
    return index == 0 || items.at(index - 1).packageInstanceId != instance;
}

QString CartRules::packageHeaderLabel(const OrderItem &item)
{
    if (item.packageLabel && !item.packageLabel->isEmpty())
        return *item.packageLabel;
    return QStringLiteral("Paket");
}

double CartRules::packageGroupTotal(const Order &order, const QString &packageInstanceId)
{
    double total = 0;
    std::optional<double> share;
    for (const OrderItem &item : order.items) {
        if (item.packageInstanceId != packageInstanceId)
            continue;
        total += lineTotal(item);
        // The first share found stands for the whole package. Lines of 20000 and 15000 that each
        // carry a share of 5000 total 30000, not 25000.
        if (!share && item.packageDiscountShare)
            share = item.packageDiscountShare;
    }
    return total - share.value_or(0);
}

double CartRules::loweredQuantity(double quantity)
{
    return quantity > 1 ? quantity - 1 : 0;
}

QString CartRules::mergeKey(const OrderItem &item)
{
    QStringList optionIds;
    for (const SelectedModifier &modifier : item.modifiers)
        optionIds << modifier.id;
    // Sorted so that the same options picked in another order still give the same key.
    std::sort(optionIds.begin(), optionIds.end());
    return QStringList { item.product.id, QString::number(static_cast<qint64>(std::round(item.product.price))),
        optionIds.join(QLatin1Char(',')), item.notes.value_or(QString()),
        item.commissionUserId ? QString::number(*item.commissionUserId) : QString(),
        item.packageInstanceId.value_or(QString()), QString::number(item.batchNumber) }
        .join(QLatin1Char('|'));
}

Order CartRules::mergeIdenticalItems(const Order &order)
{
    // Maps a key to its position in `merged`, not in the order. Quantities 2 and 1 under one key
    // become 3, and every other field stays that of the first line.
    QHash<QString, int> firstAt;
    QList<OrderItem> merged;
    merged.reserve(order.items.size());
    bool any = false;
    for (const OrderItem &item : order.items) {
        const QString key = mergeKey(item);
        const auto found = firstAt.constFind(key);
        if (found != firstAt.constEnd()) {
            merged[found.value()].quantity += item.quantity;
            any = true;
            continue;
        }
        firstAt.insert(key, merged.size());
        merged << item;
    }
    if (!any)
        return order;
    Order copy = order;
    copy.items = std::move(merged);
    return copy;
}

QString CartRules::orderTypeLabel(const std::optional<Order> &order)
{
    if (!order || order->orderType == QLatin1String("lainnya"))
        return QStringLiteral("Jenis Order");
    static const std::pair<const char *, const char *> labels[]
        = { { "lainnya", "Lainnya" }, { "free_table", "Free Table" }, { "member", "Pelanggan" }, { "dine_in", "Meja" },
              { "takeaway", "Bungkus" }, { "online", "Ojek Online" } };
    for (const auto &[id, label] : labels) {
        if (order->orderType == QLatin1String(id))
            return QString::fromUtf8(label);
    }
    return QStringLiteral("Lainnya");
}

int CartRules::heldTodayCount(const QList<Order> &held, const QDateTime &now)
{
    // Both times are converted to local time before the dates are compared. At UTC+7 an order
    // stamped 18:00 UTC belongs to the next day.
    const QDate today = now.toLocalTime().date();
    return static_cast<int>(std::count_if(held.begin(), held.end(),
        [&today](const Order &order) { return order.createdAt.toLocalTime().date() == today; }));
}

CartRules::EditBounds CartRules::editQuantityBounds(double lineQuantity, bool sentLine)
{
    if (!sentLine)
        return {};
    // A sent line of 0.5 gets 0.5 to 0.5, because 1 to 0.5 would be an invalid range for qBound. A
    // sent line of 3 gets 1 to 3.
    if (lineQuantity < 1)
        return { lineQuantity, lineQuantity };
    return { 1, lineQuantity };
}

double CartRules::editStepped(double working, int step, const EditBounds &bounds)
{
    // With bounds 1 to 3, a step up from 3 stays at 3 and a step down from 1 stays at 1, so the
    // stepper never removes a line.
    return qBound(bounds.lower, working + step, bounds.upper);
}

std::optional<double> CartRules::editTypedQuantity(const QString &text, const EditBounds &bounds)
{
    const std::optional<double> value = QuantityInput::parse(text);
    // Written as a negation so that NaN is turned away too. Zero has to be caught here, since the
    // bounds would otherwise raise it to 1.
    if (!value || !(*value > 0))
        return std::nullopt;
    return qBound(bounds.lower, *value, bounds.upper);
}

std::optional<QString> CartRules::editQuantityRefusal(const QString &text)
{
    // Blank text is tested before parsing to get its own message. The two later tests must stay
    // the same as in editTypedQuantity(), or a quantity could be turned down without a reason
    // shown.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Jumlah wajib diisi.");
    const std::optional<double> value = QuantityInput::parse(text);
    if (!value)
        return QStringLiteral("Jumlah \"%1\" bukan angka. Ketik angkanya saja, misalnya 2 atau 1,5.")
            .arg(text.trimmed().left(20));
    if (!(*value > 0))
        return QStringLiteral("Jumlah harus lebih dari 0.");
    return std::nullopt;
}

double CartRules::editUnitAmount(const OrderItem &line)
{
    // For one unit, without the quantity: a price of 20000 with options of 3000 and 2000 gives
    // 25000.
    double amount = line.product.price;
    for (const SelectedModifier &modifier : line.modifiers)
        amount += modifier.price;
    return amount;
}

bool CartRules::editNeedsVoid(bool sentLine, bool orderOpen, double working, double current)
{
    // Going from 3 to 2 on a sent line of an open order needs the void; leaving it at 3 does not.
    return sentLine && orderOpen && working < current;
}
