/*
 * Builds sample staff and sample sales from literals. The constructor fills a list of users that
 * callers may change through users(), while transactions() shares no state and makes a fresh list
 * on each call. The sales' subtotals, taxes and totals are written out by hand rather than
 * computed, so changing a line, discount or charge means adjusting the other figures of that sale
 * too.
 */
#include "models/mock_data.h"

#include "config/preferences.h"
#include "utils/clock.h"

namespace {

// Used only until the setting is written; four digits like every PIN.
const char *const kDefaultSamplePin = "1234";

// Only the name is read as UTF-8; id and email go through Latin-1 and must stay plain ASCII to
// come out unchanged.
User sampleUser(
    const char *id, const char *name, const char *email, QLatin1StringView role, bool viewReports, const QString &pin)
{
    User user;
    user.id = QString::fromLatin1(id);
    user.name = QString::fromUtf8(name);
    user.email = QString::fromLatin1(email);
    user.role = QString(role);
    user.pin = pin;
    user.posCanViewReports = viewReports;
    return user;
}

// The line's total is derived here, so it cannot drift from its quantity and price: 2 at 28,000
// give 56,000.
TransactionItem line(const char *name, double quantity, double price)
{
    return TransactionItem(std::nullopt, QString::fromUtf8(name), quantity, price, quantity * price);
}

const char *const kSampleCashier = "Sari Wulandari";
const char *const kSampleManager = "Budi Santoso";

} // namespace

MockData::MockData(Preferences &preferences) : m_preferences(preferences)
{
    // Read once for all four users. A PIN setting changed later does not reach users already in
    // the list, though samplePin() itself returns the new value.
    const QString pin = samplePin();
    m_users = {
        sampleUser("u1", "Admin QIV", "admin@qiv.local", UserRoles::Owner, true, pin),
        sampleUser("u2", kSampleManager, "budi@qiv.local", UserRoles::Manager, true, pin),
        sampleUser("u3", kSampleCashier, "sari@qiv.local", UserRoles::Cashier, false, pin),
        sampleUser("u4", "Dewi Lestari", "dewi@qiv.local", UserRoles::Waiter, false, pin),
    };
}

QString MockData::samplePin() const
{
    return m_preferences.getString(QString(kSamplePinKey), QString::fromLatin1(kDefaultSamplePin));
}

QList<Transaction> MockData::transactions()
{
    // One reading of the clock serves all five sales, which keeps them exactly an hour apart and
    // the list newest first.
    const QDateTime now = Clock::now();
    const QString cashier = QString::fromUtf8(kSampleCashier);
    QList<Transaction> list;

    // Lines of 56,000 + 16,000 + 35,000 make 107,000. With 11 % tax (11,770) and 5 % service
    // (5,350) the total is 124,120, so the 125,000 in cash covers more than is due.
    Transaction tx1(QStringLiteral("tx1"), QStringLiteral("o1"), QStringLiteral("QIV-001"), QStringLiteral("dine_in"),
        cashier,
        { line("Nasi Goreng Spesial", 2, 28000), line("Es Teh Manis", 2, 8000), line("Ayam Bakar Madu", 1, 35000) },
        107000, 11770, 124120, { Payment(QStringLiteral("cash"), 125000) });
    tx1.tableName = QStringLiteral("M2");
    tx1.serviceCharge = 5350;
    tx1.createdAt = now.addSecs(-1 * 3600);
    list.append(tx1);

    // Tax is taken after the discount here: 105,000 - 10,000 = 95,000, 11 % of it is 10,450, total
    // 105,450.
    Transaction tx2(QStringLiteral("tx2"), QStringLiteral("o2"), QStringLiteral("QIV-002"), QStringLiteral("takeaway"),
        cashier, { line("Bakso Spesial", 3, 25000), line("Es Jeruk", 3, 10000) }, 105000, 10450, 105450,
        { Payment(QStringLiteral("qris"), 105450) });
    tx2.discount = 10000;
    tx2.createdAt = now.addSecs(-2 * 3600);
    list.append(tx2);

    Transaction tx3(QStringLiteral("tx3"), QStringLiteral("o3"), QStringLiteral("QIV-003"), QStringLiteral("online"),
        cashier, { line("Paket Hemat A", 2, 35000), line("French Fries", 1, 18000) }, 88000, 9680, 97680,
        { Payment(QStringLiteral("transfer"), 97680) });
    tx3.customerName = QStringLiteral("Customer GoFood");
    tx3.createdAt = now.addSecs(-3 * 3600);
    list.append(tx3);

    // The sale with every charge and a split payment: 286,000 - 28,600 = 257,400, plus tax 28,314
    // and service 12,870 gives 298,584, which the 200,000 by card and 98,584 in cash meet exactly.
    Transaction tx4(QStringLiteral("tx4"), QStringLiteral("o4"), QStringLiteral("QIV-004"), QStringLiteral("dine_in"),
        cashier,
        { line("Ikan Gurame Goreng", 2, 55000), line("Nasi Rendang", 2, 32000), line("Jus Alpukat", 4, 18000),
            line("Es Krim 3 Scoop", 2, 20000) },
        286000, 28314, 298584, { Payment(QStringLiteral("card"), 200000), Payment(QStringLiteral("cash"), 98584) });
    tx4.tableName = QStringLiteral("V1");
    tx4.customerName = QStringLiteral("Rina Kusuma");
    tx4.discount = 28600;
    tx4.serviceCharge = 12870;
    tx4.createdAt = now.addSecs(-4 * 3600);
    list.append(tx4);

    Transaction tx5(QStringLiteral("tx5"), QStringLiteral("o5"), QStringLiteral("QIV-005"), QStringLiteral("dine_in"),
        cashier, { line("Kopi Susu", 1, 15000), line("Brownies", 1, 18000) }, 33000, 3630, 36630,
        { Payment(QStringLiteral("ewallet"), 36630) });
    tx5.tableName = QStringLiteral("M5");
    // The one voided sale; its payment and total stay filled in, so a sum over the list must look
    // at the status to leave it out.
    tx5.status = QStringLiteral("voided");
    tx5.voidReason = QStringLiteral("Pesanan salah");
    tx5.voidApprovedBy = QString::fromUtf8(kSampleManager);
    tx5.createdAt = now.addSecs(-5 * 3600);
    list.append(tx5);
    return list;
}
