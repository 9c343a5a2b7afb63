/*
 * Edits one printer's options on working copies and hands them to the printer manager only on
 * save. The constructor builds the lasting frame, and redraw() fills the scroll area with controls
 * made from the working members, into which each control writes back. Category and copy changes
 * call redraw() again; switches, radio buttons and the header field do not need it. Saving and
 * removing are coroutines that hold the dialog through a QPointer, because it may be destroyed
 * while the manager works. Both finish with accept(), so the saved and removed signals are what
 * tells the two apart.
 */
#include "features/settings/printer_config_dialog.h"

#include "features/settings/printer_dialog_frame.h"
#include "printing/multi_printer_manager.h"
#include "services/settings/printer_setup.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The line is a frame squeezed to a height of one pixel; its look comes from the theme's divider
// role.
QFrame *configDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    return line;
}

QLabel *configHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QivTheme::setRole(label, QivTheme::Role::Title, QivTheme::FontSize::Md);
    return label;
}

} // namespace

// The working members are read from m_printer, not from the parameter, which has been moved from
// by then. This relies on m_printer being declared before them in the class, as members are
// initialised in declaration order. The manager is kept by reference and must outlive the dialog.
// "Semua" is put in front of the catalogue's names, so it becomes the first chip.
PrinterConfigDialog::PrinterConfigDialog(
    PrinterConfig printer, const QStringList &categories, MultiPrinterManager &printers, QWidget *parent)
    : QDialog(parent),
      m_printer(std::move(printer)),
      m_choices(QStringList { QStringLiteral("Semua") } + categories),
      m_printers(printers),
      m_autoPrintOrder(m_printer.autoPrintOrder),
      m_autoPrintPayment(m_printer.autoPrintPayment),
      m_hasCutter(m_printer.hasCutter),
      m_kategori(m_printer.kategoriProduk),
      m_copies(m_printer.jumlahCetak),
      m_paperSize(m_printer.paperSize),
      m_fontSize(m_printer.fontSize)
{
    setObjectName(QStringLiteral("PrinterConfigDialog"));
    auto *outer = new QVBoxLayout(this);
    PrinterDialogFrame::addTitle(
        outer, this, QStringLiteral("Konfigurasi: ") + m_printer.name, std::nullopt, "configTitle");

    // The header field lives across redraws so its text and caret stay.
    m_header = new QLineEdit(m_printer.customHeader.value_or(QString()), this);
    // Until redraw() places it in a layout, the field is a loose child of the dialog and would
    // appear over the other widgets. For roles without a custom header it stays hidden.
    m_header->hide();
    m_header->setObjectName(QStringLiteral("headerField"));
    m_header->setPlaceholderText(QStringLiteral("Contoh: MEJA 5 - Budi"));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    auto *holder = new QWidget;
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);

    auto *remove = new QPushButton(QStringLiteral("Hapus"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setStyleSheet(QivTheme::css("QPushButton { color: @error; border: none; background: transparent; }"));
    connect(remove, &QPushButton::clicked, this, &PrinterConfigDialog::askRemove);
    auto *saveButton = new QPushButton(QStringLiteral("Simpan"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    PrinterDialogFrame::addActions(outer, this, { saveButton }, remove);
    resize(440, 620);
    // Needs the header field and m_column, so it runs after both exist.
    redraw();
}

// Throws away the current controls and builds a new set from the working members. Any option that
// should survive a redraw must therefore live in a member, or, like the header text, in a widget
// that is kept.
void PrinterConfigDialog::redraw()
{
    if (m_content) {
        // The header field must be moved back to the dialog first, or it would be deleted together
        // with the content that holds it.
        m_header->hide();
        m_header->setParent(this);
        m_content->hide();
        // Losing its parent also takes the old content out of m_column, so the layout holds one
        // content widget at a time.
        m_content->setParent(nullptr);
        // Deferred because redraw() is called from the clicked handlers of chips and stepper
        // buttons that are children of this very content.
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);

    // The helper captures locals by reference, which is fine as it is called only within redraw().
    // The connected handler outlives this call, so it copies the field pointer, which points to a
    // member of the dialog.
    auto toggle = [&](const QString &name, const QString &label, const QString &line, bool value, bool *field) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(label, m_content));
        if (!line.isEmpty()) {
            auto *caption = new QLabel(line, m_content);
            caption->setWordWrap(true);
            QivTheme::setRole(caption, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
            texts->addWidget(caption);
        }
        row->addLayout(texts, 1);
        auto *box = new QivSwitch(m_content);
        box->setObjectName(name);
        // Set before the signal is connected, so filling in the initial state does not run the
        // handler.
        box->setChecked(value);
        connect(box, &QCheckBox::toggled, this, [field](bool on) { *field = on; });
        row->addWidget(box);
        column->addLayout(row);
    };
    toggle(QStringLiteral("autoOrderSwitch"), QStringLiteral("Auto-print saat order simpan"), QString(),
        m_autoPrintOrder, &m_autoPrintOrder);
    toggle(QStringLiteral("autoPaymentSwitch"), QStringLiteral("Auto-print setelah bayar"), QString(),
        m_autoPrintPayment, &m_autoPrintPayment);
    toggle(QStringLiteral("cutterSwitch"), QStringLiteral("Auto Cutter"),
        QStringLiteral("Potong kertas otomatis setelah cetak (aktifkan kalau printer ini punya auto-cutter)"),
        m_hasCutter, &m_hasCutter);

    // The role decides which sections appear: "dapur" and "bar" get both the header field and the
    // category chips, "kasir" gets neither, and other roles such as "checker" get the chips alone.
    const QString &role = m_printer.role;
    if (role == QLatin1String("dapur") || role == QLatin1String("bar")) {
        column->addWidget(configDivider(m_content));
        column->addWidget(configHeading(QStringLiteral("Header Kustom (tampil di atas struk):"), m_content));
        m_header->setParent(m_content);
        column->addWidget(m_header);
        m_header->show();
    }
    if (role != QLatin1String("kasir")) {
        column->addWidget(configDivider(m_content));
        column->addWidget(configHeading(QStringLiteral("Kategori yang dicetak:"), m_content));
        auto *chips = new QWidget(m_content);
        chips->setObjectName(QStringLiteral("categoryChips"));
        auto *flow = new FlowLayout(chips, 6, 6);
        for (const QString &choice : std::as_const(m_choices)) {
            auto *chip = new QPushButton(LiteralText::forButton(choice), chips);
            chip->setObjectName(QStringLiteral("category_") + choice);
            chip->setCheckable(true);
            chip->setChecked(m_kategori.contains(choice));
            chip->setProperty("qivRole", QStringLiteral("chip"));
            // clicked comes from user action and not from setChecked(), so building the chips does
            // not trigger this. The redraw then sets every chip from the returned list, not just
            // the one pressed.
            connect(chip, &QPushButton::clicked, this, [this, choice](bool selected) {
                m_kategori = PrinterSetup::toggleCategory(m_kategori, choice, selected);
                redraw();
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }

    // Each option is a pair of stored value and visible label. With the font size at "besar", the
    // second button starts checked; a stored value that matches no option leaves the group
    // unchecked and is kept until the user picks one.
    auto radios = [&](const QString &heading, const QList<std::pair<QString, QString>> &options, QString *field) {
        column->addWidget(configDivider(m_content));
        column->addWidget(configHeading(heading, m_content));
        // Radio buttons exclude each other per parent: each group gets its own.
        auto *group = new QWidget(m_content);
        auto *row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        for (const auto &[value, label] : options) {
            auto *radio = new QRadioButton(label, group);
            radio->setObjectName(QStringLiteral("option_") + value);
            radio->setChecked(*field == value);
            connect(radio, &QRadioButton::clicked, this, [field, value] { *field = value; });
            row->addWidget(radio);
        }
        row->addStretch();
        column->addWidget(group);
    };
    radios(QStringLiteral("Ukuran Kertas:"), { { "58mm", "58mm" }, { "80mm", "80mm" } }, &m_paperSize);
    radios(QStringLiteral("Ukuran Font:"), { { "normal", "Normal" }, { "besar", "Besar" } }, &m_fontSize);
    auto *fontLine = new QLabel(
        QStringLiteral("Normal = ukuran standar & seragam. Besar = teks lebih besar (cocok untuk dapur)."), m_content);
    fontLine->setWordWrap(true);
    QivTheme::setRole(fontLine, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    column->addWidget(fontLine);

    column->addWidget(configDivider(m_content));
    column->addWidget(configHeading(QStringLiteral("Jumlah Cetak:"), m_content));
    auto *stepper = new QHBoxLayout;
    auto *minus = new QPushButton(QStringLiteral("−"), m_content);
    minus->setObjectName(QStringLiteral("copiesMinus"));
    // One copy is the minimum, so the button is disabled there. Going from 2 to 1 redraws the
    // stepper, which updates the number and disables the new minus button together.
    minus->setEnabled(m_copies > 1);
    connect(minus, &QPushButton::clicked, this, [this] {
        m_copies = qMax(1, m_copies - 1);
        redraw();
    });
    stepper->addWidget(minus);
    auto *count = new QLabel(QString::number(m_copies), m_content);
    count->setObjectName(QStringLiteral("copiesValue"));
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(40);
    stepper->addWidget(count);
    auto *plus = new QPushButton(QStringLiteral("+"), m_content);
    plus->setObjectName(QStringLiteral("copiesPlus"));
    connect(plus, &QPushButton::clicked, this, [this] {
        ++m_copies;
        redraw();
    });
    stepper->addWidget(plus);
    stepper->addStretch();
    column->addLayout(stepper);
    column->addStretch();
    m_column->addWidget(m_content);
    // Added to a shown page, a widget would otherwise wait for the event loop to appear.
    m_content->show();
}

// Passes the dialog on as a QPointer argument, which is copied into the coroutine's frame. The
// static function has no this to use by mistake after a wait.
QCoro::Task<void> PrinterConfigDialog::save()
{
    return runSave(this);
}

QCoro::Task<void> PrinterConfigDialog::runSave(QPointer<PrinterConfigDialog> self)
{
    if (!self)
        co_return;
    // Must match the role test in redraw() that shows the header field. For other roles the stored
    // header is used instead of the field's text.
    const bool headerShown
        = self->m_printer.role == QLatin1String("dapur") || self->m_printer.role == QLatin1String("bar");
    const QString header
        = headerShown ? self->m_header->text().trimmed() : self->m_printer.customHeader.value_or(QString()).trimmed();
    PrinterConfig::Changes changes;
    changes.kategoriProduk = self->m_kategori;
    changes.autoPrintOrder = self->m_autoPrintOrder;
    changes.autoPrintPayment = self->m_autoPrintPayment;
    changes.paperSize = self->m_paperSize;
    changes.jumlahCetak = self->m_copies;
    changes.hasCutter = self->m_hasCutter;
    // "  MEJA 5 " is stored as "MEJA 5", while a text of spaces alone is empty after trimming and
    // goes in as no value instead of an empty string.
    changes.customHeader = header.isEmpty() ? std::optional<QString>() : std::optional<QString>(header);
    changes.fontSize = self->m_fontSize;
    // A local copy, so it stays valid during the wait whatever happens to the dialog. m_printer
    // itself is not changed, and a failed save can be repeated from the same starting point.
    const PrinterConfig changed = self->m_printer.copyWith(changes);
    const Result<void> stored = co_await self->m_printers.savePrinter(changed);
    // The dialog may have been destroyed during the wait; the QPointer is then null and no member
    // may be touched.
    if (!self)
        co_return;
    if (!stored) {
        // The dialog stays open with what was entered.
        qCWarning(lcQiv) << "printer configuration not stored:" << stored.errorMessage();
        co_return;
    }
    Q_EMIT self->saved(changed.name);
    // The user may have closed the dialog during the wait while the object still exists. The save
    // has been announced by then, but a dialog already rejected must not be accepted as well.
    if (self->isVisible())
        self->accept();
}

// Asks in a second dialog and starts the removal only on its accepted signal; "Batal" rejects and
// leaves the printer alone.
void PrinterConfigDialog::askRemove()
{
    auto *confirm = new QDialog(this);
    confirm->setObjectName(QStringLiteral("deleteConfirm"));
    // Each request creates a new confirmation, so it has to delete itself once answered or they
    // would pile up under this dialog.
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(confirm);
    auto *question = new QLabel(QStringLiteral("Hapus printer ") + m_printer.name + QLatin1Char('?'), confirm);
    question->setObjectName(QStringLiteral("deleteQuestion"));
    column->addWidget(question);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *no = new QPushButton(QStringLiteral("Batal"), confirm);
    no->setObjectName(QStringLiteral("deleteNo"));
    QivTheme::setRole(no, QivTheme::Role::TextButton);
    connect(no, &QPushButton::clicked, confirm, &QDialog::reject);
    actions->addWidget(no);
    auto *yes = new QPushButton(QStringLiteral("Hapus"), confirm);
    yes->setObjectName(QStringLiteral("deleteYes"));
    yes->setStyleSheet(QivTheme::css("QPushButton { color: @error; background: transparent; }"));
    connect(yes, &QPushButton::clicked, confirm, &QDialog::accept);
    actions->addWidget(yes);
    column->addLayout(actions);
    connect(confirm, &QDialog::accepted, this, [this] { remove(); });
    // open() returns at once and blocks only the parent window, so the answer arrives through the
    // connection above and not as a return value.
    confirm->open();
}

QCoro::Task<void> PrinterConfigDialog::remove()
{
    return runRemove(this);
}

// Follows the same pattern as runSave(): check the pointer, wait for the manager, check again,
// then report and close.
QCoro::Task<void> PrinterConfigDialog::runRemove(QPointer<PrinterConfigDialog> self)
{
    if (!self)
        co_return;
    const Result<void> removed = co_await self->m_printers.deletePrinter(self->m_printer.id);
    if (!self)
        co_return;
    // On failure the dialog stays open and no signal is sent, so listeners do not drop a printer
    // that is still stored.
    if (!removed) {
        qCWarning(lcQiv) << "printer not removed:" << removed.errorMessage();
        co_return;
    }
    Q_EMIT self->removed();
    if (self->isVisible())
        self->accept();
}
