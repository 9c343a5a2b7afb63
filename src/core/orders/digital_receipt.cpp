/*
 * Builds the texts and URLs that carry a receipt to a customer by chat or mail. The parts feed one
 * another: the origin from the settings goes into the receipt link, the link into a message, and
 * the message into the chat links together with a phone number, or into the mail link together
 * with a subject. No state is kept between calls. Opening a link is left to the callbacks handed
 * to openFirst, which walks the list in the order chatLinks gave it.
 */
#include "orders/digital_receipt.h"

#include "config/app_environment.h"
#include "config/preferences.h"
#include "models/order.h"
#include "utils/currency_formatter.h"

#include <QLocale>

#include <cmath>

namespace {

QString receiptUriComponent(const QString &text)
{
    // Percent-encoding leaves only ASCII, so reading the bytes as Latin-1 loses nothing. A line
    // break in a message becomes "%0A" and an "&" becomes "%26", which keeps it from starting a
    // new query field.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

DigitalReceipt::Settings DigitalReceipt::Settings::read(const Preferences &preferences)
{
    // A fresh Settings already holds the chat defaults from its declaration, so those fields are
    // passed as their own fallback below. publicOrigin has no such default and needs the computed
    // one.
    Settings settings;
    settings.publicOrigin = preferences.getString(QStringLiteral("receipt_public_origin"), defaultPublicOrigin());
    settings.chatScheme = preferences.getString(QStringLiteral("receipt_chat_scheme"), settings.chatScheme);
    settings.chatShortHost = preferences.getString(QStringLiteral("receipt_chat_short_host"), settings.chatShortHost);
    settings.chatApiHost = preferences.getString(QStringLiteral("receipt_chat_api_host"), settings.chatApiHost);
    return settings;
}

QString DigitalReceipt::Settings::defaultPublicOrigin()
{
    QString address = AppEnvironment::defaultApiUrl();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    if (address.endsWith(QLatin1String("/api")))
        address.chop(4);
    return address;
}

QString DigitalReceipt::receiptLink(const Settings &settings, const QString &saleId)
{
    QString origin = settings.publicOrigin;
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin + QStringLiteral("/n/") + saleId;
}

QString DigitalReceipt::normalizePhone(const QString &text)
{
    QString digits;
    // The test is on the ASCII range, so spaces, "+", dashes and digits of other scripts all drop
    // out.
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // The prefix is tested after the "+" has gone, so "+62 812" gives "62812". "0812" and "812"
    // both reach the last line and give "62812" as well. Text without any digit gives "62", not an
    // empty string.
    if (digits.startsWith(QLatin1String("62")))
        return digits;
    if (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return QStringLiteral("62") + digits;
}

QString DigitalReceipt::chatMessage(const QString &orderNumber, double total, const QString &link)
{
    return QStringLiteral("Halo, berikut adalah bukti pembayaran Anda untuk pesanan ") + orderNumber
        + QStringLiteral(" sejumlah ") + CurrencyFormatter::format(total)
        + QStringLiteral(". Terima kasih!\n\nStruk digital: ") + link;
}

QList<QUrl> DigitalReceipt::chatLinks(const Settings &settings, const QString &number, const QString &message)
{
    // Both values are encoded before the links are put together, because fromEncoded takes its
    // input as already encoded. In strict mode a malformed result, for instance from a bad scheme
    // or host in the settings, gives an invalid URL instead of a repaired one.
    const QString text = receiptUriComponent(message);
    const QString phone = receiptUriComponent(number);
    QList<QUrl> links;
    links.append(QUrl::fromEncoded(
        (settings.chatScheme + QStringLiteral("://send?phone=") + phone + QStringLiteral("&text=") + text).toUtf8(),
        QUrl::StrictMode));
    links.append(QUrl::fromEncoded((QStringLiteral("https://") + settings.chatShortHost + QLatin1Char('/') + phone
                                       + QStringLiteral("?text=") + text)
                                       .toUtf8(),
        QUrl::StrictMode));
    links.append(QUrl::fromEncoded((QStringLiteral("https://") + settings.chatApiHost + QStringLiteral("/send?phone=")
                                       + phone + QStringLiteral("&text=") + text)
                                       .toUtf8(),
        QUrl::StrictMode));
    return links;
}

QString DigitalReceipt::plainQuantity(double quantity)
{
    // The shortest form has just enough digits to read back as the same double, so 0.1 is written
    // "0.1" without a tail of rounding digits.
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

QString DigitalReceipt::heldOrderMessage(const QString &outletName, const Order &order, const QString &link)
{
    const QString separator(32, QLatin1Char('-'));
    QString text = QStringLiteral("*") + outletName + QStringLiteral("*\n");
    text += QStringLiteral("Struk Pesanan: ") + order.orderNumber + QLatin1Char('\n');
    // The table line is left out both when no name is set and when the name is empty.
    if (order.tableName && !order.tableName->isEmpty())
        text += QStringLiteral("Meja: ") + *order.tableName + QLatin1Char('\n');
    text += separator + QLatin1Char('\n');
    for (const OrderItem &item : order.items) {
        // The modifier total is added after the multiplication and is not multiplied here: a price
        // of 12,500 times 1.5 plus 2,000 gives 20,750. Rounding is per line, while the total below
        // comes from the order itself and is not summed from these amounts.
        const double amount = std::round(item.product.price * item.quantity + item.modifierTotal());
        text += plainQuantity(item.quantity) + QStringLiteral("x ") + item.product.name + QStringLiteral("  ")
            + CurrencyFormatter::format(amount) + QLatin1Char('\n');
    }
    text += separator + QLatin1Char('\n');
    text += QStringLiteral("TOTAL: ") + CurrencyFormatter::format(order.grandTotal()) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QStringLiteral("Struk digital: ") + link + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QStringLiteral("Terima kasih atas kunjungan Anda 🙏\n");
    return text;
}

bool DigitalReceipt::openFirst(const QList<QUrl> &links, const std::function<bool(const QUrl &)> &canOpen,
    const std::function<bool(const QUrl &)> &open)
{
    for (const QUrl &url : links) {
        // Without a canOpen callback every link goes straight to open. A link that open refuses
        // does not end the search; the next one is tried. Without an open callback the result is
        // false.
        if (canOpen && !canOpen(url))
            continue;
        if (open && open(url))
            return true;
    }
    return false;
}

QString DigitalReceipt::mailSubject(const QString &orderNumber)
{
    return QStringLiteral("Struk Pembayaran #") + orderNumber;
}

QString DigitalReceipt::mailBody(const QString &orderNumber, double total, const QString &link)
{
    return QStringLiteral("Halo, berikut struk pembayaran Anda.\nOrder: #") + orderNumber + QStringLiteral("\nTotal: ")
        + CurrencyFormatter::format(total) + QStringLiteral("\nTerima kasih!\n\nStruk digital: ") + link;
}

QUrl DigitalReceipt::mailLink(const QString &address, const QString &subject, const QString &body)
{
    // Every part encoded, the address too: an address with "?" or "&" must
    // not turn into a second subject or body.
    const QString encoded = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@"))
        + QStringLiteral("?subject=") + receiptUriComponent(subject) + QStringLiteral("&body=")
        + receiptUriComponent(body);
    // The "@" was exempted from encoding so that the address keeps its usual form, while a "?"
    // inside it has become "%3F". Strict parsing then takes the text as it stands.
    return QUrl::fromEncoded(encoded.toUtf8(), QUrl::StrictMode);
}

QString DigitalReceipt::unreservedMarksComponent(const QString &text)
{
    // The second argument lists the characters to leave alone, so "(a b)" becomes "(a%20b)".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}
