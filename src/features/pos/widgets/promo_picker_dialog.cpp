/*
 * Builds a modal card that lists the active promotions and reports the choice through callbacks.
 * The constructor lays out the fixed parts, then loadData() reads the catalogue once and rebuild()
 * makes a card for each promotion. A mouse release on a card passes through eventFilter() to
 * tapCard(), which changes m_selected and queues another rebuild(). Cards and promotions share
 * their index, so m_cards and m_promos must stay in the same order. The caller hears of a choice
 * only from useSelected() or removePromo(), which then close the dialog.
 */
#include "features/pos/widgets/promo_picker_dialog.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Word wrap is on by default here so that long names and notices grow downwards instead of
// widening the card.
QLabel *promoLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    label->setWordWrap(true);
    return label;
}

} // namespace

// m_selected is read from the member m_order, because the parameter has been moved from by then;
// this relies on m_order being declared before m_selected. A promotion already on the order thus
// starts out ticked.
PromoPickerDialog::PromoPickerDialog(
    QWidget *context, PromoCatalogue catalogue, Order order, OnSelected onSelected, std::function<void()> onRemove)
    : QivModalBarrier(context),
      m_catalogue(std::move(catalogue)),
      m_order(std::move(order)),
      m_onSelected(std::move(onSelected)),
      m_onRemove(std::move(onRemove)),
      m_selected(m_order.promoId)
{
    setObjectName(QStringLiteral("promoPickerDialog"));
    setStyleSheet(QivTheme::css(QStringLiteral("QPushButton#promoRemove { background: white; color: @error;"
                                               " border: 1.5px solid @error; border-radius: @radiusButton;"
                                               " font-weight: 700; }"
                                               "QPushButton#promoUse { background: @amber; color: white; border: none;"
                                               " border-radius: @radiusButton; font-weight: 700; }"
                                               "QPushButton#promoUse:disabled { background: @border;"
                                               " color: @textFaint; }"
                                               "#promoList { background: white; }")));
    setMaxCardWidth(kWidth);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("promoPickerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#promoPickerCard { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(promoLabel(QStringLiteral("Pilih Promo"), QivTheme::titleStyle(17), card));
    auto *subtotal = promoLabel(
        QStringLiteral("Subtotal: ") + CurrencyFormatter::format(m_order.subtotal()), QivTheme::captionStyle(12), card);
    subtotal->setObjectName(QStringLiteral("promoSubtotal"));
    titles->addWidget(subtotal);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), card);
    close->setObjectName(QStringLiteral("promoClose"));
    close->setFixedSize(32, 32);
    close->setFlat(true);
    // The qualified call goes straight to QDialog's own reject() and bypasses any override.
    // Neither callback runs, so closing this way reports no choice.
    connect(close, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_scroll = new QScrollArea(card);
    auto *scroll = m_scroll;
    // The body follows the width of the viewport, so long texts wrap there; with the horizontal
    // bar off, anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It needs no parent here: setWidget() below hands it to the scroll area, which then owns it.
    m_listBody = new QWidget;
    m_listBody->setObjectName(QStringLiteral("promoList"));
    m_list = new QVBoxLayout(m_listBody);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    scroll->setWidget(m_listBody);
    column->addWidget(scroll, 1);

    m_empty = new QWidget(card);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addWidget(promoLabel(QStringLiteral("🏷"),
                               QivTheme::css(QStringLiteral("font-size: 36px; color: @borderStrong;")), m_empty),
        0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        promoLabel(QStringLiteral("Belum ada promo aktif"),
            QivTheme::css(QStringLiteral("font-size: 14px; font-weight: 600; color: @textSecondary;")), m_empty),
        0, Qt::AlignHCenter);
    emptyColumn->addWidget(promoLabel(QStringLiteral("Tambahkan promo di menu Pengaturan > Promo"),
                               QivTheme::css(QStringLiteral("font-size: 12px; color: @textFaint;")), m_empty),
        0, Qt::AlignHCenter);
    m_empty->hide();
    column->addWidget(m_empty);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    if (m_order.promoId && m_onRemove) {
        m_remove = new QPushButton(QStringLiteral("⊖  Hapus Promo"), card);
        m_remove->setObjectName(QStringLiteral("promoRemove"));
        m_remove->setFixedHeight(44);
        connect(m_remove, &QPushButton::clicked, this, &PromoPickerDialog::removePromo);
        buttons->addWidget(m_remove, 1);
    }
    m_use = new QPushButton(QStringLiteral("Gunakan Promo"), card);
    m_use->setObjectName(QStringLiteral("promoUse"));
    m_use->setFixedHeight(44);
    connect(m_use, &QPushButton::clicked, this, &PromoPickerDialog::useSelected);
    buttons->addWidget(m_use, 2);
    column->addLayout(buttons);
    setCard(card);
    // This comes last because rebuild() uses m_list, m_empty, m_scroll and m_use, which must all
    // exist by then.
    loadData();
}

// Both reads must succeed before either is kept. If one fails, the promotions and the names both
// stay empty, the dialog shows its empty state and the reason goes to the log.
void PromoPickerDialog::loadData()
{
    Result<QList<PickerPromo>> promos = m_catalogue.activePromos();
    Result<QHash<QString, QString>> names = m_catalogue.productNames();
    if (promos && names) {
        m_promos = std::move(promos).value();
        m_productNames = std::move(names).value();
    } else {
        // When both reads fail, only the message of the promotions is logged.
        QIV_WARN("PromoPicker") << "load error: " + (promos ? names.errorMessage() : promos.errorMessage());
    }
    m_loading = false;
    rebuild();
}

// The rules are applied afresh with the current time on each call, so a tap is judged by the
// moment of the tap and not by when the card was drawn. The index is not checked here and must lie
// within m_promos; tapCard() tests it first.
PromoPickerRules::Evaluation PromoPickerDialog::evaluation(int index) const
{
    return PromoPickerRules::evaluate(m_promos.at(index), m_order, Clock::now(), m_productNames);
}

// Collects the texts from the labels themselves, so the type badge, the scope tag and the tick or
// lock are included. An index outside the cards gives an empty list. After a tap the old texts
// remain until the queued rebuild() has run.
QStringList PromoPickerDialog::cardTexts(int index) const
{
    QStringList texts;
    if (index < 0 || index >= m_cards.size())
        return texts;
    for (const QLabel *label : m_cards.at(index)->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

bool PromoPickerDialog::showsEmptyState() const
{
    // isHidden() looks at the panel's own flag, so this also holds before the dialog is on screen,
    // when isVisible() would still be false.
    return !m_loading && m_promos.isEmpty() && !m_empty->isHidden();
}

// Makes all cards anew from m_promos and m_selected. The old ones are deleted at once, so this
// must not run inside a mouse event of one of them; tapCard() queues it for that reason.
void PromoPickerDialog::rebuild()
{
    qDeleteAll(m_cards);
    m_cards.clear();
    // Deleting a card also takes its item out of the layout, which leaves the stretch from the
    // previous run. Without this loop the stretches would pile up and new cards would land below
    // them.
    while (QLayoutItem *item = m_list->takeAt(0))
        delete item;
    m_empty->setVisible(m_promos.isEmpty());
    m_scroll->setVisible(!m_promos.isEmpty());
    for (int i = 0; i < m_promos.size(); ++i) {
        const PickerPromo &promo = m_promos.at(i);
        const PromoPickerRules::Evaluation rule = evaluation(i);
        // An empty m_selected equals no id, so without a choice no card is marked.
        const bool selected = m_selected == promo.id;
        const QString colour
            = rule.applicable ? QivTheme::hex(QivTheme::amber()) : QivTheme::hex(QivTheme::textFaint());
        auto *card = new QFrame(m_listBody);
        card->setObjectName(QStringLiteral("promoCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setCursor(rule.applicable ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        card->setStyleSheet(
            QStringLiteral("#promoCard { background: %1; border: %2px solid %3; border-radius: 12px; }")
                .arg(rule.applicable ? QivTheme::hex(QivTheme::amberTint()) : QivTheme::hex(QivTheme::surfaceMuted()),
                    selected ? QStringLiteral("2.5") : QStringLiteral("1"),
                    rule.applicable ? colour : QivTheme::hex(QivTheme::border())));
        // A QFrame has no clicked signal, so the dialog watches its events, and promoIndex tells
        // eventFilter() which promotion was hit. Plain labels ignore the mouse, so a release on a
        // text reaches the card too.
        card->installEventFilter(this);
        card->setProperty("promoIndex", i);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        // Any type other than "percent" is shown as an amount in rupiah.
        auto *badge = promoLabel(promo.type == QLatin1String("percent") ? QStringLiteral("%") : QStringLiteral("Rp"),
            QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: 800; font-size: 13px;")
                .arg(colour),
            card);
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        row->addWidget(badge, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleRow = new QHBoxLayout;
        titleRow->addWidget(promoLabel(promo.name,
                                QStringLiteral("font-size: 14px; font-weight: 700; color: %1;")
                                    .arg(rule.applicable ? QivTheme::hex(QivTheme::textOnSurface())
                                                         : QivTheme::hex(QivTheme::textSecondary())),
                                card),
            1);
        auto *tag = promoLabel(rule.perProduct ? QStringLiteral("PRODUK") : QStringLiteral("TRANSAKSI"),
            QivTheme::css(
                QStringLiteral("background: @subtleFill; color: @textSecondary; border-radius: 4px; padding: 1px 5px;"
                               " font-size: 9px; font-weight: 700;")),
            card);
        // The tag must stay on one line at its natural width; the name beside it has the stretch
        // and wraps instead.
        tag->setWordWrap(false);
        titleRow->addWidget(tag, 0, Qt::AlignTop);
        texts->addLayout(titleRow);
        QString saving = QStringLiteral("Hemat ") + PromoPickerRules::discountText(promo);
        // The amount saved on this order is added only when the promotion applies; otherwise the
        // card shows the discount alone.
        if (rule.applicable)
            saving += QStringLiteral(" ≈ ") + CurrencyFormatter::format(rule.saving);
        texts->addWidget(promoLabel(saving, QStringLiteral("font-size: 12px; color: %1;").arg(colour), card));
        const QString red = QivTheme::css(QStringLiteral("font-size: 11px; color: @error;"));
        const QString grey = QivTheme::captionStyle(11);
        if (rule.outOfTime)
            texts->addWidget(promoLabel(QStringLiteral("Waktu promo berakhir"), red, card));
        // minOrder is an amount of money for a promotion on the whole transaction and a quantity
        // for one on products, hence the two separate notices. An expired promotion shows neither,
        // since its time notice already explains the refusal. The notices are grey while the
        // promotion applies and red when it does not.
        if (!rule.outOfTime && promo.scope == QLatin1String("per_transaksi") && promo.minOrder > 0)
            texts->addWidget(promoLabel(QStringLiteral("Min. order ") + CurrencyFormatter::format(promo.minOrder),
                rule.applicable ? grey : red, card));
        if (rule.perProduct)
            texts->addWidget(promoLabel(rule.scopeText, rule.applicable ? grey : red, card));
        // A minOrder of 3.0 reads "Min. Qty 3"; the fraction is dropped, not rounded.
        if (!rule.outOfTime && rule.perProduct && promo.minOrder > 0)
            texts->addWidget(
                promoLabel(QStringLiteral("Min. Qty ") + QString::number(qint64(std::trunc(promo.minOrder))),
                    rule.applicable ? grey : red, card));
        row->addLayout(texts, 1);
        // The tick takes precedence over the lock: a selected promotion that does not apply keeps
        // its tick, in the faint colour. One that applies but is not selected has no mark.
        if (selected || !rule.applicable) {
            auto *mark = promoLabel(selected ? QStringLiteral("✔") : QStringLiteral("🔒"),
                QStringLiteral("font-size: 16px; color: %1;")
                    .arg(selected ? colour : QivTheme::hex(QivTheme::textFaint())),
                card);
            mark->setObjectName(selected ? QStringLiteral("promoChecked") : QStringLiteral("promoLocked"));
            row->addWidget(mark, 0, Qt::AlignVCenter);
        }
        m_list->addWidget(card);
        m_cards.append(card);
    }
    m_list->addStretch(1);
    // As high as the cards, up to 380 px; beyond that the list scrolls.
    int listHeight = 0;
    for (const QFrame *card : std::as_const(m_cards))
        listHeight += card->sizeHint().height() + m_list->spacing();
    // The sum counts one gap too many, which is taken off here. Three cards of 90 px with gaps of
    // 8 give 3 × 98 − 8 = 286; five give 482, cut to 380. Without cards the result would be −8, so
    // it is held at 0.
    m_scroll->setFixedHeight(qMin(380, qMax(0, listHeight - m_list->spacing())));
    m_use->setEnabled(m_selected.has_value());
}

// Selects the promotion, or clears the choice when it was already selected. Clearing does not take
// a promotion off the order; that goes through removePromo(). A card whose promotion does not
// apply ignores the tap.
void PromoPickerDialog::tapCard(int index)
{
    if (index < 0 || index >= m_promos.size() || !evaluation(index).applicable)
        return;
    const QString &id = m_promos.at(index).id;
    if (m_selected == id)
        m_selected.reset();
    else
        m_selected = id;
    // The cards are redrawn after the tap has been handled, not under it.
    QMetaObject::invokeMethod(this, &PromoPickerDialog::rebuild, Qt::QueuedConnection);
    // The button follows the choice at once instead of waiting for the queued rebuild().
    m_use->setEnabled(m_selected.has_value());
}

// Looks the chosen id up in the loaded promotions and passes on what the rules derive from it for
// this order. The callback runs before accept(), so the dialog is still open while the caller
// handles the choice.
void PromoPickerDialog::useSelected()
{
    // The button is disabled without a choice, but this method is public and can be called
    // directly; the dialog then stays open.
    if (!m_selected)
        return;
    for (const PickerPromo &promo : std::as_const(m_promos)) {
        if (promo.id != *m_selected)
            continue;
        const PromoPickerRules::Application applied = PromoPickerRules::application(promo, m_order);
        if (m_onSelected)
            m_onSelected(applied.id, applied.name, applied.type, applied.value);
        break;
    }
    // A promotion no longer active (selected from the order) applies nothing.
    accept();
}

void PromoPickerDialog::removePromo()
{
    if (m_onRemove)
        m_onRemove();
    accept();
}

bool PromoPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant index = watched->property("promoIndex");
        // Only a card of the current set counts. For a watched object that is not a QFrame the
        // cast gives null, which is never in m_cards.
        if (index.isValid() && m_cards.contains(qobject_cast<QFrame *>(watched))) {
            tapCard(index.toInt());
            // The release ends here and is not passed on to the widgets behind the card.
            return true;
        }
    }
    // Everything else goes to the base class, which may be watching objects of its own through the
    // same filter.
    return QivModalBarrier::eventFilter(watched, event);
}
