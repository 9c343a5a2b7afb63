#pragma once

#include "printing/escpos_generator.h"
#include "utils/result.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

class Order;
class OutletInfo;
class Transaction;
struct SelectedModifier;

// Figures of one shift for the closing report, computed by the caller.
struct ClosingReportInput
{
    QList<QVariantMap> cashOutEntries; // `notes`, `amount`
    QString cashierName;
    QDateTime closingTime;
    QDateTime openingTime;
    QList<std::pair<QString, double>> amountsByPaymentLabel; // in the caller's order
    double cashIn = 0;
    double cashOut = 0;
    double openingCash = 0;
    double cashSales = 0;
    double debit = 0;
    double credit = 0;
    bool showCashOutDetails = false;
    bool showExtras = false;
    std::optional<QList<QVariantMap>> refundedProducts; // `name`, `qty`
    std::optional<QList<QVariantMap>> soldProducts; // `name`, `qty`, `extras`
    double other = 0;
    double qris = 0;
    double refundTotal = 0;
    double rounding = 0;
    double service = 0;
    double tax = 0;
    int transactionCount = 0;
    double transfer = 0;
    int unpaidCount = 0;
    std::optional<double> actualCash;
    bool isCopy = false;
};

// The payment part of a cashier receipt; a queued reprint has none.
struct KasirPayment
{
    std::optional<QString> paymentMethod;
    std::optional<double> paidAmount;
    std::optional<double> changeAmount;
    int pointsBefore = 0;
    int pointsEarned = 0;
    int pointsRedeemed = 0;
    double roundingAmount = 0;
    // Taken off the order's grand total at payment, and the fee the customer
    // paid on top: each prints as a row of its own.
    double pointDiscount = 0;
    double complimentDeduction = 0;
    double mdrFee = 0;
    // A part payment of the bill: what this payment settled and what the
    // bill still owes. Only a rest above 0 is printed.
    double paidNow = 0;
    std::optional<double> remaining;

    // The total the receipt prints: the order's grand total as this payment
    // settled it, so that the rows above it add up to it.
    double settledTotal(double orderGrandTotal) const;
};

// Turns orders and shift figures into the ESC/POS bytes of one printout.
// Pure functions of their arguments and of the outlet info the formatter
// was built with. A character the printer's code page cannot show is printed
// as its nearest plain form (EscPosGenerator::encode), never fails a ticket.
class PrintFormatter
{
public:
    explicit PrintFormatter(const OutletInfo &outlet) : m_outlet(outlet) { }

    Result<QByteArray> formatKasirReceipt(EscPosGenerator &generator, const Order &order, const QString &fontSize,
        bool hasCutter, const QString &paperSize, const KasirPayment &payment = {}) const;
    Result<QByteArray> formatBillReceipt(EscPosGenerator &generator, const Order &order, const QString &fontSize,
        bool hasCutter, const QString &paperSize) const;

    // A copy of a stored sale, from its stored values only; always normal size.
    Result<QByteArray> formatTransactionReceipt(EscPosGenerator &generator, const Transaction &transaction,
        bool hasCutter, const QString &paperSize, int pointsBefore) const;

    Result<QByteArray> formatKitchenReceipt(EscPosGenerator &generator, const Order &order,
        const std::optional<QString> &customHeader, const QString &fontSize, bool hasCutter,
        bool isCancel = false) const;
    Result<QByteArray> formatBarReceipt(EscPosGenerator &generator, const Order &order,
        const std::optional<QString> &customHeader, const QString &fontSize, bool hasCutter,
        bool isCancel = false) const;
    Result<QByteArray> formatCheckerReceipt(EscPosGenerator &generator, const Order &order, const QString &fontSize,
        bool hasCutter, bool isCancel = false) const;
    Result<QByteArray> formatLabelReceipt(EscPosGenerator &generator, const Order &order, const QString &fontSize,
        bool hasCutter, bool isCancel = false) const;

    Result<QByteArray> formatClosingReport(
        EscPosGenerator &generator, const ClosingReportInput &input, bool hasCutter, const QString &paperSize) const;
    Result<QByteArray> formatStockReport(EscPosGenerator &generator, const QString &cashierName, bool hasCutter,
        const QList<QVariantMap> &rawMaterials, const QString &paperSize, const QList<QVariantMap> &products) const;

private:
    friend class TestPrintFormatter;

    struct Column
    {
        QString text;
        int width = 1;
        PosStyle style;
    };
    struct GroupedOption
    {
        QString name;
        double price = 0;
        int qty = 0;
    };

    static QByteArray startReceipt(EscPosGenerator &generator);
    static QByteArray endReceipt(EscPosGenerator &generator, bool hasCutter);
    static int paperDots(const QString &paperSize);
    static QImage buildCenteredLogo(const QImage &logo, const QString &paperSize);
    static Result<QByteArray> row(EscPosGenerator &generator, const QList<Column> &columns, const QString &paperSize);
    static Result<QByteArray> row2(
        EscPosGenerator &generator, const QString &left, const QString &right, bool bold, const QString &paperSize);
    static QList<GroupedOption> groupModifiers(const QList<SelectedModifier> &modifiers);
    static QList<GroupedOption> groupExtras(const QVariantList &extras);
    static QString orderTypeLabel(const QString &orderType);
    static QString kasir(const std::optional<QString> &name);
    static QString fmtQty(double quantity);
    static QString fmtStockQty(const QVariant &value);
    static QString fmtDateTime(const QDateTime &dateTime);
    static QString optionLineText(const GroupedOption &option);
    static QString timestampText(const QDateTime &dateTime);

    class Sections;

    static QString optionsJoined(const QList<SelectedModifier> &modifiers);
    Result<QByteArray> stationTicket(EscPosGenerator &generator, const Order &order, const QString &station,
        const std::optional<QString> &customHeader, const QString &fontSize, bool hasCutter, bool isCancel) const;

    const OutletInfo &m_outlet;
};
