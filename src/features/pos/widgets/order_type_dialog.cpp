/*
 * Lets the cashier choose an order type and its details, then starts the order. Every choice is
 * stored in a member first and then shown by redraw(), which derives the look of the widgets from
 * those members, so build() must have created them before. The table strip is rebuilt from the
 * order provider whenever that reports a change. createOrder() splits by type: "dine_in" goes
 * through the asynchronous runClaim(), "online" and "billing" only report the choice, and the
 * others create the order directly. The dialog is closed before the callback is told.
 */
#include "features/pos/widgets/order_type_dialog.h"

#include "orders/order_provider.h"
#include "providers/auth_provider.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor kOrderTypeAccent = QivTheme::primary();

// Returns the colour as "#AARRGGBB", the form with alpha in front that Qt style sheets accept. An
// alpha of 0.35 becomes 89 of 255, so the text starts with "#59". The colour passed in stays
// unchanged.
QString orderTypeTint(const QColor &color, qreal alpha)
{
    QColor tinted = color;
    tinted.setAlphaF(alpha);
    return tinted.name(QColor::HexArgb);
}

} // namespace

// The order of steps matters: m_options has to be filled before build() makes a card for each
// option, and the widgets have to exist before the first rebuild or redraw touches them.
OrderTypeDialog::OrderTypeDialog(QWidget *context, Collaborators collaborators, OrderStarted onOrderStarted)
    : QivModalBarrier(context),
      m_with(collaborators),
      m_onOrderStarted(std::move(onOrderStarted)),
      m_options(OrderTypeOption::all())
{
    setObjectName(QStringLiteral("orderTypeDialog"));
    setMaxCardWidth(kWidth);
    build();
    // The strip follows the engine: a table taken meanwhile leaves it.
    connect(m_with.orders, &OrderProvider::changed, this, [this] {
        // Rebuild first, redraw second: new chips come without a style, and redraw() is what
        // colours them and marks the selected one.
        rebuildTableStrip();
        redraw();
    });
    rebuildTableStrip();
    redraw();
}

// Creates all fixed widgets once; only the table chips are made elsewhere. Both detail sections
// are built here whatever the type, and redraw() decides which of them is visible.
void OrderTypeDialog::build()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("orderTypeCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 22);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Pilih Jenis Order"), card);
    title->setObjectName(QStringLiteral("orderTypeTitle"));
    title->setFont(QivTheme::textFont(17, QFont::Bold));
    header->addWidget(title, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("orderTypeClose"));
    close->setAutoRaise(true);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    close->setIconSize(QSize(20, 20));
    // Closing this way does not run the order callback, so no choice is reported.
    connect(close, &QToolButton::clicked, this, [this] { done(Rejected); });
    header->addWidget(close);
    column->addLayout(header);

    // Cards and sections scroll on a short window; the start button stays in view.
    auto *scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("orderTypeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("orderTypeContent"));
    content->setStyleSheet(QStringLiteral("#orderTypeContent { background: white; }"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    // The "typeId" property ties a card to its option, and redraw() finds the colour through it.
    // The fixed height follows from the dialog width: 480 less 48 for the side margins and 12 for
    // the gap leaves 420, half of that is 210, and 210 / 1.8 is cut to 116.
    for (int i = 0; i < m_options.size(); ++i) {
        const OrderTypeOption &option = m_options.at(i);
        auto *cardButton = new QPushButton(content);
        cardButton->setObjectName(QStringLiteral("orderTypeCard_") + option.id);
        cardButton->setProperty("typeId", option.id);
        cardButton->setCursor(Qt::PointingHandCursor);
        // 1.8 times as wide as high at the dialog's width.
        cardButton->setFixedHeight(int((kWidth - 48 - 12) / 2 / 1.8));
        auto *inside = new QVBoxLayout(cardButton);
        inside->setContentsMargins(10, 8, 10, 8);
        inside->setSpacing(2);
        auto *icon = new QLabel(option.icon, cardButton);
        icon->setObjectName(QStringLiteral("orderTypeIcon"));
        icon->setAlignment(Qt::AlignCenter);
        // The labels lie on top of the button. Without this attribute, here and on the two labels
        // below, they could take the mouse events meant for the card.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *label = new QLabel(option.label, cardButton);
        label->setObjectName(QStringLiteral("orderTypeLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *subtitle = new QLabel(option.subtitle, cardButton);
        subtitle->setObjectName(QStringLiteral("orderTypeSubtitle"));
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addStretch(1);
        inside->addWidget(icon);
        inside->addWidget(label);
        inside->addWidget(subtitle);
        inside->addStretch(1);
        // The lambda keeps its own copy of the id, so the click does not depend on the loop's
        // reference.
        const QString id = option.id;
        connect(cardButton, &QPushButton::clicked, this, [this, id] { selectType(id); });
        // Two cards per row, filled from the left: index 3 lands in row 1, column 1, and the fifth
        // card, index 4, stands alone at the left of row 2.
        grid->addWidget(cardButton, i / 2, i % 2);
        m_cards.append(cardButton);
    }
    body->addLayout(grid);

    m_nameSection = new QWidget(content);
    auto *nameColumn = new QVBoxLayout(m_nameSection);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(6);
    auto *nameLabel = new QLabel(QStringLiteral("Nama Pelanggan / Catatan (opsional)"), m_nameSection);
    nameLabel->setFont(QivTheme::textFont(13, QFont::DemiBold));
    nameColumn->addWidget(nameLabel);
    m_nameField = new QLineEdit(m_nameSection);
    m_nameField->setObjectName(QStringLiteral("orderTypeName"));
    m_nameField->setPlaceholderText(QStringLiteral("cth: Budi, Pisah sambal, Tidak pedas"));
    m_nameField->addAction(
        QivIcons::icon(QivIcons::Shape::Person, QivTheme::textSecondary(), 18), QLineEdit::LeadingPosition);
    m_nameField->setMinimumHeight(44);
    nameColumn->addWidget(m_nameField);
    body->addWidget(m_nameSection);

    m_tableSection = new QWidget(content);
    auto *tableColumn = new QVBoxLayout(m_tableSection);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(8);
    auto *tableLabel = new QLabel(QStringLiteral("Pilih Meja"), m_tableSection);
    tableLabel->setFont(QivTheme::textFont(13, QFont::DemiBold));
    tableColumn->addWidget(tableLabel);
    auto *stripScroll = new QScrollArea(m_tableSection);
    stripScroll->setObjectName(QStringLiteral("orderTypeTables"));
    // Leaves 4 px over the 52 px chips. The vertical bar is switched off below, so the strip
    // scrolls sideways only.
    stripScroll->setFixedHeight(56);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setWidgetResizable(true);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    m_tableStrip = new QHBoxLayout(strip);
    m_tableStrip->setContentsMargins(0, 0, 0, 0);
    m_tableStrip->setSpacing(8);
    // This stretch has to stay the last item: rebuildTableStrip() inserts the chips in front of
    // it, which keeps them packed to the left.
    m_tableStrip->addStretch(1);
    stripScroll->setWidget(strip);
    tableColumn->addWidget(stripScroll);
    auto *guests = new QHBoxLayout;
    auto *guestCaption = new QLabel(QStringLiteral("Jumlah Tamu:"), m_tableSection);
    // Pins the caption to its full text width, so a narrow row cannot squeeze it.
    guestCaption->setMinimumWidth(guestCaption->sizeHint().width());
    guests->addWidget(guestCaption);
    guests->addStretch(1);
    m_guestMinus = new QPushButton(QStringLiteral("−"), m_tableSection);
    m_guestMinus->setObjectName(QStringLiteral("orderTypeGuestMinus"));
    auto *guestPlus = new QPushButton(QStringLiteral("+"), m_tableSection);
    guestPlus->setObjectName(QStringLiteral("orderTypeGuestPlus"));
    // Only the minus button is kept as a member, because redraw() disables it at the lower limit;
    // the plus button has no state to update.
    for (QPushButton *step : { m_guestMinus, guestPlus }) {
        step->setFixedSize(36, 36);
        step->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; border: none; border-radius: 18px;"
                                         " padding: 0; font-size: 18px; font-weight: 700; }"
                                         " QPushButton:disabled { color: @borderStrong; }")));
    }
    m_guestLabel = new QLabel(m_tableSection);
    m_guestLabel->setObjectName(QStringLiteral("orderTypeGuests"));
    m_guestLabel->setAlignment(Qt::AlignCenter);
    m_guestLabel->setMinimumWidth(36);
    m_guestLabel->setFont(QivTheme::textFont(15, QFont::Bold));
    connect(m_guestMinus, &QPushButton::clicked, this, [this] { changeGuests(-1); });
    connect(guestPlus, &QPushButton::clicked, this, [this] { changeGuests(1); });
    guests->addWidget(m_guestMinus);
    guests->addWidget(m_guestLabel);
    guests->addWidget(guestPlus);
    tableColumn->addLayout(guests);
    body->addWidget(m_tableSection);
    body->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    m_start = new QPushButton(card);
    m_start->setObjectName(QStringLiteral("orderTypeStart"));
    m_start->setFixedHeight(50);
    m_start->setCursor(Qt::PointingHandCursor);
    // The disabled look is the accent at 35 percent opacity. It appears while a choice is
    // incomplete and also during a running claim.
    m_start->setStyleSheet(QStringLiteral("QPushButton#orderTypeStart { background: %1; color: white; border: none;"
                                          " border-radius: 12px; font-size: 15px; font-weight: 700; }"
                                          " QPushButton#orderTypeStart:disabled { background: %2; }")
                               .arg(kOrderTypeAccent.name(), orderTypeTint(kOrderTypeAccent, 0.35)));
    // The layout sits inside the button, so the spinner is centred on it. redraw() empties the
    // button text while the spinner shows, otherwise the two would overlap.
    auto *startRow = new QHBoxLayout(m_start);
    startRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusySpinner(20, Qt::white, m_start);
    m_spinner->setObjectName(QStringLiteral("orderTypeSpinner"));
    m_spinner->hide();
    startRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_start, &QPushButton::clicked, this, &OrderTypeDialog::createOrder);
    column->addWidget(m_start);

    // Leaves 48 px of the window free but does not go below 320: a window 600 px high allows 552,
    // one of 350 px would give 302 and gets 320. The limit is taken once, from the window height
    // at construction.
    if (parentWidget() && parentWidget()->window())
        card->setMaximumHeight(qMax(320, parentWidget()->window()->height() - 48));
    setCard(card);
}

// Throws away all chips and makes new ones for the tables that are free now. Deleting them at once
// works because a chip's click only runs selectTable(), which does not call the provider and so
// does not lead back here. A deleted widget also leaves its layout by itself. The chips come out
// unstyled, so a redraw() has to follow.
void OrderTypeDialog::rebuildTableStrip()
{
    for (QPushButton *chip : std::as_const(m_tableChips))
        delete chip;
    m_tableChips.clear();
    // Counts only the chips inserted, not the tables passed over, so the chips stay in the
    // provider's order and in front of the stretch.
    int position = 0;
    for (const RestaurantTable &table : m_with.orders->tables()) {
        if (table.status != QLatin1String("available"))
            continue;
        auto *chip
            = new QPushButton(table.name + QLatin1Char('\n') + QString::number(table.capacity) + QStringLiteral("👤"),
                m_tableStrip->parentWidget());
        chip->setObjectName(QStringLiteral("orderTypeTableChip"));
        chip->setProperty("tableId", table.id);
        chip->setFixedSize(70, 52);
        chip->setCursor(Qt::PointingHandCursor);
        // Copies for the lambda, since the table reference ends with this loop while the chip
        // lives on.
        const QString id = table.id;
        const QString name = table.name;
        connect(chip, &QPushButton::clicked, this, [this, id, name] { selectTable(id, name); });
        m_tableStrip->insertWidget(position++, chip);
        chip->show();
        m_tableChips.append(chip);
    }
}

// Brings every state-dependent widget in line with the members. It changes no choice itself, so it
// can be called after any change and as often as needed.
void OrderTypeDialog::redraw()
{
    for (QPushButton *cardButton : std::as_const(m_cards)) {
        const QString id = cardButton->property("typeId").toString();
        QColor color;
        // The id was taken from m_options when the card was built and the list is not changed
        // afterwards, so a match is found and the colour is valid.
        for (const OrderTypeOption &option : std::as_const(m_options)) {
            if (option.id == id)
                color = option.color;
        }
        const bool chosen = m_selectedType && *m_selectedType == id;
        cardButton->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: %2px solid %3;"
                           " border-radius: 14px; }")
                .arg(chosen ? orderTypeTint(color, 0.10) : QivTheme::hex(QivTheme::surfaceMuted()),
                    chosen ? QStringLiteral("2") : QStringLiteral("1"),
                    chosen ? color.name() : QivTheme::hex(QivTheme::border())));
        const QString text = chosen ? color.name() : QivTheme::hex(QivTheme::ink());
        // The object names set in build() are the link here. The lookup result is used without a
        // null check, so renaming a label there without renaming it here would crash.
        cardButton->findChild<QLabel *>(QStringLiteral("orderTypeLabel"))
            ->setStyleSheet(
                QStringLiteral("color: %1; font-size: 15px; font-weight: 700; background: transparent;").arg(text));
        cardButton->findChild<QLabel *>(QStringLiteral("orderTypeSubtitle"))
            ->setStyleSheet(
                QivTheme::css(QStringLiteral("color: @textSecondary; font-size: 12px; background: transparent;")));
        // Emoji keep their own colours whether chosen or not.
        cardButton->findChild<QLabel *>(QStringLiteral("orderTypeIcon"))
            ->setStyleSheet(QStringLiteral("font-size: 26px; background: transparent;"));
    }
    // The name field shows for these two types only. Its text is not cleared when it is hidden, so
    // it is back after a detour through another type.
    const bool named = m_selectedType
        && (*m_selectedType == QLatin1String("takeaway") || *m_selectedType == QLatin1String("reservation"));
    m_nameSection->setVisible(named);
    m_tableSection->setVisible(m_selectedType && *m_selectedType == QLatin1String("dine_in"));
    for (QPushButton *chip : std::as_const(m_tableChips)) {
        // Compared by id rather than by chip, so the selection survives a rebuild that replaces
        // the chip objects.
        const bool chosen = m_selectedTableId && *m_selectedTableId == chip->property("tableId").toString();
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 10px; font-weight: 600; }")
                                .arg(chosen ? kOrderTypeAccent.name() : QStringLiteral("white"),
                                    chosen ? QStringLiteral("white") : QivTheme::hex(QivTheme::ink()),
                                    chosen ? kOrderTypeAccent.name() : QivTheme::hex(QivTheme::border())));
    }
    m_guestLabel->setText(QString::number(m_guestCount));
    // Stops at one guest, the same lower limit that changeGuests() enforces.
    m_guestMinus->setEnabled(m_guestCount > 1);
    m_start->setEnabled(canCreate() && !m_isCreating);
    m_start->setText(m_isCreating ? QString() : QStringLiteral("Mulai Order"));
    m_spinner->setVisible(m_isCreating);
}

// A type is required, and "dine_in" also needs a table. "takeaway" is ready at once because the
// name is optional; "dine_in" becomes ready after selectTable().
bool OrderTypeDialog::canCreate() const
{
    if (!m_selectedType)
        return false;
    return *m_selectedType != QLatin1String("dine_in") || m_selectedTableId.has_value();
}

QString OrderTypeDialog::nameText() const
{
    return m_nameField->text();
}

// Read back from the chips instead of the provider, so the result is what the strip shows at this
// moment.
QStringList OrderTypeDialog::offeredTableIds() const
{
    QStringList ids;
    for (QPushButton *chip : m_tableChips)
        ids << chip->property("tableId").toString();
    return ids;
}

// Leaving "dine_in" forgets the table, so coming back to it requires a new choice. Tapping
// "dine_in" again while it is selected keeps the table. The guest count is kept in either case.
void OrderTypeDialog::selectType(const QString &id)
{
    m_selectedType = id;
    if (id != QLatin1String("dine_in")) {
        m_selectedTableId.reset();
        m_selectedTableName.reset();
    }
    redraw();
}

// Id and name are set together: the claim needs both, and selectType() clears both.
void OrderTypeDialog::selectTable(const QString &tableId, const QString &tableName)
{
    m_selectedTableId = tableId;
    m_selectedTableName = tableName;
    redraw();
}

// Clamped at the bottom only: a step of -1 from 1 gives 0 and is raised to 1 again. No upper limit
// is applied here.
void OrderTypeDialog::changeGuests(int step)
{
    m_guestCount = qMax(1, m_guestCount + step);
    redraw();
}

void OrderTypeDialog::setNameText(const QString &text)
{
    m_nameField->setText(text);
}

// Tests the conditions itself as well, because it is public and can be called without the button.
// With no valid choice, or while a claim is running, it does nothing.
void OrderTypeDialog::createOrder()
{
    if (!canCreate() || m_isCreating)
        return;
    const QString type = *m_selectedType;
    // A local copy, so the callback can still be called after done() without reading a member.
    OrderStarted started = m_onOrderStarted;
    if (type == QLatin1String("dine_in")) {
        QString cashier = QStringLiteral("Kasir");
        if (m_with.auth && m_with.auth->currentUser())
            cashier = m_with.auth->currentUser()->name;
        // Set before the claim starts, because the coroutine runs at once up to its first
        // suspension and may even finish there. Setting it afterwards could leave the dialog busy
        // for good. It also blocks a second claim from another click.
        m_isCreating = true;
        redraw();
        // Reading the table id is allowed because canCreate() has confirmed it for "dine_in". The
        // call returns at the first suspension; the rest of the work, including closing the
        // dialog, belongs to runClaim().
        runClaim(this, m_with.orders, *m_selectedTableId, m_selectedTableName.value_or(QString()), cashier,
            m_guestCount, started);
        return;
    }
    // No order is created for these two types. The receiver of the callback learns only the type.
    if (type == QLatin1String("online") || type == QLatin1String("billing")) {
        done(Accepted);
        if (started)
            started(type, std::nullopt);
        return;
    }
    // Blank input counts as no name, so "  " gives nullopt and " A1 " gives "A1".
    const QString trimmed = m_nameField->text().trimmed();
    const std::optional<QString> name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    // Created before the callback runs, so the receiver is told only after the provider has been
    // asked for the order.
    m_with.orders->createOrder(type, std::nullopt, name);
    done(Accepted);
    if (started)
        started(type, name);
}

// Static, with all it needs passed by value, because the dialog may be destroyed while the claim
// is pending. The coroutine keeps its own copies, and the QPointer turns null once the dialog is
// gone. Only the provider is a plain pointer and has to outlive the call that is made on it.
QCoro::Task<void> OrderTypeDialog::runClaim(QPointer<OrderTypeDialog> self, OrderProvider *orders, QString tableId,
    QString tableName, QString cashier, int guests, OrderStarted onOrderStarted)
{
    QVariantMap result;
    try {
        result = co_await orders->createOrderWithLock(
            QStringLiteral("dine_in"), tableId, tableName, cashier, std::nullopt, std::nullopt, guests);
    } catch (const std::exception &error) {
        // An exception is turned into the same map a refused claim is read from, so one path below
        // handles both.
        result = { { QStringLiteral("success"), false },
            { QStringLiteral("message"), QStringLiteral("Error: ") + QString::fromUtf8(error.what()) } };
    }
    // A claim that outlives the dialog only changes the engine.
    if (!self || !self->isVisible())
        co_return;
    // Leaves the busy state before looking at the result, so after a failure the cashier can pick
    // another table or try again.
    self->m_isCreating = false;
    self->redraw();
    if (result.value(QStringLiteral("success")).toBool()) {
        // After this the dialog is not used again; the callback is the coroutine's own copy.
        self->done(Accepted);
        if (onOrderStarted)
            onOrderStarted(QStringLiteral("dine_in"), std::nullopt);
        co_return;
    }
    // A failure keeps the dialog open with its choices. The provider's message is shown if there
    // is one, otherwise the general text.
    QString message = result.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("Gagal mengklaim meja");
    QivSnackBar::show(self, message, QivDialogType::error);
}
