/*
 * Builds the compliment part of the payment page from the model and turns taps on it into model
 * changes. A handler first updates the model and then calls the changed hook, so whoever listens
 * sees the new state. Choosing an approver goes one step further: it opens a PIN loop that ends
 * with the compliment authorised, a cancel, or the page gone. Dialogs are opened from a zero
 * timer, outside the signal of the control that was tapped.
 */
#include "features/pos/payment/payment_compliment_panel.h"

#include "features/pos/payment/custom_compliment_dialog.h"
#include "features/pos/payment/payment_icons.h"
#include "features/pos/payment/payment_widgets.h"
#include "orders/payment_model.h"
#include "providers/auth_provider.h"
#include "ui/widgets/pin_numpad_dialog.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

// The context is passed to the dialogs and is also the receiver of the connections and timers, so
// once it is destroyed no pending tap reaches this object.
PaymentComplimentPanel::PaymentComplimentPanel(PaymentModel &model, QWidget *context, Hooks hooks)
    : m_model(model), m_context(context), m_hooks(std::move(hooks))
{ }

// --- drawing ----------------------------------------------------------------------

QString PaymentComplimentPanel::styleSheet()
{
    // Matches the object names set in build and buildDetail; renaming a widget there drops its
    // style.
    return QivTheme::css(
        QStringLiteral("#complimentSummaryBox { background: @subtleFill; border-radius: @radiusButton; }"
                       "#complimentPanel { background: white; border-bottom: 1px solid @border; }"
                       "#complimentSegments { border: 1px solid @border; border-radius: @radiusChip; }"
                       "#complimentSegments QPushButton { border: none; background: transparent; font-weight: 600;"
                       " color: @textStrong; }"
                       "#complimentSegments QPushButton:pressed { background: @subtleFill; }"));
}

// Picks one of three forms: the summary line for an authorised compliment above 0, the detail
// panel while the model shows it, or an empty widget. The result has no parent yet, so the caller
// has to take ownership of it.
QWidget *PaymentComplimentPanel::build()
{
    const double amount = m_model.complimentDiscount();
    // Both parts count: an authorised compliment of 0 gets no summary and can still open the
    // detail panel, which then shows the grant.
    if (m_model.complimentAuthorized() && amount > 0) {
        auto *summary = new QWidget;
        summary->setObjectName(QStringLiteral("complimentSummary"));
        auto *outer = new QVBoxLayout(summary);
        outer->setContentsMargins(12, 8, 12, 8);
        auto *box = new QWidget(summary);
        box->setObjectName(QStringLiteral("complimentSummaryBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 8, 8);
        auto *gift = new QLabel(box);
        gift->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Gift, PaymentWidgets::grey(), 18));
        row->addWidget(gift);
        // Passing both texts to one arg call fills them in a single pass, so a percent sign with a
        // digit in the approver's name is not taken for a placeholder.
        auto *text = PaymentWidgets::label(
            QStringLiteral("Kompliment -%1 · oleh %2")
                .arg(CurrencyFormatter::format(amount), m_model.complimentAuthorizedBy().value_or(QStringLiteral("-"))),
            box, 12, QFont::DemiBold);
        text->setObjectName(QStringLiteral("complimentSummaryText"));
        row->addWidget(text, 1);
        auto *remove = new QToolButton(box);
        remove->setObjectName(QStringLiteral("complimentRemove"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 18));
        remove->setIconSize(QSize(18, 18));
        remove->setFixedSize(36, 36);
        QObject::connect(remove, &QToolButton::clicked, m_context, [this] {
            m_model.removeCompliment();
            // Called without a test, unlike the employees and verifyPin hooks, so this one has to
            // be set.
            m_hooks.changed();
        });
        row->addWidget(remove);
        outer->addWidget(box);
        return summary;
    }
    if (m_model.showCompliment())
        return buildDetail();
    // A widget of height 0 takes no room and spares the caller a null check.
    auto *none = new QWidget;
    none->setFixedHeight(0);
    return none;
}

QWidget *PaymentComplimentPanel::buildDetail()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("complimentPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addWidget(
        PaymentWidgets::label(QStringLiteral("Nominal Diskon"), panel, 10, QFont::Normal, QivTheme::textSecondary()));
    const double amount = m_model.complimentDiscount();
    auto *value = PaymentWidgets::label(
        amount > 0 ? CurrencyFormatter::format(amount) : QStringLiteral("Rp 0"), panel, 20, QFont::Bold);
    value->setObjectName(QStringLiteral("complimentAmount"));
    column->addWidget(value);

    auto *segments = new QWidget(panel);
    segments->setObjectName(QStringLiteral("complimentSegments"));
    segments->setAttribute(Qt::WA_StyledBackground);
    segments->setFixedHeight(40);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(1, 1, 1, 1);
    segmentRow->setSpacing(0);
    const QList<std::pair<QString, QString>> presets { { QStringLiteral("Full"),
                                                           QStringLiteral("complimentPreset_full") },
        { QStringLiteral("50%"), QStringLiteral("complimentPreset_50") },
        { QStringLiteral("25%"), QStringLiteral("complimentPreset_25") },
        { QStringLiteral("Custom"), QStringLiteral("complimentPreset_custom") } };
    // Goes with the first three presets by position. The fourth has no fraction and opens the
    // dialog, so a new preset means changing both lists and the i < 3 test together.
    const double fractions[] = { 1.0, 0.5, 0.25 };
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (i > 0)
            segmentRow->addWidget(PaymentWidgets::divider(segments, true));
        auto *segment = new QPushButton(presets.at(i).first, segments);
        segment->setObjectName(presets.at(i).second);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        if (i < 3) {
            // Copied into the lambda, because the click comes long after this loop and its array
            // are gone.
            const double fraction = fractions[i];
            QObject::connect(segment, &QPushButton::clicked, m_context, [this, fraction] {
                m_model.applyComplimentPreset(fraction);
                m_hooks.changed();
            });
        } else {
            // The timer lets the click finish first, so the dialog's event loop does not run
            // inside the button's own signal.
            QObject::connect(segment, &QPushButton::clicked, m_context,
                [this] { QTimer::singleShot(0, m_context, [this] { openCustomCompliment(); }); });
        }
        segmentRow->addWidget(segment, 1);
    }
    column->addWidget(segments);

    // Coming from build, this is reached only with an amount of 0 or less, as a larger one is
    // shown as the summary. With the grant in place, the approver list is left out.
    if (m_model.complimentAuthorized()) {
        auto *granted = new QWidget(panel);
        granted->setObjectName(QStringLiteral("complimentGranted"));
        auto *row = new QHBoxLayout(granted);
        row->setContentsMargins(0, 4, 0, 0);
        auto *tick = new QLabel(granted);
        tick->setPixmap(QivIcons::pixmap(QivIcons::Shape::CheckCircleFilled, PaymentWidgets::green(), 18));
        row->addWidget(tick);
        row->addWidget(PaymentWidgets::label(QStringLiteral("Otorisasi diberikan"), granted, 12, QFont::DemiBold,
                           PaymentWidgets::green()),
            1);
        column->addWidget(granted);
        return panel;
    }
    column->addWidget(
        PaymentWidgets::label(QStringLiteral("Otorisasi oleh:"), panel, 10, QFont::Normal, QivTheme::textSecondary()));
    auto *approver = new QivComboBox(panel);
    approver->setObjectName(QStringLiteral("complimentApprover"));
    approver->setPlaceholderText(QStringLiteral("Pilih Owner/Manager"));
    // An index of -1 selects nothing, which leaves the placeholder visible when no approver is
    // stored or the stored one is not in the list.
    int current = -1;
    for (const User &user : approvers()) {
        // The label is only for reading; the id travels as item data and is what the handler
        // passes on.
        approver->addItem(QStringLiteral("%1 (%2)").arg(user.name, user.roleLabel()), user.id);
        if (m_model.complimentAuthorizerId() == user.id)
            current = approver->count() - 1;
    }
    approver->setCurrentIndex(current);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // rebuilding the panel with a stored approver does not ask for the PIN again.
    QObject::connect(approver, &QComboBox::activated, m_context, [this, approver](int index) {
        if (index >= 0)
            onApproverChosen(approver->itemData(index).toString());
    });
    column->addWidget(approver);
    return panel;
}

// --- taps -------------------------------------------------------------------------

void PaymentComplimentPanel::openCustomCompliment()
{
    auto *dialog = new CustomComplimentDialog(m_context, m_model.order().grandTotal());
    const QPointer<CustomComplimentDialog> guard = dialog;
    dialog->exec();
    // If the dialog was destroyed during its event loop, leave before reading it or any member.
    if (!guard)
        return;
    const std::optional<double> amount = dialog->answer();
    delete dialog;
    if (!amount)
        return;
    // The dialog has already turned a percentage into rupiah, so the model gets a plain amount as
    // text in both modes.
    m_model.setComplimentText(PaymentModel::wholeNumberText(*amount));
    m_hooks.changed();
}

void PaymentComplimentPanel::onApproverChosen(const QString &userId)
{
    // Stored before the timer is started, because askApproverPin reads the id from the model and
    // takes no argument.
    m_model.setComplimentAuthorizerId(userId);
    m_hooks.changed();
    // Asked after the drop-down has closed, not from inside its signal.
    QTimer::singleShot(0, m_context, [this] { askApproverPin(); });
}

// Repeats the PIN dialog until a PIN is accepted, the user cancels, or the context or the chosen
// approver is gone. After a wrong PIN the first round sets retry, so the second opens with the
// error text; a right one then authorises and ends the loop.
QCoro::Task<void> PaymentComplimentPanel::askApproverPin()
{
    const QPointer<QWidget> alive = m_context;
    bool retry = false;
    for (;;) {
        if (!alive)
            co_return;
        // Read anew in each round, so an approver changed or cleared during the check is
        // respected.
        const std::optional<QString> approverId = m_model.complimentAuthorizerId();
        if (!approverId)
            co_return;
        // Stays empty if the chosen id is no longer among the approvers; the PIN is still asked
        // for.
        QString approverName;
        for (const User &user : approvers()) {
            if (user.id == *approverId)
                approverName = user.name;
        }
        const std::optional<QString> pin = showPinNumpadDialog(m_context, QStringLiteral("PIN Otorisasi"), approverName,
            retry ? QStringLiteral("PIN tidak valid, coba lagi") : QString());
        if (!pin || !alive || !m_hooks.verifyPin)
            co_return;
        // A copy kept in the coroutine, so the callable outlives this object if the page closes
        // while the check is awaited.
        const auto verify = m_hooks.verifyPin;
        std::optional<User> approver;
        try {
            approver = co_await verify(*approverId, *pin);
        } catch (const std::exception &error) {
            // A failed check is logged and leaves approver empty, so the user sees the same retry
            // message as after a wrong PIN.
            QIV_WARN("PaymentScreen") << "compliment PIN check error:" << error.what();
        }
        // Has to come straight after the await: the model and the hooks may only be used while the
        // page still exists.
        if (!alive)
            co_return;
        if (approver) {
            // The recorded name is that of the user the check returned, not the one looked up for
            // the dialog.
            m_model.authorizeCompliment(approver->name);
            m_hooks.changed();
            co_return;
        }
        retry = true;
    }
}

// Serves both the drop-down and the name lookup for the PIN dialog, so the two apply the same
// filter. Without an employees hook the list is empty and nobody can be chosen.
QList<User> PaymentComplimentPanel::approvers() const
{
    QList<User> list;
    if (!m_hooks.employees)
        return list;
    for (const User &user : m_hooks.employees()) {
        if (AuthProvider::mayAuthorise(user))
            list.append(user);
    }
    return list;
}
