#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class Order;
class Preferences;

// The short digital receipt of a payment: a greeting with the order number,
// the amount and a link to the cloud's public receipt page, sent as a chat
// link or a mail link.
class DigitalReceipt
{
public:
    DigitalReceipt() = delete;

    // Where the links go. Each can be changed in the preferences; the
    // public receipt page stays on the built-in cloud host, whatever server
    // address the login screen was given.
    struct Settings
    {
        QString publicOrigin;
        QString chatScheme = QStringLiteral("whatsapp");
        QString chatShortHost = QStringLiteral("wa.me");
        QString chatApiHost = QStringLiteral("api.whatsapp.com");

        static Settings read(const Preferences &preferences);
        // The built-in cloud address without its "/api" path.
        static QString defaultPublicOrigin();
    };

    static QString receiptLink(const Settings &settings, const QString &saleId);
    // Digits only, with "62" in front in place of one leading "0".
    static QString normalizePhone(const QString &text);
    static QString chatMessage(const QString &orderNumber, double total, const QString &link);
    // The chat app's own link, then its short web link, then its web API link.
    static QList<QUrl> chatLinks(const Settings &settings, const QString &number, const QString &message);
    // The chat receipt of an order not yet paid: its lines, its total and
    // the public link, signed with the outlet's name.
    static QString heldOrderMessage(const QString &outletName, const Order &order, const QString &link);
    // A quantity as the receipt writes it: shortest form, a whole number without decimals ("2", "1.5").
    static QString plainQuantity(double quantity);
    // Opens the first link that a handler takes. Opening reports success as
    // soon as an opener starts, even with no application for the link, so
    // `canOpen` is asked first or the web links would never be tried.
    static bool openFirst(const QList<QUrl> &links, const std::function<bool(const QUrl &)> &canOpen,
        const std::function<bool(const QUrl &)> &open);
    static QString mailSubject(const QString &orderNumber);
    static QString mailBody(const QString &orderNumber, double total, const QString &link);
    static QUrl mailLink(const QString &address, const QString &subject, const QString &body);
    // A text as a URI component that keeps RFC 2396's unreserved marks
    // ("!*'()") as they are; the links above escape them.
    static QString unreservedMarksComponent(const QString &text);
};
