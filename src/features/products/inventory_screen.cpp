/*
 * Shows stock figures as a read-only table, on a stack that holds a loading page and a table card.
 * The constructor builds both pages, then calls loadInventory(), which reads the lines through the
 * records service, keeps them in m_lines and adds one buildRow() widget per line. Header and rows
 * use the same kInventoryStretch weights and side margins, which is what lines their columns up. A
 * second stack inside the card holds an empty notice and the row list, and the choice between them
 * is made once, after loading.
 */
#include "features/products/inventory_screen.h"

#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexes into m_pages, so they must follow the order in which the constructor adds its pages: the
// loading page first, then the table card.
enum InventoryPage { InventoryLoadingPage, InventoryTablePage };

// Name, type, then the four figures.
constexpr int kInventoryStretch[] = { 3, 2, 1, 1, 1, 1 };

// The style may hold theme tokens such as @danger: it is joined to the shared font and border
// rules first, and QivTheme::css() then resolves the whole text. It has to end in a semicolon,
// because further declarations are appended to it.
QLabel *inventoryFigure(const QString &text, const QString &objectName, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QivTheme::css(style + QStringLiteral(" font-size: @fontMd; border: none;")));
    return label;
}

} // namespace

InventoryScreen::InventoryScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("inventoryScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    m_pages = new QStackedWidget(this);
    CatalogueFormParts::addLoadingPage(m_pages, QStringLiteral("inventoryLoading"));

    auto *card = new QFrame(m_pages);
    card->setObjectName(QStringLiteral("inventoryCard"));
    card->setStyleSheet(QStringLiteral("QFrame#inventoryCard { background: white; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QFrame(card);
    header->setObjectName(QStringLiteral("inventoryHeader"));
    header->setStyleSheet(
        QivTheme::css(QStringLiteral("QFrame#inventoryHeader { background: @subtleFill; "
                                     "border-top-left-radius: @radiusCard; border-top-right-radius: @radiusCard; }")));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 16, 10);
    const QStringList titles { QStringLiteral("Nama Item"), QStringLiteral("Tipe"), QStringLiteral("Awal"),
        QStringLiteral("Masuk"), QStringLiteral("Terjual"), QStringLiteral("Akhir") };
    for (int index = 0; index < titles.size(); ++index) {
        auto *title = new QLabel(titles.at(index), header);
        title->setStyleSheet(QivTheme::css(
            QStringLiteral("color: @textSecondary; font-weight: 700; font-size: @fontSm; border: none;")));
        // From index 2 on the titles head number columns, so they are right-aligned like the
        // labels inventoryFigure() makes.
        if (index >= 2)
            title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        headerRow->addWidget(title, kInventoryStretch[index]);
    }
    column->addWidget(header);

    // Page 0 is the empty notice and page 1 the row list; the last line of the constructor picks
    // by these positions.
    auto *body = new QStackedWidget(card);
    auto *empty = new QWidget(body);
    empty->setObjectName(QStringLiteral("inventoryEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(CatalogueIcons::pixmap(CatalogueIcons::Shape::Box, QivTheme::border(), 72));
    emptyColumn->addWidget(icon);
    auto *emptyText = new QLabel(QStringLiteral("Belum ada data inventori"), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(emptyText, QivTheme::Role::Caption, QivTheme::FontSize::Base);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    body->addWidget(empty);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("inventoryList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(rows);
    body->addWidget(scroll);
    column->addWidget(body, 1);
    m_pages->addWidget(card);
    outer->addWidget(m_pages);

    // Comes after the layout because it fills m_rows and switches m_pages. The choice of inner
    // page below reads m_lines, so it has to follow this call.
    loadInventory();
    body->setCurrentIndex(m_lines.isEmpty() ? 0 : 1);
}

// Does one synchronous read and appends the result to m_rows. Nothing is cleared first, so it
// counts on m_rows being empty when it is called.
void InventoryScreen::loadInventory()
{
    m_loading = true;
    m_pages->setCurrentIndex(InventoryLoadingPage);
    if (!m_with.records)
        return;
    // An injected clock takes precedence over the system one, so the moment the figures are
    // counted for can be set from outside.
    Result<QList<InventoryCounter::Line>> lines
        = m_with.records->inventoryLines(m_with.now ? m_with.now() : Clock::now());
    if (!lines) {
        QIV_DEBUG("Inventory") << "load failed: " + lines.errorMessage();
        return;
    }
    m_lines = lines.value();
    for (int index = 0; index < m_lines.size(); ++index) {
        // A divider goes before each row except the first: three rows get two dividers.
        if (index > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            QivTheme::setRole(divider, QivTheme::Role::Divider);
            m_rows->addWidget(divider);
        }
        m_rows->addWidget(buildRow(m_lines.at(index)));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // card.
    m_rows->addStretch(1);
    // Reached only once the rows are in place. The early returns above leave m_loading true and
    // the loading page in front.
    m_loading = false;
    m_pages->setCurrentIndex(InventoryTablePage);
}

// The mark is worked out once from the current stock and used for both the chip beside the name
// and the colour of the last figure, so the two cannot disagree. A mark other than Low or Out gets
// no chip and the normal text colour.
QWidget *InventoryScreen::buildRow(const InventoryCounter::Line &line)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("inventoryRow"));
    row->setProperty("itemId", line.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    const InventoryCounter::Mark mark = InventoryCounter::mark(line.currentStock);

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto *name = new QLabel(line.name, row);
    name->setObjectName(QStringLiteral("inventoryName"));
    QivTheme::setRole(name, QivTheme::Role::Label, QivTheme::FontSize::Base);
    nameRow->addWidget(name);
    if (mark == InventoryCounter::Mark::Low) {
        nameRow->addWidget(CatalogueFormParts::chip(QStringLiteral("RENDAH"), QStringLiteral("@amberDeep"),
            QStringLiteral("@amberFill"), QStringLiteral("inventoryMark"), row));
    } else if (mark == InventoryCounter::Mark::Out) {
        nameRow->addWidget(CatalogueFormParts::chip(QStringLiteral("HABIS"), QStringLiteral("@danger"),
            QStringLiteral("@dangerFill"), QStringLiteral("inventoryMark"), row));
    }
    nameRow->addStretch(1);
    nameColumn->addLayout(nameRow);
    auto *unit = new QLabel(line.unit, row);
    unit->setObjectName(QStringLiteral("inventoryUnit"));
    QivTheme::setRole(unit, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    nameColumn->addWidget(unit);
    layout->addLayout(nameColumn, kInventoryStretch[0]);

    auto *typeBox = new QHBoxLayout;
    // The colour depends on the itemType code, while the chip shows line.type, so rewording the
    // shown type does not affect the colour.
    const bool material = line.itemType == QLatin1String("raw_material");
    typeBox->addWidget(
        CatalogueFormParts::chip(line.type, material ? QStringLiteral("@amberDeep") : QStringLiteral("@primary"),
            material ? QStringLiteral("@amberFill") : QStringLiteral("@primaryFill"), QStringLiteral("inventoryType"),
            row));
    typeBox->addStretch(1);
    layout->addLayout(typeBox, kInventoryStretch[1]);

    layout->addWidget(inventoryFigure(InventoryCounter::formatNum(line.initialStock),
                          QStringLiteral("inventoryInitial"), QStringLiteral("color: @textOnSurface;"), row),
        kInventoryStretch[2]);
    layout->addWidget(inventoryFigure(InventoryCounter::formatNum(line.stockIn), QStringLiteral("inventoryIn"),
                          line.stockIn > 0 ? QStringLiteral("color: @success; font-weight: 600;")
                                           : QStringLiteral("color: @textMuted;"),
                          row),
        kInventoryStretch[3]);
    layout->addWidget(inventoryFigure(InventoryCounter::formatNum(line.sold), QStringLiteral("inventorySold"),
                          QStringLiteral("color: @danger;"), row),
        kInventoryStretch[4]);
    QString finalColour = QStringLiteral("@textOnSurface");
    if (mark == InventoryCounter::Mark::Out)
        finalColour = QStringLiteral("@danger");
    else if (mark == InventoryCounter::Mark::Low)
        finalColour = QStringLiteral("@amberDeep");
    // The token name is put in before the theme resolves it: an item marked Out gives "color:
    // @danger; font-weight: 700;", which inventoryFigure() then passes through QivTheme::css().
    QLabel *current = inventoryFigure(InventoryCounter::formatNum(line.currentStock), QStringLiteral("inventoryFinal"),
        QStringLiteral("color: %1; font-weight: 700;").arg(finalColour), row);
    current->setProperty("mark", int(mark));
    layout->addWidget(current, kInventoryStretch[5]);
    return row;
}
