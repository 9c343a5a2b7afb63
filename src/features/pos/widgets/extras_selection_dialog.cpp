/*
 * Lets the user compose a product's options, line quantity and note on a draft that stays inside
 * the dialog. The constructor keeps the setup, builds the widgets and fills them through
 * refresh(). A tile's step runs through updateModQty() into ExtrasRules, which works on the
 * selection, and refresh() then writes the result back to the tiles. Tiles lie in one flat list
 * addressed by group and option index, so the product's groups must keep their order and size once
 * built. save() checks the order lock and then the required groups before it marks the dialog as
 * saved.
 */
#include "features/pos/widgets/extras_selection_dialog.h"

#include "features/pos/widgets/extras_option_tile.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "features/pos/widgets/red_close_button.h"
#include "services/pos/extras_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel *extrasHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QivTheme::setRole(label, QivTheme::Role::Title, QivTheme::FontSize::Base);
    return label;
}

// Cuts the fraction for display only, so 2.5 reads "2" while the stored quantity keeps its half.
QString extrasWhole(double quantity)
{
    return QString::number(qint64(std::trunc(quantity)));
}

} // namespace

// `setup` is moved away first, so the other members read from m_setup. Members are initialized in
// the order of their declaration, so m_setup has to be declared ahead of them. A starting quantity
// below 1 is raised to 1; 2.5 stays 2.5.
ExtrasSelectionDialog::ExtrasSelectionDialog(QWidget *context, Setup setup)
    : QivModalBarrier(context),
      m_setup(std::move(setup)),
      m_selection(m_setup.selection),
      m_quantity(qMax(1.0, m_setup.quantity)),
      m_notes(m_setup.notes)
{
    setObjectName(QStringLiteral("extrasSelectionDialog"));
    setStyleSheet(QivTheme::css(QStringLiteral("#extrasBody { background: @surface; }"
                                               "#extrasHeader { border-bottom: 1px solid @border; }"
                                               "QPushButton#extrasSave { background: @primary; color: white;"
                                               " border: none; border-radius: @radiusChip; padding: 0 18px;"
                                               " font-weight: 700; }"
                                               "#extrasProductPrice { font-size: @fontBase; font-weight: 600;"
                                               " color: @primary; }"
                                               "#extrasGroupName { font-size: @fontMd; font-weight: 600;"
                                               " color: @textStrong; }"
                                               "QPlainTextEdit#extrasNotes { border: 1px solid @border;"
                                               " border-radius: @radiusChip; padding: 4px 6px;"
                                               " background: @surfaceMuted; }")));
    setMaxCardWidth(kMaxWidth);
    setSideMargin(20);
    // Has to come before refresh(), which writes to the tiles, the quantity label and the minus
    // button created here.
    build();
    refresh();
}

void ExtrasSelectionDialog::build()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("extrasCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(card);
    m_header->setObjectName(QStringLiteral("extrasHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 12, 12, 12);
    headerRow->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Detail Produk"), m_header);
    title->setObjectName(QStringLiteral("extrasTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    headerRow->addWidget(title, 1);
    m_save = new QPushButton(QStringLiteral("Simpan"), m_header);
    m_save->setObjectName(QStringLiteral("extrasSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setFixedHeight(36);
    connect(m_save, &QPushButton::clicked, this, &ExtrasSelectionDialog::save);
    headerRow->addWidget(m_save);
    // The qualified call goes straight to QDialog's reject(), past any override, and leaves the
    // saved flag alone.
    m_close = new RedCloseButton([this] { QDialog::reject(); }, m_header);
    headerRow->addWidget(m_close);
    column->addWidget(m_header);

    m_scroll = new QScrollArea(card);
    m_scroll->setObjectName(QStringLiteral("extrasScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("extrasBody"));
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(16, 14, 16, 16);
    content->setSpacing(10);

    auto *productRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(m_setup.product.name, body);
    name->setObjectName(QStringLiteral("extrasProductName"));
    name->setWordWrap(true);
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    texts->addWidget(name);
    auto *price = new QLabel(CurrencyFormatter::format(m_setup.product.price), body);
    price->setObjectName(QStringLiteral("extrasProductPrice"));
    texts->addWidget(price);
    productRow->addLayout(texts, 1);
    const QString stepStyle
        = QivTheme::css(QStringLiteral("QPushButton { background: @primaryFill; color: @primary; border: none;"
                                       " border-radius: 8px; padding: 0; font-size: 20px; font-weight: 700; }"
                                       "QPushButton:disabled { background: @subtleFill; color: @borderStrong; }"));
    m_minus = new QPushButton(QStringLiteral("−"), body);
    m_minus->setObjectName(QStringLiteral("extrasQuantityMinus"));
    m_minus->setFixedSize(34, 34);
    m_minus->setStyleSheet(stepStyle);
    connect(m_minus, &QPushButton::clicked, this, [this] { stepQuantity(-1); });
    productRow->addWidget(m_minus);
    m_quantityLabel = new QLabel(body);
    m_quantityLabel->setObjectName(QStringLiteral("extrasQuantity"));
    m_quantityLabel->setAlignment(Qt::AlignCenter);
    m_quantityLabel->setMinimumWidth(34);
    QivTheme::setRole(m_quantityLabel, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    productRow->addWidget(m_quantityLabel);
    m_plus = new QPushButton(QStringLiteral("+"), body);
    m_plus->setObjectName(QStringLiteral("extrasQuantityPlus"));
    m_plus->setFixedSize(34, 34);
    m_plus->setStyleSheet(stepStyle);
    connect(m_plus, &QPushButton::clicked, this, [this] { stepQuantity(1); });
    productRow->addWidget(m_plus);
    content->addLayout(productRow);

    content->addWidget(extrasHeading(QStringLiteral("Ekstra"), body));
    const QList<ModifierGroup> &groups = m_setup.product.modifierGroups;
    for (int g = 0; g < groups.size(); ++g) {
        const ModifierGroup &group = groups.at(g);
        auto *groupName = new QLabel(group.name, body);
        groupName->setObjectName(QStringLiteral("extrasGroupName"));
        content->addWidget(groupName);
        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        // Noted before the group's own tiles are added, and for an empty group too, so the list
        // stays in step with the groups. Groups of 3, 0 and 2 options start at 0, 3 and 3, which
        // puts the second option of the last group at index 4.
        m_groupStart.append(int(m_tiles.size()));
        for (int o = 0; o < group.modifiers.size(); ++o) {
            const Modifier &option = group.modifiers.at(o);
            // An option missing from the map gets no figure and thus no badge; an entry of 0 is
            // passed on and shows as sold out.
            const auto servings = m_setup.servings.constFind(option.id);
            auto *tile = new ExtrasOptionTile(
                option, servings == m_setup.servings.cend() ? std::nullopt : std::optional<int>(*servings), body);
            // Captures the indices by value, since the loop counters are gone when the signal
            // arrives.
            connect(tile, &ExtrasOptionTile::stepRequested, this, [this, g, o](int step) { updateModQty(g, o, step); });
            grid->addWidget(tile, o / 2, o % 2);
            m_tiles.append(tile);
        }
        // Equal stretch keeps both columns the same width, so a group's single option takes half
        // the row instead of all of it.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        content->addLayout(grid);
    }

    content->addWidget(extrasHeading(QStringLiteral("Catatan"), body));
    m_notesField = new QPlainTextEdit(body);
    m_notesField->setObjectName(QStringLiteral("extrasNotes"));
    m_notesField->setPlaceholderText(QStringLiteral("Cth: Kurangi gula, tambah es..."));
    // Filled before textChanged is connected, so the starting note does not run through the
    // handler below.
    m_notesField->setPlainText(m_notes);
    m_notesField->setTabChangesFocus(true);
    // Room for two lines of the field's own font plus 20 px; a line spacing of 16 gives 52.
    const int lineHeight = m_notesField->fontMetrics().lineSpacing();
    m_notesField->setFixedHeight(2 * lineHeight + 20);
    connect(m_notesField, &QPlainTextEdit::textChanged, this, [this] {
        // Two lines at most: further line breaks are not kept.
        QString text = m_notesField->toPlainText();
        // Keeps the first break and joins everything from the second on: four lines "a", "b", "c",
        // "d" become "a" and "bcd".
        if (text.count(QLatin1Char('\n')) > 1) {
            const int second = text.indexOf(QLatin1Char('\n'), text.indexOf(QLatin1Char('\n')) + 1);
            text = text.left(second) + text.mid(second + 1).remove(QLatin1Char('\n'));
            // setPlainText() would emit textChanged and enter this handler again. It also puts the
            // cursor at the start, so the cursor is moved to the end for typing to go on there.
            const QSignalBlocker block(m_notesField);
            m_notesField->setPlainText(text);
            m_notesField->moveCursor(QTextCursor::End);
        }
        m_notes = text;
    });
    content->addWidget(m_notesField);
    content->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);
    setCard(card);
}

void ExtrasSelectionDialog::refresh()
{
    const int shownQuantity = int(std::trunc(m_quantity));
    const QList<ModifierGroup> &groups = m_setup.product.modifierGroups;
    for (int g = 0; g < groups.size(); ++g) {
        for (int o = 0; o < groups.at(g).modifiers.size(); ++o) {
            const int count = ExtrasRules::countOf(m_selection, groups.at(g).modifiers.at(o).id);
            // Used without a null test, which relies on build() having added one tile per option
            // in this same order.
            tile(g, o)->setCount(count, count * shownQuantity);
        }
    }
    m_quantityLabel->setText(extrasWhole(m_quantity));
    // With a minimum of 3 the button works at 4 and is disabled at 3.
    m_minus->setEnabled(m_quantity > 1 && m_quantity - 1 >= m_setup.minQuantity);
}

// Turns a pair of indices into a place in the flat list. An unknown group or a place outside the
// list gives null; `option` itself has to lie within its group, as the next group's tiles follow
// directly.
ExtrasOptionTile *ExtrasSelectionDialog::tile(int group, int option) const
{
    if (group < 0 || group >= m_groupStart.size())
        return nullptr;
    const int index = m_groupStart.at(group) + option;
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index) : nullptr;
}

QString ExtrasSelectionDialog::quantityText() const
{
    return m_quantityLabel->text();
}

// Indices outside the product change nothing. The rules get the whole group along with the option,
// and refresh() redraws all tiles, so a change to a neighbouring option would show as well.
void ExtrasSelectionDialog::updateModQty(int group, int option, int step)
{
    const QList<ModifierGroup> &groups = m_setup.product.modifierGroups;
    if (group < 0 || group >= groups.size() || option < 0 || option >= groups.at(group).modifiers.size())
        return;
    ExtrasRules::step(m_selection, groups.at(group).modifiers.at(option), groups.at(group), step);
    refresh();
}

void ExtrasSelectionDialog::stepQuantity(int step)
{
    const double next = m_quantity + step;
    // Only lowering has a limit: with a minimum of 2, a step from 2 to 1 is dropped. Raising goes
    // through unchecked.
    if (step < 0 && (next < 1 || next < m_setup.minQuantity))
        return;
    m_quantity = next;
    refresh();
}

void ExtrasSelectionDialog::save()
{
    // Asked at the moment of saving, so a lock that came up while the dialog was open counts too.
    // Without a callback the order is taken as not locked.
    if (m_setup.orderLocked && m_setup.orderLocked()) {
        PosSnackNotice::show(
            this, QStringLiteral("Order sedang menunggu Approval Void, tidak bisa ditambah."), PosSnackNotice::amber());
        return;
    }
    // The rules return the name of the first group still lacking a choice, which goes into the
    // notice. As with the lock, the dialog stays open and the draft is kept.
    if (const std::optional<QString> missing = ExtrasRules::firstMissingRequiredGroup(m_setup.product, m_selection)) {
        PosSnackNotice::show(this, QStringLiteral("Pilih minimal 1 dari ") + *missing, PosSnackNotice::plain());
        return;
    }
    // Set before accept(), so code that reacts to the closing already sees the flag.
    m_saved = true;
    accept();
}

void ExtrasSelectionDialog::capHeight()
{
    // At most 85 % of the window and 32 px clear of its top and bottom edges;
    // the body scrolls inside.
    if (!m_scroll || !m_header)
        return;
    // The smaller limit wins: at a height of 900 that is the share, 765 against 836; at 400 it is
    // the clearance, 336 against 340.
    const int card = qMin(int(height() * 0.85), height() - 64);
    // The header sits above the scroll area, so its height comes off the card's limit. The floor
    // of 120 px keeps part of the body visible in a very low window.
    m_scroll->setMaximumHeight(qMax(120, card - m_header->sizeHint().height()));
}

void ExtrasSelectionDialog::resizeEvent(QResizeEvent *event)
{
    // Set before the base class handles the event, so it already meets the new maximum.
    capHeight();
    QivModalBarrier::resizeEvent(event);
}

void ExtrasSelectionDialog::showEvent(QShowEvent *event)
{
    // Worked out again on showing, so the limit fits the height the dialog opens with.
    capHeight();
    QivModalBarrier::showEvent(event);
}
