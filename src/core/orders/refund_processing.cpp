#include "orders/refund_processing.h"

#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>

RefundProcessing::RefundProcessing(Collaborators collaborators) : m_with(std::move(collaborators))
{ }

QCoro::Task<Result<RefundProcessing::Done>> RefundProcessing::run(
    Request request, std::function<QCoro::Task<void>()> reload)
{
    if (!m_with.store)
        co_return Error { QStringLiteral("penyimpanan tidak tersedia") };
    if (request.deviceId.isEmpty() && m_with.deviceId)
        request.deviceId = co_await m_with.deviceId();
    if (request.cashierName.isEmpty() && m_with.cashierName)
        request.cashierName = m_with.cashierName();
    const RefundStore::Write write = plan(request, Clock::now());
    if (const Result<void> written = m_with.store->write(write); !written) {
        QIV_WARN("Refund") << "Error: " + written.errorMessage();
        co_return written.error();
    }
    const Done done { write.orderNumber, request.total };
    if (reload) {
        try {
            co_await reload();
        } catch (const std::exception &error) {
            QIV_WARN("Refund") << QStringLiteral("Reload after the refund failed: ") + QString::fromUtf8(error.what());
        }
    }
    if (m_with.requestPush)
        m_with.requestPush();
    co_return done;
}

RefundStore::Write RefundProcessing::plan(const Request &request, const QDateTime &now)
{
    const Transaction &sale = request.sale;
    const bool full = isFull(sale, request.lines);
    const QString stamp = IsoTime::toLocalIso(now);
    const QString suffix = QString::number(now.toMSecsSinceEpoch());

    RefundStore::Write write;
    write.saleId = sale.id;
    write.status = full ? QStringLiteral("refunded") : QStringLiteral("partial_refund");
    write.orderNumber = refundNumber(sale.orderNumber);
    write.voidReason = QStringLiteral("REFUND: ") + request.reason;
    write.approvedBy = request.approver;
    for (const TransactionItem &item : request.lines) {
        RefundStore::Line line;
        line.productId = item.productId;
        line.productName = item.productName;
        line.quantity = item.quantity;
        for (const QVariantMap &extra : item.extras.value_or(QList<QVariantMap>())) {
            const QString id = extra.value(QStringLiteral("id")).toString();
            if (!id.isEmpty())
                line.extraIds.append(id);
        }
        write.lines.append(line);
    }

    if (sale.customerId && (sale.pointsEarned >= 1 || sale.pointsRedeemed >= 1)) {
        const double ratio = pointRatio(request.total, sale.grandTotal);
        const int earnedBack = pointsBack(sale.pointsEarned, ratio);
        const int redeemedBack = pointsBack(sale.pointsRedeemed, ratio);
        if (earnedBack >= 1 || redeemedBack >= 1) {
            write.pointsCustomerId = sale.customerId;
            write.earnedBack = earnedBack;
            write.redeemedBack = redeemedBack;
        }
    }

    write.commissionOrderNumber = baseNumber(sale.orderNumber);
    write.voidSaleCommission = full;

    const QString entryCashier = request.cashierName.isEmpty() ? request.approver : request.cashierName;
    write.refundEntry = { QStringLiteral("REF-") + suffix, QStringLiteral("refund"), request.total,
        entryNotes(full, write.orderNumber, request.reason, request.approver, sale.payments), entryCashier, stamp,
        request.deviceId, sale.id, refundItemsText(request.lines) };
    if (paidInCash(sale.payments)) {
        const double share = cashShare(sale.payments, sale.grandTotal, request.total);
        if (share > 0) {
            write.cashOutEntry = CashEntryStore::NewEntry { QStringLiteral("REFCASH-") + suffix, QStringLiteral("out"),
                share, QStringLiteral("Pengeluaran Kas – Refund ") + write.orderNumber, entryCashier, stamp,
                request.deviceId, sale.id, QString() };
        }
    }
    return write;
}

bool RefundProcessing::isFull(const Transaction &sale, const QList<TransactionItem> &lines)
{
    double refunded = 0;
    for (const TransactionItem &line : lines)
        refunded += line.quantity;
    double sold = 0;
    for (const TransactionItem &item : sale.items)
        sold += item.quantity;
    return refunded == sold;
}

QString RefundProcessing::refundNumber(const QString &orderNumber)
{
    return orderNumber.startsWith(QLatin1String("R-")) ? orderNumber : QStringLiteral("R-") + orderNumber;
}

QString RefundProcessing::baseNumber(const QString &orderNumber)
{
    return orderNumber.startsWith(QLatin1String("R-")) ? orderNumber.mid(2) : orderNumber;
}

double RefundProcessing::pointRatio(double refundTotal, double grandTotal)
{
    if (grandTotal <= 0)
        return 1;
    return std::clamp(refundTotal / grandTotal, 0.0, 1.0);
}

int RefundProcessing::pointsBack(int points, double ratio)
{
    return int(std::round(points * ratio));
}

bool RefundProcessing::paidInCash(const QList<Payment> &payments)
{
    return std::any_of(payments.cbegin(), payments.cend(),
        [](const Payment &payment) { return payment.method == QLatin1String("cash"); });
}

double RefundProcessing::cashShare(const QList<Payment> &payments, double grandTotal, double refundTotal)
{
    if (grandTotal <= 0)
        return 0;
    double cash = 0;
    for (const Payment &payment : payments) {
        if (payment.method == QLatin1String("cash"))
            cash += payment.amount;
    }
    cash = std::clamp(cash, 0.0, grandTotal);
    return refundTotal / grandTotal * cash;
}

QString RefundProcessing::entryNotes(bool full, const QString &refundNumber, const QString &reason,
    const QString &approver, const QList<Payment> &payments)
{
    QStringList labels;
    for (const Payment &payment : payments)
        labels.append(payment.methodLabel);
    const QString paid = labels.isEmpty() ? QStringLiteral("Tidak diketahui") : labels.join(QStringLiteral(", "));
    return QStringLiteral("REFUND") + (full ? QString() : QStringLiteral(" PARSIAL")) + QStringLiteral(": ")
        + refundNumber + QStringLiteral(" | Alasan: ") + reason + QStringLiteral(" | Disetujui: ") + approver
        + QStringLiteral(" | Bayar: ") + paid;
}

QString RefundProcessing::refundItemsText(const QList<TransactionItem> &lines)
{
    OrderedJson items = OrderedJson::array();
    for (const TransactionItem &line : lines) {
        OrderedJson item = OrderedJson::object();
        item["productName"] = line.productName.toStdString();
        item["quantity"] = line.quantity;
        item["price"] = line.price;
        items.push_back(std::move(item));
    }
    return QString::fromStdString(items.dump());
}

QString RefundProcessing::successText(const Done &done)
{
    return QStringLiteral("✅ Refund ") + done.refundNumber + QStringLiteral(" berhasil (")
        + CurrencyFormatter::format(done.total) + QLatin1Char(')');
}

QString RefundProcessing::failureText(const QString &error)
{
    return QStringLiteral("❌ Gagal memproses refund: ") + error;
}
