/*
 * Shows a modal card on which up to m_maxFreeQty products can be ticked, and hands back the ticked
 * rows. The set of ids m_selected is the only record of the choice: a tap on a row runs toggle(),
 * which changes the set and then calls redraw() to rebuild the subtitle, the button and the rows
 * from it. confirm() turns the set back into catalogue rows, stores them as the result and closes
 * the dialog.
 */
#include "features/pos/widgets/free_product_picker_dialog.h"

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

// Upper limit of the list's height; a shorter list gets just what its rows need. Each row counts
// as 52 plus 1 for the divider, so five products take 5 * 53 + 4 = 269 and fit, while six would
// take 322 and are cut to 320 and scroll.
constexpr int kPickerListHeight = 320;
constexpr int kPickerRowHeight = 52;

} // namespace

// The subtitle and the button are created without text because redraw() writes both. It has to
// stay the last call, since it uses m_subtitle, m_list and m_confirm.
FreeProductPickerDialog::FreeProductPickerDialog(QWidget *context, QList<CatalogueRow> products, int maxFreeQty)
    : QivModalBarrier(context), m_products(std::move(products)), m_maxFreeQty(maxFreeQty)
{
    setObjectName(QStringLiteral("freeProductPickerDialog"));
    const CrmParts::Card card = CrmParts::makeCard(QStringLiteral("freeProductCard"));
    QVBoxLayout *titles
        = CrmParts::addHeader(this, card, CrmIcons::Shape::Gift, 26, QStringLiteral("Pilih Produk Gratis"));
    m_subtitle = CrmParts::captionLabel(QString(), card.frame);
    m_subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    titles->addWidget(m_subtitle);

    const CrmParts::ScrollList list = CrmParts::makeScrollList(card.frame, QString());
    // A scroll area asks for little room of its own: it gets the rows'
    // height, up to the list's limit.
    list.area->setFixedHeight(qMin(kPickerListHeight, int(m_products.size()) * (kPickerRowHeight + 1) + 4));
    m_list = list.rows;
    card.column->addWidget(list.area);

    m_confirm = CrmParts::filledButton(QString(), QStringLiteral("confirmButton"), card.frame);
    m_confirm->setMinimumHeight(46);
    connect(m_confirm, &QPushButton::clicked, this, &FreeProductPickerDialog::confirm);
    card.column->addWidget(m_confirm);

    setMaxCardWidth(420);
    setCard(card.frame);
    redraw();
}

// A ticked row stays choosable at the limit, otherwise it could not be unticked. With a limit of 2
// and A and B ticked, A still gives true and C gives false.
bool FreeProductPickerDialog::canChoose(int index) const
{
    if (index < 0 || index >= m_products.size())
        return false;
    return m_selected.contains(m_products.at(index).id) || m_selected.size() < m_maxFreeQty;
}

void FreeProductPickerDialog::toggle(int index)
{
    if (!canChoose(index))
        return;
    const QString id = m_products.at(index).id;
    // remove() returns true when the id was in the set, so this one call both tests for the tick
    // and takes it away; only an id that was absent is inserted.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    redraw();
}

void FreeProductPickerDialog::confirm()
{
    // The button is disabled while nothing is ticked, but this public slot can also be called
    // directly.
    if (m_selected.isEmpty())
        return;
    // The loop runs over m_products rather than the set because a QSet has no defined order.
    QList<CatalogueRow> chosen;
    for (const CatalogueRow &row : std::as_const(m_products)) {
        if (m_selected.contains(row.id))
            chosen.append(row);
    }
    // Stored before accept(), so result() is already filled when the dialog closes.
    m_result = chosen;
    accept();
}

// Rebuilds all rows, not just the tapped one, because reaching or leaving the limit changes
// whether the other rows can be chosen. With a limit of 2 and one tick the subtitle reads "Pilih
// maks 2 item (1 tersisa)".
void FreeProductPickerDialog::redraw()
{
    m_subtitle->setText(
        QStringLiteral("Pilih maks %1 item (%2 tersisa)").arg(m_maxFreeQty).arg(m_maxFreeQty - m_selected.size()));
    m_confirm->setEnabled(!m_selected.isEmpty());
    m_confirm->setText(m_selected.isEmpty() ? QStringLiteral("Pilih Produk")
                                            : QStringLiteral("Tambah %1 Produk Gratis").arg(m_selected.size()));

    CrmParts::clearRows(m_list);
    QWidget *body = m_list->parentWidget();
    for (int i = 0; i < m_products.size(); ++i) {
        const CatalogueRow &product = m_products.at(i);
        const bool chosen = m_selected.contains(product.id);
        const bool choosable = canChoose(i);
        if (i > 0)
            m_list->addWidget(CrmParts::divider(body));
        auto *row = new QPushButton(body);
        row->setObjectName(QStringLiteral("productRow"));
        row->setProperty("chosen", chosen);
        // A blocked row is not disabled: its tap still arrives at toggle(), which ignores it. The
        // cursor, the faint text and the icon are what tell the cashier.
        row->setProperty("blocked", !choosable);
        row->setCursor(choosable ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        row->setMinimumHeight(kPickerRowHeight);
        row->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton#productRow { background: transparent; border: none; }"
                                         "QPushButton#productRow:hover { background: @surfaceMuted; }")));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 6, 6, 6);
        line->setSpacing(10);
        const QColor tileColour = chosen ? CrmParts::kAmber : QivTheme::textFaint();
        auto *tile = new QLabel(row);
        tile->setFixedSize(36, 36);
        tile->setAlignment(Qt::AlignCenter);
        tile->setPixmap(CrmIcons::pixmap(CrmIcons::Shape::Food, chosen ? Qt::white : QivTheme::textSecondary(), 20));
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                .arg(chosen ? tileColour.name() : QivTheme::hex(QivTheme::subtleFill())));
        line->addWidget(tile);
        auto *label = new QLabel(product.name.value_or(QStringLiteral("-")), row);
        label->setObjectName(QStringLiteral("productNameLabel"));
        // Keeps QLabel from detecting markup in a product name and rendering it as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg(choosable ? QivTheme::textOnSurface().name() : QivTheme::textFaint().name()));
        line->addWidget(label, 1);
        if (chosen) {
            QLabel *check = CrmParts::iconLabel(CrmIcons::Shape::Check, CrmParts::kAmber, 20, row);
            check->setObjectName(QStringLiteral("checkIcon"));
            line->addWidget(check);
        } else if (!choosable) {
            QLabel *blocked = CrmParts::iconLabel(CrmIcons::Shape::Block, QivTheme::textFaint(), 20, row);
            blocked->setObjectName(QStringLiteral("blockedIcon"));
            line->addWidget(blocked);
        }
        // The index is captured by value and stays right because m_products does not change after
        // construction.
        connect(row, &QPushButton::clicked, this, [this, i] { toggle(i); });
        m_list->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    m_list->addStretch(1);
}
