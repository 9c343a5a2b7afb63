/*
 * Works out what one payment must charge and whether it may go ahead. The order's grand total
 * loses the point discount and the authorised compliment, stops at zero and is rounded up to the
 * step of the chosen method; a split amount, when set, takes the place of that total. The tender
 * is then compared with the result. Most amounts are derived on each read, but the sub-method fee
 * is stored, so changes of method or split clear it and a serial number rejects late fee answers.
 * After payment, applyCompletion stores the figures for the success view.
 */
#include "orders/payment_model.h"

#include "utils/rupiah_input.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Amounts are sums of products of binary fractions (a tax of 0.11, a fee of
// 0.7 %); a total meant to be 47,300 may arrive as 47,300.000000001 and must
// not be pushed up to the next rounding step or banknote by that dust.
constexpr double kPaymentAmountDust = 1e-6;
constexpr double kPaymentMillionths = 1e6;

double ceilingWithoutDust(double value)
{
    // The tolerance applies to the value passed in. In roundUpToStep that is a count of steps, so
    // with a step of 100 an excess of up to 0.0001 rupiah is ignored.
    return std::ceil(value - kPaymentAmountDust);
}

const qint64 kBanknoteLadder[] = { 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000 };

} // namespace

PaymentModel::PaymentModel(Order order, qint64 roundingCash, qint64 roundingNoncash)
    : m_order(std::move(order)), m_roundingCash(roundingCash), m_roundingNoncash(roundingNoncash)
{
    // Starts from the commission already on the order, which stands until an employee is chosen or
    // the commission is skipped. Read from m_order because the parameter has been moved from.
    m_txCommissionUserId = m_order.txCommissionUserId;
    m_txCommissionUserName = m_order.txCommissionUserName;
    m_txCommissionGroupId = m_order.txCommissionGroupId;
    m_txCommissionValueType = m_order.txCommissionValueType;
    m_txCommissionValue = m_order.txCommissionValue;
}

// --- amounts ----------------------------------------------------------------------

qint64 PaymentModel::effectiveRoundingStep() const
{
    // With no method selected the comparison is false, so the non-cash step applies until cash is
    // picked.
    return m_selectedMethod == kCash ? m_roundingCash : m_roundingNoncash;
}

double PaymentModel::effectiveGrandTotal() const
{
    // The deductions together may exceed the bill: 50,000 less 10,000 in points and 45,000 in
    // compliment gives -5,000, which becomes 0. The sub-method fee is not part of this total.
    double total = m_order.grandTotal() - pointDiscountAmount() - complimentDeduction();
    if (total < 0)
        total = 0;
    return roundUpToStep(total, effectiveRoundingStep());
}

double PaymentModel::roundUpToStep(double amount, qint64 step)
{
    if (step <= 0)
        return amount;
    // Example: 47,250 with a step of 100 is 472.5 steps, rounded up to 473, which gives 47,300.
    return ceilingWithoutDust(amount / double(step)) * double(step);
}

double PaymentModel::cashAmountCharged() const
{
    // With cash selected the amount due is already on this step and a second rounding leaves it
    // unchanged; with another method this still answers the cash figure.
    return roundUpToStep(amountDueNow(), m_roundingCash);
}

bool PaymentModel::tenderCoversCharge() const
{
    // Also true when no method is selected, so canPay tests for a method first.
    return m_selectedMethod != kCash || paidAmount() >= cashAmountCharged();
}

void PaymentModel::applyCompletion(const Completion &completion)
{
    m_finalTotal = completion.finalTotal;
    m_roundingAmount = completion.roundingAmount;
    m_finalPointDiscount = completion.pointDiscount;
    m_finalComplimentDeduction = completion.complimentDeduction;
    m_finalMdrFee = completion.mdrFee;
    m_finalChange = completion.finalChange;
    m_pointsEarned = completion.pointsEarned;
    m_finalTransactionId = completion.finalTransactionId;
    m_finalOrderNumber = completion.finalOrderNumber;
    m_splitRemaining = completion.splitRemaining;
}

double PaymentModel::amountDueNow() const
{
    // A part is charged rounded up to the method's step like a whole bill,
    // so the page asks for exactly what is stored and the change it shows is
    // the change given; the rest of the bill shrinks by what was charged.
    if (m_splitPayNowAmount)
        return roundUpToStep(*m_splitPayNowAmount, effectiveRoundingStep());
    // Only the whole bill takes the point discount and compliment into account; a split part is
    // used as it was entered.
    return effectiveGrandTotal();
}

double PaymentModel::paidAmount() const
{
    return keypadAmount(m_tenderText);
}

double PaymentModel::changeAmount() const
{
    // Negative while the tender falls short of the amount due.
    return paidAmount() - amountDueNow();
}

QList<qint64> PaymentModel::quickAmounts() const
{
    return quickAmountsFor(amountDueNow());
}

QList<qint64> PaymentModel::quickAmountsFor(double amountDue)
{
    // Beyond this no banknote ladder makes sense, and a cast would overflow.
    constexpr double kLargestTender = 1e15;
    // An infinite or NaN amount is treated as 0, because std::clamp would pass NaN through to the
    // integer cast.
    const double due = std::isfinite(amountDue) ? std::clamp(amountDue, 0.0, kLargestTender) : 0.0;
    const qint64 base = qint64(ceilingWithoutDust(due));
    QList<qint64> amounts;
    // Skips duplicates and answers whether four amounts have been collected, which stops both
    // passes below.
    const auto add = [&amounts](qint64 amount) {
        if (!amounts.contains(amount))
            amounts.append(amount);
        return amounts.size() >= 4;
    };
    bool full = false;
    for (qint64 step : kBanknoteLadder) {
        // Rounds the due amount up to a multiple of each banknote. For 47,300 this collects
        // 48,000, 50,000, 60,000 and 100,000, with repeats dropped.
        if ((full = add((base + step - 1) / step * step)))
            break;
    }
    for (qint64 step : kBanknoteLadder) {
        // Fills the remaining places with small multiples when rounding gave fewer than four
        // amounts. A due amount of 0 yields just 0 above, and 1,000, 2,000 and 3,000 are added
        // here.
        for (int times = 1; times <= 5 && !full; ++times)
            full = add(step * times);
        if (full)
            break;
    }
    std::sort(amounts.begin(), amounts.end());
    return amounts.mid(0, 4);
}

// --- methods and fees ---------------------------------------------------------------

QList<PaymentModel::SubMethod> PaymentModel::methodsOfKind(const QString &kind) const
{
    for (const auto &[key, methods] : m_methodsByType) {
        if (key == kind)
            return methods;
    }
    return {};
}

QString PaymentModel::normalizePayType(const QString &type)
{
    QString text;
    // Case, spaces, underscores and hyphens are dropped before matching, so "E-Wallet" and
    // "e_wallet" both become "ewallet".
    for (QChar c : type.toLower()) {
        if (!c.isSpace() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            text.append(c);
    }
    const auto among = [&text](std::initializer_list<QLatin1StringView> words) {
        return std::find(words.begin(), words.end(), text) != words.end();
    };
    const bool edc = among({ QLatin1StringView("debit"), QLatin1StringView("kredit"), QLatin1StringView("credit"),
        QLatin1StringView("edc"), QLatin1StringView("edckartu"), QLatin1StringView("kartu"),
        QLatin1StringView("card") });
    const bool ewallet = among({ QLatin1StringView("ewallet"), QLatin1StringView("wallet"), QLatin1StringView("gopay"),
        QLatin1StringView("ovo"), QLatin1StringView("dana"), QLatin1StringView("shopeepay"),
        QLatin1StringView("linkaja") });
    if (text == kQris)
        return QString(kQris);
    if (edc)
        return QString(kEdc);
    if (ewallet)
        return QString(kEwallet);
    // An unrecognised or empty type counts as a transfer, so its row still lands under one of the
    // known kinds.
    return QString(kTransfer);
}

void PaymentModel::applyPaymentMethods(const std::optional<QList<MethodRow>> &rows)
{
    // Loading ends on a failed read too, and the earlier lists are dropped in either case.
    m_loadingMethods = false;
    m_paymentMethods.clear();
    m_methodsByType.clear();
    if (!rows)
        return;
    // An empty list means the read worked but found no methods. The built-in entry has an id of
    // its own, so it can be selected and satisfies the sub-method rule in canPay.
    if (rows->isEmpty()) {
        const SubMethod builtIn { QString(kQris), QStringLiteral("QRIS"), QString(kQris) };
        m_paymentMethods.append(builtIn);
        m_methodsByType.append({ QString(kQris), { builtIn } });
        return;
    }
    for (const MethodRow &row : *rows) {
        // The name stands in for a missing id, since selection and label lookup both go by id.
        const SubMethod method { row.id.isEmpty() ? row.name : row.id, row.name, normalizePayType(row.type) };
        auto kind = std::find_if(m_methodsByType.begin(), m_methodsByType.end(),
            [&method](const auto &entry) { return entry.first == method.type; });
        if (kind == m_methodsByType.end())
            m_methodsByType.append({ method.type, { method } });
        else
            kind->second.append(method);
    }
    // The flat list is built from the groups, so it follows kind order: rows of QRIS, EDC, QRIS
    // come out as QRIS, QRIS, EDC.
    for (const auto &[kind, methods] : m_methodsByType)
        m_paymentMethods.append(methods);
}

void PaymentModel::clearSubMethod()
{
    m_selectedSubMethodId.reset();
    m_mdrFeeAmount = 0;
    // Raising the serial makes any fee lookup still under way stale, even if the same sub-method
    // is picked again.
    ++m_subMethodChoice;
}

void PaymentModel::selectMethod(const QString &key)
{
    // Must be set before the tender is filled in, because amountDueNow rounds with the step of the
    // selected method.
    m_selectedMethod = key;
    clearSubMethod();
    // Closing the entry also stops a typed but unapproved compliment from blocking canPay; one
    // already authorised stays deducted.
    m_showCompliment = false;
    if (key == kCash)
        m_tenderText.clear();
    else
        m_tenderText = wholeNumberText(amountDueNow());
}

quint64 PaymentModel::selectSubMethod(const QString &id)
{
    clearSubMethod();
    m_selectedSubMethodId = id;
    // The caller hands this serial back to applySubMethodFee along with the fee it looked up.
    return m_subMethodChoice;
}

void PaymentModel::applySubMethodFee(quint64 choice, double feePercent)
{
    // Drops an answer for an earlier choice. The negated comparison also rejects a NaN percentage,
    // which `feePercent <= 0` would let through.
    if (choice != m_subMethodChoice || !m_selectedSubMethodId || !(feePercent > 0))
        return;
    // Taken from the amount due at this moment and stored: 0.7 % of 100,000 is 700. A new split
    // amount therefore has to clear it.
    m_mdrFeeAmount = amountDueNow() * feePercent / 100.0;
}

QString PaymentModel::resolveMethodLabel(const QString &key) const
{
    if (key == kCash)
        return QStringLiteral("Tunai");
    if (key == QLatin1String("compliment"))
        return QStringLiteral("Compliment");
    if (!m_selectedSubMethodId)
        return key;
    for (const SubMethod &method : m_paymentMethods) {
        if (method.id == *m_selectedSubMethodId)
            return method.name.isEmpty() ? key : method.name;
    }
    // Reached when the selected id is not in the current list, for instance after the methods were
    // loaded again.
    return key;
}

void PaymentModel::setSplitPayNowAmount(const std::optional<double> &amount)
{
    m_splitPayNowAmount = amount;
    // The fee was computed on the previous amount due. Unlike applySplitAmount, this keeps the
    // method and the tender.
    clearSubMethod();
}

void PaymentModel::applySplitAmount(double amount)
{
    m_splitPayNowAmount = amount;
    m_selectedMethod.reset();
    clearSubMethod();
    m_tenderText.clear();
}

// --- points -----------------------------------------------------------------------

void PaymentModel::applyPointData(const QList<RedeemRule> &rules, int customerPoints, int pointsToEarn)
{
    m_redeemRules.clear();
    for (const RedeemRule &rule : rules) {
        if (rule.redeemType == QLatin1String("payment_discount"))
            m_redeemRules.append(rule);
    }
    // Must be set before the preselection below, since affordableRules compares against this
    // balance.
    m_customerPoints = customerPoints;
    m_pointsToEarn = pointsToEarn;
    // The rule chosen in the cart, when the balance still affords it; the
    // cashier was told the discount would be applied here.
    if (!m_selectedRedeemRule && m_order.pendingRedeemRuleId) {
        for (const RedeemRule &rule : affordableRules()) {
            if (rule.id == *m_order.pendingRedeemRuleId) {
                selectRedeemRule(rule);
                break;
            }
        }
    }
}

QList<PaymentModel::RedeemRule> PaymentModel::affordableRules() const
{
    QList<RedeemRule> rules;
    for (const RedeemRule &rule : m_redeemRules) {
        // Tests a single use of the rule. Points pending for free products are not counted here
        // but in pointsToRedeem, so canPay can still refuse the payment.
        if (rule.pointsRequired <= m_customerPoints)
            rules.append(rule);
    }
    return rules;
}

bool PaymentModel::showsPointRedeem() const
{
    return m_order.customerId.has_value() && !affordableRules().isEmpty();
}

void PaymentModel::selectRedeemRule(const std::optional<RedeemRule> &rule)
{
    m_selectedRedeemRule = rule;
    // A multiplier raised for the previous rule may be too much for the new one, so counting
    // starts again at one use.
    m_redeemMultiplier = 1;
}

bool PaymentModel::canDecreaseMultiplier() const
{
    return m_selectedRedeemRule && m_redeemMultiplier >= 2;
}

bool PaymentModel::canIncreaseMultiplier() const
{
    // The balance must cover everything already being redeemed plus one more use. With a 100-point
    // rule used twice and 50 points pending for free products, going to three needs 350.
    return m_selectedRedeemRule && m_customerPoints >= pointsToRedeem() + m_selectedRedeemRule->pointsRequired;
}

void PaymentModel::decreaseMultiplier()
{
    if (canDecreaseMultiplier())
        --m_redeemMultiplier;
}

void PaymentModel::increaseMultiplier()
{
    if (canIncreaseMultiplier())
        ++m_redeemMultiplier;
}

int PaymentModel::pointsToRedeem() const
{
    const int fromRule = m_selectedRedeemRule ? m_selectedRedeemRule->pointsRequired * m_redeemMultiplier : 0;
    // Points for free products in the cart count even when no payment rule is selected.
    return fromRule + m_order.pendingFreeProductPoints;
}

double PaymentModel::pointDiscountAmount() const
{
    if (!m_selectedRedeemRule || m_selectedRedeemRule->redeemType != QLatin1String("payment_discount"))
        return 0;
    double value = m_selectedRedeemRule->discountValue;
    // A percentage is taken of the subtotal, not the grand total, and then multiplied: 10 % of
    // 80,000 used twice takes off 16,000.
    if (m_selectedRedeemRule->discountType == QLatin1String("percent"))
        value = m_order.subtotal() * value / 100.0;
    return value * m_redeemMultiplier;
}

// --- compliment ---------------------------------------------------------------------

void PaymentModel::applyComplimentPreset(double fraction)
{
    // Stored as digits in the same text the keypad fills, so complimentDiscount reads presets and
    // typed amounts alike. Half of 47,300 becomes "23650".
    m_complimentText = wholeNumberText(m_order.grandTotal() * fraction);
}

void PaymentModel::authorizeCompliment(const QString &approverName)
{
    // From here complimentDeduction counts the typed amount, which lowers effectiveGrandTotal. The
    // authoriser's id is set separately.
    m_complimentAuthorized = true;
    m_complimentAuthorizedBy = approverName;
}

void PaymentModel::removeCompliment()
{
    m_complimentAuthorized = false;
    m_complimentAuthorizedBy.reset();
    // The approval, both traces of who gave it and the amount go together, so a later compliment
    // needs a new approval.
    m_complimentAuthorizerId.reset();
    m_complimentText.clear();
    m_showCompliment = false;
}

double PaymentModel::complimentDiscount() const
{
    return keypadAmount(m_complimentText);
}

double PaymentModel::complimentDeduction() const
{
    // Until approved, a typed amount leaves the total unchanged.
    return m_complimentAuthorized ? complimentDiscount() : 0;
}

bool PaymentModel::complimentTabActive() const
{
    return m_showCompliment || (m_complimentAuthorized && complimentDiscount() > 0);
}

double PaymentModel::customComplimentAmount(bool percentMode, double value, double grandTotal)
{
    return percentMode ? grandTotal * value / 100.0 : value;
}

// --- transaction commission ---------------------------------------------------------

void PaymentModel::chooseTxCommissionEmployee(const CommissionGroupEmployee &employee)
{
    // Without a loaded group there are no terms to copy, and any earlier choice is left as it is.
    if (!m_txCommissionGroup)
        return;
    m_txCommissionGroupId = m_txCommissionGroup->id;
    m_txCommissionUserId = employee.id;
    m_txCommissionUserName = employee.name;
    // The terms are copied next to the employee, so replacing the loaded group later does not
    // change a choice already made.
    m_txCommissionValueType = m_txCommissionGroup->commissionValueType;
    m_txCommissionValue = m_txCommissionGroup->commissionValue;
}

void PaymentModel::skipTxCommission()
{
    // All five fields are cleared together, including values that came with the order, so no
    // employee is left without terms or the reverse.
    m_txCommissionGroupId.reset();
    m_txCommissionUserId.reset();
    m_txCommissionUserName.reset();
    m_txCommissionValueType.reset();
    m_txCommissionValue.reset();
}

// --- pay button ---------------------------------------------------------------------

bool PaymentModel::canPay() const
{
    if (m_isProcessing)
        return false;
    if (!m_selectedMethod)
        return false;
    const QString &method = *m_selectedMethod;
    if (!tenderCoversCharge())
        return false;
    // These kinds need a concrete sub-method as well; cash does not.
    const bool nonCash = method == kTransfer || method == kQris || method == kEdc || method == kEwallet;
    if (nonCash && !m_selectedSubMethodId)
        return false;
    // Stops a payment at the full price while a compliment is typed in the open entry but not yet
    // approved.
    if (m_showCompliment && complimentDiscount() > 0 && !m_complimentAuthorized)
        return false;
    // Covers the rule times its multiplier plus points for free products. With nothing to redeem,
    // a balance of 0 passes.
    return pointsToRedeem() <= m_customerPoints;
}

// --- texts --------------------------------------------------------------------------

int PaymentModel::wholePercent(double fraction)
{
    // The bound keeps the result within an int: 1e6 as a fraction is 100,000,000 percent.
    if (!std::isfinite(fraction) || std::abs(fraction) > 1e6)
        return 0;
    // Rounded to millionths first, dividing (not multiplying by 1e-6), so a
    // whole percentage comes out exact.
    return int(std::floor(std::round(fraction * 100.0 * kPaymentMillionths) / kPaymentMillionths));
}

QString PaymentModel::wholeNumberText(double value)
{
    // Values that are not finite or too large for a sensible amount become "0", which also keeps
    // the cast below in range.
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return QStringLiteral("0");
    // Removing binary dust first lets a value just under a half round up: 2.4999999999 becomes 2.5
    // and then 3. A negative half also goes up, so -2.5 gives -2.
    const double cleaned = std::round(value * kPaymentMillionths) / kPaymentMillionths;
    return QString::number(qint64(std::floor(cleaned + 0.5)));
}

QString PaymentModel::realText(double value)
{
    // Whole values go through an integer because the 'g' format can switch to exponent notation
    // for large ones.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide binary error, so 0.1 + 0.2 prints as 0.3.
    return QString::number(value, 'g', 15);
}

QString PaymentModel::successMethodLabel(const std::optional<QString> &method)
{
    if (!method)
        return QStringLiteral("-");
    if (*method == kCash)
        return QStringLiteral("Tunai");
    if (*method == kQris)
        return QStringLiteral("QRIS");
    if (*method == kTransfer)
        return QStringLiteral("Transfer Bank");
    // Covers EDC and e-wallet keys, which come out as "EDC" and "EWALLET".
    return method->toUpper();
}

QString PaymentModel::quantityChip(double quantity)
{
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(qint64(quantity)) + QLatin1Char('x');
    return realText(quantity) + QLatin1Char('x');
}

QList<PaymentModel::ModifierRow> PaymentModel::modifierRows(const OrderItem &line)
{
    QList<ModifierRow> rows;
    QList<QString> ids;
    for (const SelectedModifier &modifier : line.modifiers) {
        // ids and rows grow together, so a position found in one is valid in the other.
        const qsizetype at = ids.indexOf(modifier.id);
        if (at < 0) {
            ids.append(modifier.id);
            rows.append({ modifier.name, 1, modifier.price });
            continue;
        }
        // An option chosen twice, first at 3,000 and then at 4,000, ends as one row with count 2
        // and price 4,000.
        ModifierRow &row = rows[at];
        ++row.count;
        row.name = modifier.name;
        row.price = modifier.price;
    }
    return rows;
}

double PaymentModel::keypadAmount(const QString &text)
{
    return RupiahInput::parse(text).value_or(0);
}
