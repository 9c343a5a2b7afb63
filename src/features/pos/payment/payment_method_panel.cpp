/*
 * Builds the tabs and the detail area for choosing how to pay, and feeds the cashier's choices
 * back into the payment model. The widgets hold no state of their own: a tap goes to a small
 * handler, which changes the model and calls the changed hook, and the next build reads the model
 * again. Two coroutines fetch the outlet's methods and a method's fee; after their wait they check
 * that the context widget still exists before they touch the panel. The built widgets have no
 * parent, so whoever asks for them must place them.
 */
#include "features/pos/payment/payment_method_panel.h"

#include "features/pos/payment/cash_calc_dialog.h"
#include "features/pos/payment/payment_icons.h"
#include "features/pos/payment/payment_widgets.h"
#include "orders/payment_model.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

// The model is held by reference and must outlive the panel. The context widget has three uses: it
// is handed to the dialog, it is the receiver of every connection made here, so taps stop with it,
// and it tells the coroutines whether the page still lives.
PaymentMethodPanel::PaymentMethodPanel(PaymentModel &model, QWidget *context, PaymentLookups lookups, Hooks hooks)
    : m_model(model), m_context(context), m_lookups(std::move(lookups)), m_hooks(std::move(hooks))
{ }

// --- loads ------------------------------------------------------------------------

QCoro::Task<void> PaymentMethodPanel::loadMethods()
{
    // Taken before the wait, because afterwards the panel may be gone and even m_context could not
    // be read.
    const QPointer<QWidget> alive = m_context;
    // A copy kept in the coroutine's frame. The callable, with whatever it captured, then survives
    // the wait even if the panel and its lookups are destroyed.
    const auto lookup = m_lookups.paymentMethods;
    // Three outcomes reach the model: an empty list when no lookup is set, the rows that were
    // read, or nullopt after a failure. Keep the first and the last apart, as the model is given
    // the difference.
    std::optional<QList<PaymentModel::MethodRow>> rows = QList<PaymentModel::MethodRow>();
    if (lookup) {
        try {
            // A failure can come as an error in the Result or as an exception. Both end in
            // nullopt, so the code below the try still runs and the model gets an answer either
            // way.
            Result<QList<PaymentModel::MethodRow>> read = co_await lookup();
            if (read)
                rows = std::move(read).value();
            else {
                QIV_WARN("PaymentScreen") << "payment methods load error:" << read.errorMessage();
                rows.reset();
            }
        } catch (const std::exception &error) {
            QIV_WARN("PaymentScreen") << "payment methods load error:" << error.what();
            rows.reset();
        }
    }
    // This must stay ahead of the first use of a member after the wait.
    if (!alive)
        co_return;
    m_model.applyPaymentMethods(rows);
    m_hooks.changed();
}

// The id is taken by value because the coroutine runs on after its caller has returned, when a
// reference could dangle. The choice number is the one selectSubMethod gave for this tap, and it
// lets the model match the answer to the tap.
QCoro::Task<void> PaymentMethodPanel::lookUpSubMethodFee(QString id, quint64 choice)
{
    if (!m_lookups.feePercent)
        co_return;
    const QPointer<QWidget> alive = m_context;
    const auto lookup = m_lookups.feePercent;
    double percent = 0;
    try {
        percent = co_await lookup(id);
    } catch (const std::exception &error) {
        // A failed lookup leaves the model as it is, so the chosen method stays selected and only
        // the fee is left out.
        QIV_DEBUG("PaymentScreen") << "fee lookup error:" << error.what();
        co_return;
    }
    // Written as a negation so that NaN is turned away together with zero and negative values: NaN
    // > 0 is false, and its negation returns.
    if (!alive || !(percent > 0))
        co_return;
    // Applied only while this very choice stands: a slow answer for a
    // method the cashier has since left must not show a fee on another.
    const double before = m_model.mdrFeeAmount();
    // The model may ignore the answer and does not say so here. Comparing the fee amount before
    // and after shows whether anything changed, and spares the page a rebuild when nothing did.
    m_model.applySubMethodFee(choice, percent);
    if (m_model.mdrFeeAmount() != before)
        m_hooks.changed();
}

// --- taps -------------------------------------------------------------------------

void PaymentMethodPanel::onTab(const QString &key)
{
    // Two of the keys are not payment methods. The compliment key toggles its own state in the
    // model, and the split key returns early because its hook takes over and nothing in the model
    // has changed yet. Any other key goes to the model as a method.
    if (key == QLatin1String("kompliment")) {
        m_model.toggleCompliment();
    } else if (key == QLatin1String("split")) {
        m_hooks.openSplit();
        return;
    } else {
        m_model.selectMethod(key);
    }
    m_hooks.changed();
}

void PaymentMethodPanel::onSubMethodSelected(const QString &id)
{
    // The page is redrawn with the new choice at once, and the fee follows later. The lookup is
    // started without being awaited; its task runs on after the handle is dropped.
    const quint64 choice = m_model.selectSubMethod(id);
    m_hooks.changed();
    lookUpSubMethodFee(id, choice);
}

void PaymentMethodPanel::onQuickAmount(qint64 amount)
{
    // A quick amount takes the same way as a typed one, as plain digits: 50000 becomes "50000",
    // without separators.
    m_model.setTenderText(QString::number(amount));
    m_hooks.changed();
}

void PaymentMethodPanel::openCashCalculator()
{
    // exec runs its own event loop, in which the page can close and the dialog with it. The guard
    // is then null, and the method must return without using the dialog or the panel.
    auto *dialog = new CashCalcDialog(m_context, m_model.tenderText());
    const QPointer<CashCalcDialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return;
    // The answer is copied out before the dialog is deleted. No answer leaves the earlier tender
    // untouched.
    const std::optional<QString> answer = dialog->answer();
    delete dialog;
    if (!answer)
        return;
    m_model.setTenderText(*answer);
    m_hooks.changed();
}

// --- drawing ----------------------------------------------------------------------

QString PaymentMethodPanel::styleSheet()
{
    // The quick amounts and the custom tile are the cash detail's buttons; the
    // chosen amount is the checked one.
    return QivTheme::css(QStringLiteral("#methodTabs { background: @surface; }"
                                        "#cashDetail QPushButton { background: white; border: 1px solid @border;"
                                        " border-radius: @radiusButton; color: @textOnSurface; }"
                                        "#cashDetail QPushButton:checked { background: @successTint;"
                                        " border: 2px solid @success; color: @success; }"));
}

// Lists the tabs first and then turns each into a button, so the look is written once. Cash,
// compliment and split are listed whatever the outlet offers; the four other kinds depend on its
// methods.
QWidget *PaymentMethodPanel::buildTabs()
{
    struct Tab
    {
        QString key;
        QString label;
        PaymentIcons::Shape icon;
        QColor accent;
        bool active;
    };
    // An empty optional compares unequal to every key, so no method tab is active until one is
    // chosen.
    const std::optional<QString> &method = m_model.selectedMethod();
    QList<Tab> tabs;
    tabs.append({ QString(PaymentModel::kCash), QStringLiteral("Tunai"), PaymentIcons::Shape::Cash,
        PaymentWidgets::green(), method == PaymentModel::kCash });
    // A kind without methods gets no tab. These tabs can therefore first appear on the redraw that
    // follows loadMethods.
    for (const QString &kind : { QString(PaymentModel::kTransfer), QString(PaymentModel::kQris),
             QString(PaymentModel::kEdc), QString(PaymentModel::kEwallet) }) {
        if (!m_model.methodsOfKind(kind).isEmpty())
            tabs.append({ kind, PaymentWidgets::kindLabel(kind), PaymentWidgets::kindIcon(kind),
                PaymentWidgets::green(), method == kind });
    }
    // This tab and the next take their active state from their own values in the model, not from
    // the selected method.
    tabs.append({ QStringLiteral("kompliment"), QStringLiteral("Kompliment"), PaymentIcons::Shape::Gift,
        PaymentWidgets::grey(), m_model.complimentTabActive() });
    tabs.append({ QStringLiteral("split"), QStringLiteral("Split Pembayaran"), PaymentIcons::Shape::Split,
        PaymentWidgets::teal(), m_model.splitPayNowAmount().has_value() });

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("methodTabs"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // Tabs that do not fit start a second row rather than hiding behind a
    // scroll bar: "Split Pembayaran" stays in reach on a narrow till.
    auto *row = new FlowLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    for (const Tab &tab : tabs) {
        const QColor color = tab.active ? tab.accent : PaymentWidgets::slate();
        auto *button = new QPushButton(PaymentIcons::icon(tab.icon, color), LiteralText::forButton(tab.label), strip);
        button->setObjectName(QStringLiteral("methodTab_") + tab.key);
        button->setCheckable(true);
        button->setChecked(tab.active);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(18, 18));
        button->setMinimumHeight(48);
        button->setFont(QivTheme::textFont(12, tab.active ? QFont::DemiBold : QFont::Normal));
        // An inactive tab keeps the 3px bottom border in transparent, so its label does not jump
        // when the tab becomes active.
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-bottom: 3px solid %1; background: transparent;"
                           " color: %2; font-weight: %3; padding: 4px 8px; }")
                .arg(tab.active ? tab.accent.name() : QStringLiteral("transparent"), color.name(),
                    tab.active ? QStringLiteral("600") : QStringLiteral("400")));
        // The tab list is local and gone by the time of a tap, so the handler keeps its own copy
        // of the key.
        const QString key = tab.key;
        QObject::connect(button, &QPushButton::clicked, m_context, [this, key] { onTab(key); });
        row->addWidget(button);
    }

    auto *wrapper = new QWidget;
    auto *column = new QVBoxLayout(wrapper);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip);
    column->addWidget(PaymentWidgets::divider(wrapper));
    return wrapper;
}

// Returns the cash detail, the detail of a non-cash kind, or a hint to choose a method. The hint
// also covers a selected key that is none of the known ones.
QWidget *PaymentMethodPanel::buildDetail()
{
    const std::optional<QString> &method = m_model.selectedMethod();
    if (method == PaymentModel::kCash)
        return buildCashDetail();
    if (method
        && (*method == PaymentModel::kQris || *method == PaymentModel::kEdc || *method == PaymentModel::kEwallet
            || *method == PaymentModel::kTransfer))
        return PaymentWidgets::scroll(buildNonCashDetail(*method), QStringLiteral("nonCashScroll"), nullptr);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("noMethodChosen"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto *icon = new QLabel(empty);
    icon->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Touch, QivTheme::textFaint(), 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *hint = PaymentWidgets::label(
        QStringLiteral("Pilih metode pembayaran"), empty, 13, QFont::Medium, QivTheme::textSecondary());
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

// Lays out the total, the amount tiles with the custom tile after them and, once a tender is
// entered, what was received and the change.
QWidget *PaymentMethodPanel::buildCashDetail()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cashDetail"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(PaymentWidgets::label(QStringLiteral("Pilih Nominal"), content, 14, QFont::Bold));
    auto *total = PaymentWidgets::label(QStringLiteral("Total: ") + CurrencyFormatter::format(m_model.amountDueNow()),
        content, 12, QFont::Medium, QivTheme::textSecondary());
    total->setObjectName(QStringLiteral("cashTotal"));
    column->addWidget(total);

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const QList<qint64> amounts = m_model.quickAmounts();
    // The text decides, not the amount: without it no tile is marked and the received and change
    // rows stay away.
    const bool hasTender = !m_model.tenderText().isEmpty();
    int index = 0;
    for (qint64 amount : amounts) {
        const bool chosen = hasTender && m_model.paidAmount() == double(amount);
        // The label counts in thousands, so 50000 reads "Rp 50rb", while the object name keeps the
        // full amount.
        auto *tile = new QPushButton(QStringLiteral("Rp %1rb").arg(amount / 1000), content);
        tile->setObjectName(QStringLiteral("quickAmount_%1").arg(amount));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFocusPolicy(Qt::NoFocus);
        tile->setCheckable(true);
        tile->setChecked(chosen);
        tile->setMinimumHeight(56);
        tile->setFont(QivTheme::textFont(14, QFont::Bold));
        QObject::connect(tile, &QPushButton::clicked, m_context, [this, amount] { onQuickAmount(amount); });
        // Three tiles to a row: index 4 lands in row 1, column 1.
        grid->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    auto *custom = new QPushButton(content);
    custom->setObjectName(QStringLiteral("customAmountTile"));
    custom->setCursor(Qt::PointingHandCursor);
    custom->setFocusPolicy(Qt::NoFocus);
    custom->setMinimumHeight(56);
    auto *customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(4, 6, 4, 6);
    customColumn->setSpacing(2);
    auto *tune = new QLabel(custom);
    tune->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Tune, QivTheme::primary(), 20));
    tune->setAlignment(Qt::AlignCenter);
    // The labels lie on top of the button and would otherwise take the press meant for it. The
    // cards of the non-cash methods do the same.
    tune->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *word = PaymentWidgets::label(QStringLiteral("Custom"), custom, 12, QFont::DemiBold, QivTheme::primary());
    word->setAlignment(Qt::AlignCenter);
    word->setAttribute(Qt::WA_TransparentForMouseEvents);
    customColumn->addWidget(tune);
    customColumn->addWidget(word);
    // The dialog opens from the event loop, after the click has been fully handled. Opened
    // directly, its nested loop would run inside the signal of a button that a redraw may remove.
    // With the context as receiver, the call is dropped if the page has gone.
    QObject::connect(custom, &QPushButton::clicked, m_context,
        [this] { QTimer::singleShot(0, m_context, [this] { openCashCalculator(); }); });
    // After the loop the index equals the number of amounts, so this tile takes the next free
    // cell: after five amounts, row 1, column 2.
    grid->addWidget(custom, index / 3, index % 3);
    // Equal stretch keeps the three columns equally wide even when a row is not full.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);

    if (hasTender) {
        auto *received = PaymentWidgets::row(content, QStringLiteral("Diterima"),
            CurrencyFormatter::format(m_model.paidAmount()), QivTheme::textOnSurface(), QStringLiteral("receivedRow"));
        column->addWidget(received);
        column->addWidget(m_hooks.changeDisplay());
    }
    column->addStretch(1);
    return PaymentWidgets::scroll(content, QStringLiteral("cashScroll"), nullptr);
}

// Draws one card per method of the kind, or only a progress bar while the methods are loading. The
// scroll area is added by buildDetail.
QWidget *PaymentMethodPanel::buildNonCashDetail(const QString &kind)
{
    const QColor accent = PaymentWidgets::kindAccent(kind);
    const QString label = PaymentWidgets::kindLabel(kind);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("nonCashDetail"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(PaymentWidgets::label(QStringLiteral("Pilih ") + label, content, 14, QFont::Bold));
    if (m_model.loadingMethods()) {
        auto *busy = new QProgressBar(content);
        busy->setObjectName(QStringLiteral("methodsLoading"));
        // An empty range makes the bar show activity without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedHeight(4);
        column->addWidget(busy);
        column->addStretch(1);
        return content;
    }
    for (const PaymentModel::SubMethod &method : m_model.methodsOfKind(kind)) {
        const bool chosen = m_model.selectedSubMethodId() == method.id;
        auto *card = new QPushButton(content);
        card->setObjectName(QStringLiteral("subMethod_") + method.id);
        card->setCursor(Qt::PointingHandCursor);
        card->setFocusPolicy(Qt::NoFocus);
        card->setMinimumHeight(52);
        // The chosen card needs a sheet of its own because its colour depends on the kind; the
        // others share the theme's colours.
        card->setStyleSheet(chosen
                ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 10px; }")
                      .arg(PaymentWidgets::rgba(accent, 8), accent.name())
                : QivTheme::css(QStringLiteral("QPushButton { background: @surfaceMuted; border: 1px solid @border;"
                                               " border-radius: 10px; }")));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(10);
        auto *icon = new QLabel(card);
        icon->setPixmap(
            PaymentIcons::pixmap(PaymentWidgets::kindIcon(kind), chosen ? accent : PaymentWidgets::slate(), 22));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        auto *name = PaymentWidgets::label(method.name, card, 12, chosen ? QFont::DemiBold : QFont::Medium,
            chosen ? accent : QivTheme::textOnSurface());
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name, 1);
        if (chosen) {
            auto *check = new QLabel(card);
            check->setPixmap(QivIcons::pixmap(QivIcons::Shape::CheckCircleFilled, accent, 20));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(check);
        }
        const QString id = method.id;
        QObject::connect(card, &QPushButton::clicked, m_context, [this, id] { onSubMethodSelected(id); });
        column->addWidget(card);
    }
    if (m_model.selectedSubMethodId()) {
        // The id is shown in capitals with the order's grand total. The three-argument form of arg
        // fills all places in one pass, so a "%1" inside the id stays plain text.
        auto *info = PaymentWidgets::label(QStringLiteral("%1 via %2 - %3")
                                               .arg(label, m_model.selectedSubMethodId()->toUpper(),
                                                   CurrencyFormatter::format(m_model.order().grandTotal())),
            content, 11, QFont::Medium, accent);
        info->setObjectName(QStringLiteral("subMethodInfo"));
        info->setWordWrap(true);
        info->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 10px;")
                                .arg(accent.name(), PaymentWidgets::rgba(accent, 8)));
        column->addWidget(info);
    }
    column->addStretch(1);
    return content;
}
