/*
 * Lists redeem rules under two tabs by type and closes with the one that is tapped. The
 * constructor builds the frame and the tabs once; after that selectType changes m_selectedType and
 * redraw restyles the tabs and rebuilds the list from shownRules. Each row carries its index in
 * that filtered list, and tapRule looks it up in the same list, so an index only means something
 * for the tab now selected. The result stays in m_chosen for the caller to read once the dialog is
 * accepted.
 */
#include "features/pos/widgets/claim_point_dialog.h"

#include "services/customers/redeem_rule_reading.h"
#include "services/pos/claim_point_rules.h"
#include "ui/widgets/crm_icons.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Fixed, so the dialog keeps its height when a tab with many rules gives way to one with few.
constexpr int kClaimListHeight = 320;

} // namespace

// Opens on the payment discount tab even when that tab has no rules. The rules and the balance are
// taken once, so the counts on the tabs and the locks hold for the life of the dialog.
ClaimPointDialog::ClaimPointDialog(
    QWidget *context, QList<RedeemRuleRecord> rules, int customerPoints, QString customerName)
    : QivModalBarrier(context),
      m_rules(std::move(rules)),
      m_customerPoints(customerPoints),
      m_selectedType(QString::fromLatin1(RedeemRuleReading::kPaymentDiscount))
{
    setObjectName(QStringLiteral("claimPointDialog"));
    const CrmParts::Card card = CrmParts::makeCard(QStringLiteral("claimPointCard"));

    QVBoxLayout *titles = CrmParts::addHeader(this, card, CrmIcons::Shape::Star, 28, QStringLiteral("Tukar Poin"));
    auto *who = new QHBoxLayout;
    auto *name = CrmParts::captionLabel(customerName, card.frame);
    name->setObjectName(QStringLiteral("customerNameLabel"));
    who->addWidget(name);
    QLabel *balance = CrmParts::badge(QStringLiteral("★ %1 poin").arg(customerPoints), QivTheme::amberStrong(),
        QStringLiteral("balanceBadge"), card.frame);
    who->addWidget(balance);
    who->addStretch(1);
    titles->addLayout(who);

    int paymentCount = 0;
    int freeCount = 0;
    // Each comparison adds 0 or 1. A rule of some other type counts for neither tab and is listed
    // under neither.
    for (const RedeemRuleRecord &rule : std::as_const(m_rules)) {
        const QString type = RedeemRuleReading::type(rule);
        paymentCount += type == QLatin1String(RedeemRuleReading::kPaymentDiscount);
        freeCount += type == QLatin1String(RedeemRuleReading::kFreeProduct);
    }
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    m_paymentTab = buildTabButton(
        QStringLiteral("Potongan Bayar"), QString::fromLatin1(RedeemRuleReading::kPaymentDiscount), paymentCount);
    m_freeTab = buildTabButton(
        QStringLiteral("Produk Gratis"), QString::fromLatin1(RedeemRuleReading::kFreeProduct), freeCount);
    tabs->addWidget(m_paymentTab, 1);
    tabs->addWidget(m_freeTab, 1);
    card.column->addLayout(tabs);

    const CrmParts::ScrollList list = CrmParts::makeScrollList(card.frame, QStringLiteral("ruleList"));
    list.area->setFixedHeight(kClaimListHeight);
    m_list = list.rows;
    card.column->addWidget(list.area);

    setMaxCardWidth(440);
    setCard(card.frame);
    // Needs both tab buttons and m_list, so it comes after they are set.
    redraw();
}

QPushButton *ClaimPointDialog::buildTabButton(const QString &label, const QString &type, int count)
{
    // The count is part of the label's second line and is not updated later; a tab for 3 rules
    // reads "3 aturan" there.
    auto *button = new QPushButton(label + QStringLiteral("\n%1 aturan").arg(count));
    button->setObjectName(type == QLatin1String(RedeemRuleReading::kFreeProduct)
            ? QStringLiteral("freeProductTab")
            : QStringLiteral("paymentDiscountTab"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(52);
    // The type is captured by value, since the reference passed in is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, type] { selectType(type); });
    return button;
}

QPushButton *ClaimPointDialog::tabButton(const QString &type) const
{
    // Any type other than kFreeProduct answers with the payment tab, so the result does not tell
    // whether the type is known.
    return type == QLatin1String(RedeemRuleReading::kFreeProduct) ? m_freeTab : m_paymentTab;
}

// The type is not checked: one that no rule has leads to the empty message, and one that matches
// neither constant also leaves both tabs in the plain style.
void ClaimPointDialog::selectType(const QString &type)
{
    m_selectedType = type;
    redraw();
}

// Filtered anew on each call and in the order of m_rules, so redraw and tapRule get the same
// indexes as long as the selected type does not change.
QList<RedeemRuleRecord> ClaimPointDialog::shownRules() const
{
    QList<RedeemRuleRecord> shown;
    for (const RedeemRuleRecord &rule : m_rules) {
        if (RedeemRuleReading::type(rule) == m_selectedType)
            shown.append(rule);
    }
    return shown;
}

bool ClaimPointDialog::isRuleEnabled(const RedeemRuleRecord &rule) const
{
    // Measured against the balance given at opening, not a fresh one.
    return ClaimPointRules::isRuleEnabled(rule, m_customerPoints);
}

void ClaimPointDialog::tapRule(int shownIndex)
{
    const QList<RedeemRuleRecord> shown = shownRules();
    // Locked rows still send clicks, so the lock is enforced here and not in the button. The range
    // is tested first because at() must not be called with an index outside the list.
    if (shownIndex < 0 || shownIndex >= shown.size() || !isRuleEnabled(shown.at(shownIndex)))
        return;
    // Stored before accept(), so a slot on the accepted signal already finds it. A dialog closed
    // in another way leaves chosen() empty.
    m_chosen = shown.at(shownIndex);
    accept();
}

// A locked row is drawn faint with a lock icon, but the button itself stays enabled, which keeps
// its forbidden cursor and leaves the refusal to tapRule. shownIndex must be the rule's place in
// the current shownRules().
QPushButton *ClaimPointDialog::buildRuleItem(const RedeemRuleRecord &rule, int shownIndex)
{
    const bool enabled = isRuleEnabled(rule);
    const QColor text = enabled ? QivTheme::textOnSurface() : QivTheme::textFaint();
    const QColor accent = enabled ? CrmParts::kAmber : QivTheme::textFaint();
    auto *row = new QPushButton;
    row->setObjectName(QStringLiteral("ruleRow"));
    // The lock cannot be read from isEnabled(), so the row carries it as a property.
    row->setProperty("locked", !enabled);
    row->setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    row->setMinimumHeight(60);
    row->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton#ruleRow { background: transparent; border: none; text-align: left; }"
                                     "QPushButton#ruleRow:hover { background: @surfaceMuted; }")));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(6, 6, 6, 6);
    line->setSpacing(10);
    const bool discount = RedeemRuleReading::type(rule) == QLatin1String(RedeemRuleReading::kPaymentDiscount);
    line->addWidget(CrmParts::iconLabel(discount ? CrmIcons::Shape::Percent : CrmIcons::Shape::Gift, accent, 24, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(rule.name.value_or(QStringLiteral("-")), row);
    title->setObjectName(QStringLiteral("ruleNameLabel"));
    // A name holding markup such as "<b>" is shown letter by letter instead of being formatted.
    title->setTextFormat(Qt::PlainText);
    title->setFont(QivTheme::textFont(12, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    texts->addWidget(title);
    auto *detail = new QLabel(RedeemRuleReading::ruleText(rule), row);
    detail->setObjectName(QStringLiteral("ruleTextLabel"));
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(enabled ? QivTheme::textSecondary().name() : text.name()));
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    auto *cost = new QVBoxLayout;
    cost->setSpacing(0);
    auto *points = new QLabel(QStringLiteral("★ %1").arg(RedeemRuleReading::pointsNeeded(rule)), row);
    points->setObjectName(QStringLiteral("rulePointsLabel"));
    points->setAlignment(Qt::AlignCenter);
    points->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(accent.name()));
    cost->addWidget(points);
    auto *unit = CrmParts::captionLabel(QStringLiteral("poin"), row);
    unit->setAlignment(Qt::AlignCenter);
    cost->addWidget(unit);
    line->addLayout(cost);
    if (!enabled) {
        QLabel *lock = CrmParts::iconLabel(CrmIcons::Shape::Lock, QivTheme::textFaint(), 18, row);
        lock->setObjectName(QStringLiteral("lockIcon"));
        line->addWidget(lock);
    }
    // Holding an index instead of the rule works because each change of tab goes through redraw,
    // which replaces the rows.
    connect(row, &QPushButton::clicked, this, [this, shownIndex] { tapRule(shownIndex); });
    return row;
}

void ClaimPointDialog::redraw()
{
    const QString chosen = QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                          "border-radius: 10px; font-weight: 600; }")
                               .arg(QivTheme::primary().name());
    // css() runs over the @ names first; %1 is then filled by arg().
    const QString other
        = QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; color: %1; border: none; "
                                       "border-radius: 10px; }"))
              .arg(QivTheme::textSecondary().name());
    m_paymentTab->setStyleSheet(m_selectedType == QLatin1String(RedeemRuleReading::kPaymentDiscount) ? chosen : other);
    m_freeTab->setStyleSheet(m_selectedType == QLatin1String(RedeemRuleReading::kFreeProduct) ? chosen : other);

    // The list is built from scratch below, so the rows, dividers and stretches of the former tab
    // have to go first.
    CrmParts::clearRows(m_list);
    QWidget *body = m_list->parentWidget();
    const QList<RedeemRuleRecord> shown = shownRules();
    if (shown.isEmpty()) {
        // With a second stretch after the label, icon and text stay in the middle of the fixed
        // height.
        m_list->addStretch(1);
        m_list->addWidget(
            CrmParts::iconLabel(CrmIcons::Shape::EmptyBox, QivTheme::textFaint(), 44, body), 0, Qt::AlignCenter);
        QLabel *empty = CrmParts::captionLabel(QStringLiteral("Tidak ada aturan penukaran"), body);
        empty->setObjectName(QStringLiteral("emptyLabel"));
        m_list->addWidget(empty, 0, Qt::AlignCenter);
        m_list->addStretch(1);
        return;
    }
    for (int i = 0; i < shown.size(); ++i) {
        // Dividers go between rows only: three rules get two.
        if (i > 0)
            m_list->addWidget(CrmParts::divider(body));
        // i is the index within shown, not within m_rules, which is what tapRule expects.
        QPushButton *row = buildRuleItem(shown.at(i), i);
        row->setParent(body);
        m_list->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    m_list->addStretch(1);
}
