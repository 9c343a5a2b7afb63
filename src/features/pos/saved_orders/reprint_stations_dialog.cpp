/*
 * Lets the cashier tick lines of an order and sends those lines to the station printers once more.
 * The set of selected line ids is the single source of truth: clicks change the set, and refresh()
 * then redraws the boxes and the print button from it. Printing builds a reduced copy of the
 * order, awaits the printers and either closes the dialog with a notice on the window behind it or
 * reopens it for another try. Because the dialog can disappear during that wait, the work runs in
 * a static coroutine holding a guarded pointer.
 */
#include "features/pos/saved_orders/reprint_stations_dialog.h"

#include "orders/held_order_printing.h"
#include "printing/multi_printer_manager.h"
#include "services/pos/catalogue_rules.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Gives an empty string for a line without modifiers, which the row layout below uses to decide
// where the notes go.
QString reprintOptionNames(const OrderItem &item)
{
    QStringList names;
    for (const SelectedModifier &modifier : item.modifiers)
        names.append(modifier.name);
    return names.join(QStringLiteral(", "));
}

} // namespace

// The order is the dialog's own copy, whereas the printer manager is only referenced and must
// outlive the dialog and a running reprint. The context must not be null, as its window is looked
// up at once.
ReprintStationsDialog::ReprintStationsDialog(QWidget *context, Order order, MultiPrinterManager &printers)
    : QivModalBarrier(context), m_order(std::move(order)), m_printers(printers), m_context(context->window())
{
    setObjectName(QStringLiteral("reprintStationsLayer"));
    setStyleSheet(QivTheme::css(QStringLiteral("#reprintHint { font-size: @fontXs; color: @amberText;"
                                               " background: @amberTint; border-radius: @radiusChip; padding: 8px; }"
                                               "QPushButton#reprintSend { border: none; border-radius: @radiusButton;"
                                               " background: @primary; color: white; padding: 0 18px;"
                                               " font-weight: 600; }"
                                               "QPushButton#reprintSend:disabled { background: @borderStrong; }"
                                               "#reprintStationsDialogIcon { font-size: 22px; }")));
    setMaxCardWidth(460);
    // Everything starts ticked, so pressing print straight away repeats the whole order. Selection
    // goes by line id, which takes for granted that ids are unique within the order.
    for (const OrderItem &item : std::as_const(m_order.items))
        m_selected.insert(item.id);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("reprintStationsCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    // The card takes at most 80% of the window: 900 pixels give 720. A longer order scrolls inside
    // the list instead of pushing the buttons out of view.
    const int windowHeight = m_context ? m_context->height() : 600;
    card->setMaximumHeight(int(windowHeight * 0.8));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(QStringLiteral("🍽"), card);
    icon->setObjectName(QStringLiteral("reprintStationsDialogIcon"));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Cetak Ulang ke Dapur/Bar"), card);
    title->setObjectName(QStringLiteral("reprintTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    titles->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("Pilih item yang akan dicetak ulang (COPY)"), card);
    QivTheme::setRole(subtitle, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(card);
    close->setObjectName(QStringLiteral("reprintClose"));
    close->setFlat(true);
    close->setFixedSize(36, 36);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textStrong()));
    connect(close, &QPushButton::clicked, this, &ReprintStationsDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_all = new QivCheckBox(QStringLiteral("Pilih Semua (%1 item)").arg(m_order.items.size()), card);
    m_all->setObjectName(QStringLiteral("reprintAll"));
    m_all->setStyleSheet(QivTheme::css(QStringLiteral("font-weight: 700; color: @textOnSurface;")));
    // Connected to clicked, not toggled: setChecked() in refresh() emits toggled but not clicked,
    // so redrawing cannot set off another toggle.
    connect(m_all, &QCheckBox::clicked, this, [this] { toggleAll(); });
    column->addWidget(m_all);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // Rows are made in the order of m_order.items, and m_lines must keep that order, as refresh()
    // pairs the two by index.
    for (const OrderItem &item : std::as_const(m_order.items)) {
        auto *row = new QWidget(list);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        const QString options = reprintOptionNames(item);
        const bool hasNotes = item.notes && !item.notes->isEmpty();
        // Options go on a second line under the title. Notes take that place only when there are
        // no options; with both present, the notes get a label of their own beside the box.
        QString text = lineTitle(item);
        if (!options.isEmpty())
            text += QLatin1Char('\n') + options;
        else if (hasNotes)
            text += QStringLiteral("\n📝 ") + *item.notes;
        auto *box = new QivCheckBox(LiteralText::forButton(text), row);
        box->setObjectName(QStringLiteral("reprintLine_") + item.id);
        box->setStyleSheet(QivTheme::css(QStringLiteral("color: @textOnSurface;")));
        const QString id = item.id;
        connect(box, &QCheckBox::clicked, this, [this, id] { toggleLine(id); });
        rowLayout->addWidget(box, 1);
        if (!options.isEmpty() && hasNotes) {
            auto *notes = new QLabel(QStringLiteral("📝 ") + *item.notes, row);
            notes->setObjectName(QStringLiteral("reprintNotes"));
            QivTheme::setRole(notes, QivTheme::Role::Caption, QivTheme::FontSize::Xxs);
            rowLayout->addWidget(notes);
        }
        m_lines.append(box);
        rows->addWidget(row);
    }
    // Takes up the spare height, so a short order keeps its rows together at the top.
    rows->addStretch(1);
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto *hint = new QLabel(
        QStringLiteral("Struk akan ditandai [COPY]. Jika printer tidak terhubung, job akan masuk antrian cetak."),
        card);
    hint->setObjectName(QStringLiteral("reprintHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card);
    cancel->setObjectName(QStringLiteral("reprintCancel"));
    cancel->setMinimumHeight(40);
    QivTheme::setRole(cancel, QivTheme::Role::TextButton);
    connect(cancel, &QPushButton::clicked, this, &ReprintStationsDialog::reject);
    buttons->addWidget(cancel);
    m_print = new QPushButton(card);
    m_print->setObjectName(QStringLiteral("reprintSend"));
    m_print->setMinimumHeight(40);
    // The returned task is dropped here; it runs on by itself and reports through notices.
    connect(m_print, &QPushButton::clicked, this, [this] { doReprint(); });
    buttons->addWidget(m_print);
    column->addLayout(buttons);
    setCard(card);
    // Must come after all the widgets exist: it reaches the select-all box, the lines and the
    // print button, which has no text until now.
    refresh();
}

QString ReprintStationsDialog::lineTitle(const OrderItem &item)
{
    return CatalogueRules::quantityText(item.quantity) + QStringLiteral("x ") + item.product.name;
}

// Clears only a full selection and otherwise completes it: 3 of 3 lines become none, 2 of 3 become
// 3. Inserting an id that is already in the set changes nothing.
void ReprintStationsDialog::toggleAll()
{
    if (m_selected.size() == m_order.items.size()) {
        m_selected.clear();
    } else {
        for (const OrderItem &item : std::as_const(m_order.items))
            m_selected.insert(item.id);
    }
    refresh();
}

// QSet::remove tells whether the id was there, so a single lookup decides between unticking and
// ticking.
void ReprintStationsDialog::toggleLine(const QString &lineId)
{
    if (!m_selected.remove(lineId))
        m_selected.insert(lineId);
    refresh();
}

// Sets every box from the selection, overriding the state Qt gave the clicked one. Unticking one
// of three lines therefore also unticks the select-all box.
void ReprintStationsDialog::refresh()
{
    m_all->setChecked(m_selected.size() == m_order.items.size());
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        m_lines.at(i)->setChecked(m_selected.contains(m_order.items.at(i).id));
    if (m_sending) {
        m_print->setText(QStringLiteral("⏳ Mengirim..."));
        m_print->setIcon({});
    } else {
        m_print->setText(QStringLiteral("Cetak Ulang (%1)").arg(m_selected.size()));
        m_print->setIcon(QivIcons::icon(QivIcons::Shape::Printer, Qt::white));
    }
    // Disabled while sending, so the same lines are not sent twice, and with nothing ticked, as
    // there would be nothing to print.
    m_print->setEnabled(!m_sending && !m_selected.isEmpty());
}

QCoro::Task<void> ReprintStationsDialog::doReprint()
{
    return runReprint(this);
}

// Static, with a QPointer in place of this, because the dialog may be closed and deleted while the
// printers are awaited. The guard also turns away calls that do not come from the button, such as
// a second doReprint() during sending.
QCoro::Task<void> ReprintStationsDialog::runReprint(QPointer<ReprintStationsDialog> self)
{
    if (!self || self->m_sending || self->m_selected.isEmpty())
        co_return;
    self->m_sending = true;
    self->refresh();
    // Built before the await, so boxes ticked or unticked while sending no longer affect what is
    // printed.
    const Order copy = HeldOrderPrinting::stationCopy(self->m_order, self->m_selected);
    const HeldOrderPrinting::ReprintOutcome outcome
        = co_await HeldOrderPrinting::reprintToStations(self->m_printers, copy);
    if (!self)
        co_return;
    // After an error the flag is reset and the button comes back to life with the selection
    // untouched, so the cashier can try again.
    if (outcome.error) {
        self->m_sending = false;
        self->refresh();
        QivSnackBar::show(self.data(), QStringLiteral("Error: ") + *outcome.error, QivDialogType::error);
        co_return;
    }
    // Copied before accept(), because closing may take the dialog and its members with it. The
    // notice then goes on the window, which stays visible.
    QPointer<QWidget> context = self->m_context;
    self->accept();
    if (!context)
        co_return;
    // No job at all means no station printer took part. With sent 0 and queued 2, both jobs wait
    // and a warning says so. With sent 2 and queued 1, the notice speaks of 3 printers, 1 of them
    // queued.
    if (outcome.sent + outcome.queued == 0)
        QivSnackBar::show(
            context, QStringLiteral("Tidak ada printer dapur/bar yang dikonfigurasi"), QivDialogType::error);
    else if (outcome.sent == 0)
        QivSnackBar::show(context,
            QStringLiteral("Printer tidak terhubung – %1 job masuk antrian cetak").arg(outcome.queued),
            QivDialogType::warning);
    else
        QivSnackBar::show(context,
            QStringLiteral("Berhasil dikirim ke %1 printer (%2 antrian)")
                .arg(outcome.sent + outcome.queued)
                .arg(outcome.queued),
            QivDialogType::success);
}
