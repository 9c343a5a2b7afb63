/*
 * Lists the configured printers with their live status, offers actions on each, and lets the user
 * set a print delay per printer. The page keeps no widgets up to date one by one: redraw() throws
 * the content away and builds it again from the manager's printer list, the cached m_statuses and
 * the delays in m_state. Status and delay signals lead there, and so do finished actions and saved
 * dialogs. Connecting, disconnecting and test printing are coroutines that hold the page through a
 * QPointer, since it may be destroyed while they wait.
 */
#include "features/settings/devices_page.h"

#include "features/settings/connection_type_dialog.h"
#include "features/settings/lan_pairing_dialog.h"
#include "features/settings/printer_config_dialog.h"
#include "features/settings/printer_role_dialog.h"
#include "features/settings/printer_role_look.h"
#include "features/settings/settings_card.h"
#include "features/settings/usb_pairing_dialog.h"
#include "printing/multi_printer_manager.h"
#include "services/settings/printer_setup.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// In milliseconds, so the reconnect notice is given two seconds.
constexpr int kReconnectNoticeMs = 2000;

// Makes an icon button without a click handler; each caller connects its own. The names passed in
// end with the printer id, which keeps the buttons of different cards apart.
QToolButton *cardButton(
    const QString &name, PrintingIcons::Shape icon, const QColor &colour, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(PrintingIcons::icon(icon, colour, 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The printers pointer must be set, as it is used here and throughout the page without a test.
DevicesPage::DevicesPage(PrintingSettingsState &state, Collaborators with, QWidget *parent)
    : QWidget(parent), m_state(state), m_with(std::move(with))
{
    setObjectName(QStringLiteral("DevicesPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The signal reports later changes, so the present state is fetched once for the first redraw.
    m_statuses = m_with.printers->currentStatuses();
    connect(m_with.printers, &MultiPrinterManager::statusesChanged, this, [this](const PrinterStatusMap &statuses) {
        // Each signal carries a whole map that replaces the cached one, so a printer absent from
        // it loses its old status.
        m_statuses = statuses;
        redraw();
    });
    // The plus and minus buttons rely on this connection: they change the delay in m_state, and
    // the new number appears through this redraw.
    connect(&m_state, &PrintingSettingsState::printDelaysChanged, this, &DevicesPage::redraw);
    redraw();
}

// Searches the current list on every call. An id that is not found, for instance because the
// printer was removed during a wait, is returned as it is, so a message still has something to
// show.
QString DevicesPage::printerName(const QString &printerId) const
{
    const QList<PrinterConfig> printers = m_with.printers->allPrinters();
    for (const PrinterConfig &printer : printers) {
        if (printer.id == printerId)
            return printer.name;
    }
    return printerId;
}

// Rebuilds everything the page shows. Widget pointers taken from the old content must not be kept
// across a call, since that content is about to be deleted.
void DevicesPage::redraw()
{
    // The old content may hold the button whose signal got us here.
    if (m_content) {
        // Hiding and detaching take effect at once and free the place in the layout, while
        // deleteLater() postpones the destruction until the running click handler has returned.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // Read afresh on every redraw, which is how an added, renamed or removed printer reaches the
    // page.
    const QList<PrinterConfig> printers = m_with.printers->allPrinters();
    int connected = 0;
    // Counts entries of the status map: statuses connected, connecting and connected give 2.
    // std::as_const keeps the loop from detaching the shared Qt container.
    for (const PrinterStatusInfo &info : std::as_const(m_statuses))
        connected += info.status == PrinterStatus::connected ? 1 : 0;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *bar = new QFrame(body);
    bar->setStyleSheet(QivTheme::css("QFrame { background: @primaryTint; border-radius: @radiusChip; }"));
    auto *barRow = new QHBoxLayout(bar);
    auto *barIcon = new QLabel(bar);
    barIcon->setPixmap(PrintingIcons::pixmap(PrintingIcons::Shape::Info, QivTheme::primary(), 18));
    barRow->addWidget(barIcon);
    auto *summary = new QLabel(PrinterSetup::printerSummary(int(printers.size()), connected), bar);
    summary->setObjectName(QStringLiteral("devicesSummary"));
    summary->setStyleSheet(QivTheme::css("color: @primaryDeep; background: transparent;"));
    barRow->addWidget(summary, 1);
    column->addWidget(bar);

    // The empty state stands in for the cards alone; the buttons below are still added, so the
    // first printer can be created from here.
    if (printers.isEmpty()) {
        auto *icon = new QLabel(body);
        icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::PrinterOff, QivTheme::textFaint(), 56));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *none = new QLabel(QStringLiteral("Belum ada printer dikonfigurasi"), body);
        none->setObjectName(QStringLiteral("devicesEmpty"));
        none->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(none, QivTheme::Role::Title, QivTheme::FontSize::Base);
        column->addWidget(none);
        auto *hint = new QLabel(QStringLiteral("Tekan Tambah Printer untuk menambahkan"), body);
        hint->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(hint, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        column->addWidget(hint);
    }
    for (const PrinterConfig &printer : printers) {
        // Left empty for a printer with no entry in the map. A plain value() would return a
        // default-built status that could not be told from a reported one.
        std::optional<PrinterStatusInfo> status;
        if (m_statuses.contains(printer.id))
            status = m_statuses.value(printer.id);
        column->addWidget(buildPrinterCard(printer, status));
    }

    auto *buttons = new QHBoxLayout;
    auto *refresh = new QPushButton(
        PrintingIcons::icon(PrintingIcons::Shape::Refresh, QivTheme::primary(), 18), QStringLiteral("Refresh"), body);
    refresh->setObjectName(QStringLiteral("refreshPrinters"));
    refresh->setProperty("qivRole", QStringLiteral("outlined"));
    // The returned task is dropped; the coroutine goes on without it.
    connect(refresh, &QPushButton::clicked, this, [this] { reconnectAll(); });
    buttons->addWidget(refresh, 1);
    auto *add = new QPushButton(PrintingIcons::icon(PrintingIcons::Shape::Plus, QivTheme::onPrimary(), 18),
        QStringLiteral("Tambah Printer"), body);
    add->setObjectName(QStringLiteral("addPrinter"));
    connect(add, &QPushButton::clicked, this, &DevicesPage::showAddPrinterDialog);
    buttons->addWidget(add, 1);
    column->addLayout(buttons);

    auto *divider = new QFrame(body);
    divider->setFixedHeight(1);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    column->addWidget(divider);
    auto *delayHeading = new QHBoxLayout;
    auto *timer = new QLabel(body);
    timer->setPixmap(PrintingIcons::pixmap(PrintingIcons::Shape::Timer, QivTheme::primary(), 18));
    delayHeading->addWidget(timer);
    auto *delayTitle = new QLabel(QStringLiteral("Jeda Cetak per Printer"), body);
    QivTheme::setRole(delayTitle, QivTheme::Role::Title, QivTheme::FontSize::Base);
    delayHeading->addWidget(delayTitle, 1);
    column->addLayout(delayHeading);
    auto *explain = new QLabel(QStringLiteral("Jeda waktu (detik) antar job cetak untuk tiap printer. Set ke 0 jika "
                                              "tidak diperlukan. Pengaturan ini tersimpan di perangkat ini saja."),
        body);
    explain->setWordWrap(true);
    QivTheme::setRole(explain, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    column->addWidget(explain);
    // The delay section has its own empty line, separate from the one in the printer list above.
    if (printers.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada printer dikonfigurasi."), body);
        none->setObjectName(QStringLiteral("delaysEmpty"));
        QivTheme::setRole(none, QivTheme::Role::Caption);
        column->addWidget(none);
    }
    for (const PrinterConfig &printer : printers)
        column->addWidget(buildDelayRow(printer));

    // m_content now points at the new card, which the next redraw will retire in turn.
    m_content = SettingsCard::make(PrintingIcons::Shape::Printer, QStringLiteral("Perangkat Printer"), body);
    m_content->setParent(this);
    layout()->addWidget(m_content);
    // Added to a shown page, a widget would otherwise wait for the event loop to appear.
    m_content->show();
}

// Builds one card from a snapshot of the printer and its status. The card does not update itself;
// a change of status produces a new card through redraw().
QWidget *DevicesPage::buildPrinterCard(const PrinterConfig &printer, const std::optional<PrinterStatusInfo> &status)
{
    // Both flags read the same field, so at most one is true. An absent status leaves both false,
    // and the card is drawn as not connected.
    const bool connected = status && status->status == PrinterStatus::connected;
    const bool connecting = status && status->status == PrinterStatus::connecting;
    const PrinterRoleLook role = PrinterRoleLook::of(printer.role);

    auto *card = new QFrame;
    // Also used in the style selector below. QLabel derives from QFrame, so a selector without
    // this name would put the border around every label in the card.
    const QString cardName = QStringLiteral("printerCard_") + printer.id;
    card->setObjectName(cardName);
    // A green tint while connected; a style sheet takes a tint only in the rgba form.
    const QColor green = QivTheme::emerald();
    // The alpha runs to 255, so 110 gives a border of about 43 percent opacity.
    const QString border = connected
        ? QStringLiteral("rgba(%1, %2, %3, 110)").arg(green.red()).arg(green.green()).arg(green.blue())
        : QivTheme::hex(QivTheme::border());
    // The three values go in through one arg() call, which replaces them in a single pass; a "%2"
    // inside a printer id is therefore not taken for a placeholder.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
                            .arg(cardName, border, QivTheme::hex(QivTheme::surface())));
    auto *outer = new QVBoxLayout(card);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(PrintingIcons::pixmap(role.icon, role.color, 24));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // An alpha of 30 out of 255 gives a tile of about 12 percent of the role colour behind the
    // icon.
    icon->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 30); border-radius: 8px;")
                            .arg(role.color.red())
                            .arg(role.color.green())
                            .arg(role.color.blue()));
    row->addWidget(icon);

    auto *middle = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    auto *name = new QLabel(printer.name, card);
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Base);
    nameRow->addWidget(name);
    auto *badge = new QLabel(role.label, card);
    badge->setObjectName(QStringLiteral("roleBadge_") + printer.id);
    badge->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 4px; padding: 0 4px; "
                                        "font-size: 10px;")
                             .arg(QivTheme::hex(role.color)));
    nameRow->addWidget(badge);
    nameRow->addStretch();
    middle->addLayout(nameRow);

    QString statusText;
    QColor statusColour;
    if (connected) {
        statusText = QStringLiteral("Terhubung");
        statusColour = QivTheme::emerald();
    } else if (connecting) {
        statusText = QStringLiteral("Menghubungkan...");
        statusColour = QivTheme::amber();
    } else {
        // The tests run from left to right, so the error is read only when a status and an error
        // exist. A non-empty error is shown in its own words; a missing status, a missing error
        // and an empty one all give "Tidak terhubung".
        statusText
            = status && status->error && !status->error->isEmpty() ? *status->error : QStringLiteral("Tidak terhubung");
        statusColour = QivTheme::error();
    }
    auto *statusRow = new QHBoxLayout;
    auto *statusLabel = new QLabel(QStringLiteral("● ") + statusText, card);
    statusLabel->setObjectName(QStringLiteral("printerStatus_") + printer.id);
    // Holds the text without the bullet that the label puts in front of it.
    statusLabel->setProperty("statusText", statusText);
    statusLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QivTheme::hex(statusColour)));
    statusRow->addWidget(statusLabel);
    // Types other than "bluetooth" and "usb" fall through to the Wi-Fi icon, an unknown type
    // included.
    const PrintingIcons::Shape linkIcon = printer.type == QLatin1String("bluetooth") ? PrintingIcons::Shape::Bluetooth
        : printer.type == QLatin1String("usb")                                       ? PrintingIcons::Shape::Usb
                                                                                     : PrintingIcons::Shape::Wifi;
    auto *linkLabel = new QLabel(card);
    linkLabel->setPixmap(PrintingIcons::pixmap(linkIcon, QivTheme::textSecondary(), 14));
    statusRow->addWidget(linkLabel);
    auto *address = new QLabel(card);
    address->setObjectName(QStringLiteral("printerAddress_") + printer.id);
    // The text is cut to 180 pixels with an ellipsis, so the tooltip carries the full address.
    address->setText(address->fontMetrics().elidedText(PrinterSetup::addressText(printer), Qt::ElideRight, 180));
    address->setToolTip(PrinterSetup::addressText(printer));
    QivTheme::setRole(address, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    // The address gives way first, so the status text stays whole.
    address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusRow->addWidget(address, 1);
    middle->addLayout(statusRow);
    row->addLayout(middle, 1);

    // The handlers run long after this call has returned, so they capture a copy of the id and not
    // the reference.
    const QString id = printer.id;
    // Test printing is offered while the printer is connected; in other states the button is not
    // created at all.
    if (connected) {
        QToolButton *test = cardButton(QStringLiteral("testPrint_") + id, PrintingIcons::Shape::Printer,
            QivTheme::emerald(), QStringLiteral("Test Print"), card);
        connect(test, &QToolButton::clicked, this, [this, id] { testPrint(id); });
        row->addWidget(test);
    }
    // One button serves both directions and keeps the name "connect_" plus the id in either state;
    // its icon, colour and tooltip follow the connection.
    QToolButton *link = connected ? cardButton(QStringLiteral("connect_") + id, PrintingIcons::Shape::LinkOff,
                            QivTheme::error(), QStringLiteral("Putuskan"), card)
                                  : cardButton(QStringLiteral("connect_") + id, PrintingIcons::Shape::Link,
                                      QivTheme::primary(), QStringLiteral("Hubungkan"), card);
    // Disabled while an attempt is running, so a second one cannot be started from this card.
    link->setEnabled(!connecting);
    if (connecting)
        QivSpinner::spinIcon(link, QivTheme::amber(), 18);
    // connected is captured as it was when the card was drawn, so a click does what the icon
    // shows. A status change brings a new button with the new value.
    connect(link, &QToolButton::clicked, this, [this, id, connected] {
        if (connected)
            disconnectPrinter(id);
        else
            connectPrinter(id);
    });
    row->addWidget(link);
    QToolButton *settings = cardButton(QStringLiteral("configure_") + id, PrintingIcons::Shape::Gear,
        QivTheme::textSecondary(), QStringLiteral("Pengaturan"), card);
    // Captures the whole configuration by value, so the dialog opens with the settings as they
    // were when this card was drawn.
    connect(settings, &QToolButton::clicked, this, [this, printer] { showPrinterConfigDialog(printer); });
    row->addWidget(settings);
    outer->addLayout(row);

    // Categories are left out for the "kasir" role even when some are stored, and no empty row is
    // added when there are none.
    if (!printer.kategoriProduk.isEmpty() && printer.role != QLatin1String("kasir")) {
        auto *chips = new QWidget(card);
        chips->setObjectName(QStringLiteral("printerCategories_") + id);
        auto *flow = new FlowLayout(chips, 4, 4);
        for (const QString &category : printer.kategoriProduk) {
            auto *chip = new QLabel(category, chips);
            chip->setStyleSheet(QivTheme::css("background: @subtleFill; color: @textMuted; border-radius: @radiusTag; "
                                              "padding: 1px 6px; font-size: @fontXxs;"));
            flow->addWidget(chip);
        }
        outer->addWidget(chips);
    }
    return card;
}

// Builds a row from the delay as it stands now. The row does not change its own label: a step goes
// to m_state, whose signal redraws the page.
QWidget *DevicesPage::buildDelayRow(const PrinterConfig &printer)
{
    const int value = m_state.printDelay(printer.id);
    const QString id = printer.id;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(printer.name, row));
    auto *role = new QLabel(printer.role, row);
    QivTheme::setRole(role, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    texts->addWidget(role);
    layout->addLayout(texts, 1);
    auto *minus = new QToolButton(row);
    minus->setObjectName(QStringLiteral("delayMinus_") + id);
    minus->setIcon(PrintingIcons::icon(PrintingIcons::Shape::Minus, QivTheme::primary(), 16));
    // The buttons stop at the ends of the range: at 0 minus is disabled, and at
    // kMaxPrintDelaySeconds plus is. In between, each click moves the delay by one second.
    minus->setEnabled(value > 0);
    connect(minus, &QToolButton::clicked, this, [this, id] { m_state.stepPrintDelay(id, -1); });
    layout->addWidget(minus);
    auto *box = new QLabel(QString::number(value) + QStringLiteral(" dtk"), row);
    box->setObjectName(QStringLiteral("delayValue_") + id);
    box->setFixedWidth(56);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QivTheme::css("border: 1px solid @border; border-radius: @radiusBadge; padding: 2px;"));
    layout->addWidget(box);
    auto *plus = new QToolButton(row);
    plus->setObjectName(QStringLiteral("delayPlus_") + id);
    plus->setIcon(PrintingIcons::icon(PrintingIcons::Shape::Plus, QivTheme::primary(), 16));
    plus->setEnabled(value < PrinterSetup::kMaxPrintDelaySeconds);
    connect(plus, &QToolButton::clicked, this, [this, id] { m_state.stepPrintDelay(id, 1); });
    layout->addWidget(plus);
    auto *caption = new QLabel(PrinterSetup::delayCaption(value), row);
    caption->setObjectName(QStringLiteral("delayCaption_") + id);
    caption->setFixedWidth(72);
    QivTheme::setRole(caption, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    layout->addWidget(caption);
    return row;
}

// Turns this into a QPointer for the coroutine, which then does not depend on the page staying
// alive.
QCoro::Task<void> DevicesPage::connectPrinter(QString printerId)
{
    return runConnect(this, std::move(printerId));
}

// The id is taken by value because a reference could dangle after the first wait; the copy lives
// in the coroutine's frame.
QCoro::Task<void> DevicesPage::runConnect(QPointer<DevicesPage> self, QString printerId)
{
    // self can be used without a test here, since a QCoro task runs straight from the call to its
    // first wait.
    MultiPrinterManager *printers = self->m_with.printers;
    const bool connected = co_await printers->connectPrinter(printerId);
    // The page may have been closed during the attempt; then there is nowhere to show a result,
    // and the members must not be touched.
    if (!self)
        co_return;
    // Looked up after the wait, so the message uses the name the printer has now.
    const QString name = self->printerName(printerId);
    if (connected)
        QivSnackBar::show(self, name + QStringLiteral(" terhubung!"), QivDialogType::success);
    else
        QivSnackBar::show(self, QStringLiteral("Gagal menghubungkan ") + name, QivDialogType::error);
    // Runs after success and failure alike. The card takes its state from m_statuses, which
    // statusesChanged fills, and not from the result above.
    self->redraw();
}

QCoro::Task<void> DevicesPage::disconnectPrinter(QString printerId)
{
    return runDisconnect(this, std::move(printerId));
}

QCoro::Task<void> DevicesPage::runDisconnect(QPointer<DevicesPage> self, QString printerId)
{
    // No message follows a disconnect; the redrawn card is the only feedback.
    co_await self->m_with.printers->disconnectPrinter(printerId);
    if (self)
        self->redraw();
}

QCoro::Task<void> DevicesPage::testPrint(QString printerId)
{
    return runTestPrint(this, std::move(printerId));
}

QCoro::Task<void> DevicesPage::runTestPrint(QPointer<DevicesPage> self, QString printerId)
{
    // The result is reported by message alone, without a redraw. The success text names the
    // printer, while the failure text is the same for each of them.
    const bool printed = co_await self->m_with.printers->testPrint(printerId);
    if (!self)
        co_return;
    if (printed)
        QivSnackBar::show(self,
            QStringLiteral("Test print ") + self->printerName(printerId) + QStringLiteral(" berhasil!"),
            QivDialogType::success);
    else
        QivSnackBar::show(self, QStringLiteral("Test print gagal."), QivDialogType::error);
}

QCoro::Task<void> DevicesPage::reconnectAll()
{
    return runReconnectAll(this);
}

QCoro::Task<void> DevicesPage::runReconnectAll(QPointer<DevicesPage> self)
{
    // Shown before the wait, so the user gets an answer to the click while the printers are still
    // being contacted.
    QivSnackBar::show(
        self, QStringLiteral("Menghubungkan ulang semua printer..."), QivDialogType::confirm, kReconnectNoticeMs);
    co_await self->m_with.printers->reconnectAll();
    if (self)
        self->redraw();
}

// First of three steps for adding a printer: the role, then the connection type, then the pairing
// dialog for that type. Each step opens from the accepted signal of the one before, so cancelling
// ends the chain with nothing saved by this page.
void DevicesPage::showAddPrinterDialog()
{
    auto *dialog = new PrinterRoleDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Reading from the dialog works here because WA_DeleteOnClose deletes it through the event
    // loop, after this handler has returned.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { showConnectionTypeDialog(dialog->chosenRole()); });
    dialog->open();
}

void DevicesPage::showConnectionTypeDialog(const QString &role)
{
    auto *dialog = new ConnectionTypeDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // role is captured by value: the reference belongs to the caller and is gone by the time the
    // user picks a type.
    connect(dialog, &QDialog::accepted, this, [this, dialog, role] {
        // With Choice::none neither branch runs and the chain ends.
        if (dialog->choice() == ConnectionTypeDialog::Choice::lan)
            showLanPairingDialog(role);
        else if (dialog->choice() == ConnectionTypeDialog::Choice::usb)
            showUsbPairingDialog(role);
    });
    dialog->open();
}

void DevicesPage::showLanPairingDialog(const QString &role)
{
    auto *dialog = new LanPairingDialog(role, m_state.collaborators(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &LanPairingDialog::saved, this, [this](const QString &name) {
        // Reads the printer list again, so the new printer has its card by the time the message
        // appears.
        redraw();
        QivSnackBar::show(this, name + QStringLiteral(" disimpan!"), QivDialogType::success);
    });
    dialog->open();
}

void DevicesPage::showUsbPairingDialog(const QString &role)
{
    // The spooler is asked once per opening, so the dialog works with the names known at this
    // moment.
    const QStringList names = m_state.collaborators().spoolerPrinterNames();
    auto *dialog = new UsbPairingDialog(role, names, m_state.collaborators(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &UsbPairingDialog::saved, this, [this](const QString &name, bool connected) {
        redraw();
        // The signal also arrives when the connection failed: the printer is saved in both cases,
        // and the flag selects the message.
        if (connected)
            QivSnackBar::show(this, name + QStringLiteral(" terhubung!"), QivDialogType::success);
        else
            QivSnackBar::show(this, name + QStringLiteral(" disimpan, gagal connect."), QivDialogType::error);
    });
    dialog->open();
}

void DevicesPage::showPrinterConfigDialog(const PrinterConfig &printer)
{
    // categoryNames is optional; without it the dialog opens with an empty category list.
    const QStringList categories = m_with.categoryNames ? m_with.categoryNames() : QStringList();
    auto *dialog = new PrinterConfigDialog(printer, categories, *m_with.printers, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &PrinterConfigDialog::saved, this, [this](const QString &name) {
        redraw();
        QivSnackBar::show(
            this, QStringLiteral("Konfigurasi ") + name + QStringLiteral(" disimpan"), QivDialogType::success);
    });
    // A removal shows no message; the card disappears because the redraw reads the list without
    // that printer.
    connect(dialog, &PrinterConfigDialog::removed, this, &DevicesPage::redraw);
    dialog->open();
}
