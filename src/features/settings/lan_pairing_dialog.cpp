/*
 * Shows a dialog that adds a network printer by address and port, with a scan and a connection
 * test to help fill it in. Scan, test and save are coroutines with one pattern: set a busy flag,
 * redraw, wait, check that the dialog still exists, then clear the flag. redraw() turns the flags
 * and results into button states, host tiles and the test message, so code that changes them has
 * to call it afterwards. A tapped host goes into the address field, which test and save read. Save
 * stores the printer, connects it, then emits saved and closes the dialog.
 */
#include "features/settings/lan_pairing_dialog.h"

#include "features/settings/printer_dialog_frame.h"
#include "features/settings/printing_icons.h"
#include "printing/lan_printer_scan.h"
#include "printing/multi_printer_manager.h"
#include "printing/printer_port.h"
#include "services/settings/printer_setup.h"
#include "ui/widgets/dialog_card.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

// Padding and border of a field in the application's look, with room to spare.
constexpr int kPortFieldChrome = 40;

} // namespace

LanPairingDialog::LanPairingDialog(const QString &role, PrintingSettingsCollaborators with, QWidget *parent)
    : QivModalBarrier(parent), m_role(role), m_with(std::move(with))
{
    setObjectName(QStringLiteral("LanPairingDialog"));
    const DialogCard card = DialogCard::make(QStringLiteral("lanPairingCard"), 16, 16);
    QVBoxLayout *outer = card.column;
    PrinterDialogFrame::addTitle(outer, this, QStringLiteral("Printer LAN / WiFi"),
        PrinterDialogFrame::TitleIcon { PrintingIcons::Shape::Wifi, QivTheme::teal() });

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    // Created without a parent; scroll takes ownership in setWidget() further down.
    auto *content = new QWidget;
    // The horizontal scroll bar is off, so content wider than the viewport could not be reached by
    // a scroll bar; the form is held to one width.
    content->setFixedWidth(340);
    auto *column = new QVBoxLayout(content);

    column->addWidget(new QLabel(QStringLiteral("Nama Printer"), content));
    m_name = new QLineEdit(PrinterSetup::suggestedLanName(role), content);
    m_name->setObjectName(QStringLiteral("nameField"));
    column->addWidget(m_name);

    auto *addressRow = new QHBoxLayout;
    auto *ipColumn = new QVBoxLayout;
    ipColumn->addWidget(new QLabel(QStringLiteral("IP Address"), content));
    m_ip = new QLineEdit(content);
    m_ip->setObjectName(QStringLiteral("ipField"));
    m_ip->setPlaceholderText(QStringLiteral("192.168.1.100"));
    m_ip->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    ipColumn->addWidget(m_ip);
    addressRow->addLayout(ipColumn, 3);
    auto *portColumn = new QVBoxLayout;
    portColumn->addWidget(new QLabel(QStringLiteral("Port"), content));
    // Scan, test and save each read this field when they start, so an edit counts from the next
    // action on.
    m_port = new QLineEdit(QStringLiteral("9100"), content);
    m_port->setObjectName(QStringLiteral("portField"));
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    // The largest port with the field's padding, so a five-digit port shows whole.
    m_port->ensurePolished();
    // ensurePolished() has applied the style by now; measured earlier, the text width could come
    // from another font. If "65535" measures 35 pixels, the minimum becomes 35 + 40 = 75.
    m_port->setMinimumWidth(m_port->fontMetrics().horizontalAdvance(QStringLiteral("65535")) + kPortFieldChrome);
    portColumn->addWidget(m_port);
    addressRow->addLayout(portColumn, 1);
    column->addLayout(addressRow);
    // redraw() uses widgets that are created further down, so the address text must not change
    // before the constructor has made them.
    connect(m_ip, &QLineEdit::textChanged, this, &LanPairingDialog::redraw);

    m_scanButton = new QPushButton(content);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    m_scanButton->setProperty("qivRole", QStringLiteral("outlined"));
    // The returned task is dropped here. A QCoro task starts at once and runs on without its task
    // object, so the scan still finishes.
    connect(m_scanButton, &QPushButton::clicked, this, [this] { scan(); });
    column->addWidget(m_scanButton);

    // A container of its own lets redraw() empty the scan results without touching the rest of the
    // form.
    m_found = new QWidget(content);
    m_foundColumn = new QVBoxLayout(m_found);
    m_foundColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_found);

    auto *cutterRow = new QHBoxLayout;
    auto *cutterTexts = new QVBoxLayout;
    cutterTexts->addWidget(new QLabel(QStringLiteral("Auto Cutter"), content));
    auto *cutterLine = new QLabel(QStringLiteral("Potong kertas otomatis setelah cetak"), content);
    QivTheme::setRole(cutterLine, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    cutterTexts->addWidget(cutterLine);
    cutterRow->addLayout(cutterTexts, 1);
    m_cutter = new QivSwitch(content);
    m_cutter->setObjectName(QStringLiteral("cutterSwitch"));
    cutterRow->addWidget(m_cutter);
    column->addLayout(cutterRow);

    m_testResult = new QLabel(content);
    m_testResult->setObjectName(QStringLiteral("testResult"));
    m_testResult->setWordWrap(true);
    column->addWidget(m_testResult);
    m_saveError = new QLabel(content);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setWordWrap(true);
    QivTheme::setRole(m_saveError, QivTheme::Role::Error);
    // redraw() only leaves this label as it is: runSave() hides it when an attempt starts and
    // shows it when storing fails.
    m_saveError->hide();
    column->addWidget(m_saveError);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The two action buttons go below the scroll area, not into it, so they stay in view while the
    // form scrolls.
    m_testButton = new QPushButton(this);
    m_testButton->setObjectName(QStringLiteral("testButton"));
    m_testButton->setProperty("qivRole", QStringLiteral("outlined"));
    connect(m_testButton, &QPushButton::clicked, this, [this] { test(); });
    m_saveButton = new QPushButton(QStringLiteral("Simpan"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    PrinterDialogFrame::addActions(outer, this, { m_testButton, m_saveButton });
    scroll->setMinimumHeight(360);
    setMaxCardWidth(PrinterDialogFrame::kCardWidth);
    setCard(card.frame);
    // Gives the scan and test buttons their first text and hides the empty test result, so it has
    // to follow the creation of all these widgets.
    redraw();
}

// Also runs on each change of the address, which is how the chosen mark moves between the host
// tiles.
void LanPairingDialog::redraw()
{
    m_scanButton->setEnabled(!m_scanning);
    m_scanButton->setText(m_scanning ? QStringLiteral("Mencari printer...") : QStringLiteral("Scan Otomatis"));
    QivSpinner::setBusy(m_scanButton, m_scanSpin, m_scanning, QivTheme::textFaint(),
        PrintingIcons::icon(PrintingIcons::Shape::Radar, QivTheme::primary(), 18));
    m_testButton->setEnabled(!m_testing);
    m_testButton->setText(QStringLiteral("Test"));
    QivSpinner::setBusy(m_testButton, m_testSpin, m_testing, QivTheme::textFaint(), QIcon());
    // Each flag disables only its own button, so a test or a save can run while a scan is still
    // going.
    m_saveButton->setEnabled(!m_saving);

    while (QLayoutItem *item = m_foundColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A tile's click sets the address, which calls redraw() while that tile is still
            // emitting, so it must not be deleted on the spot. Unparenting it at once also means a
            // lookup by name under m_found meets only the new tiles.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // m_scanDone tells "nothing found" from "not scanned yet"; both have an empty host list.
    if (m_scanDone && !m_scanning && m_foundHosts.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Tidak ada printer ditemukan di jaringan ini"), m_found);
        none->setObjectName(QStringLiteral("scanEmpty"));
        QivTheme::setRole(none, QivTheme::Role::Caption);
        m_foundColumn->addWidget(none);
        none->show();
    }
    if (!m_foundHosts.isEmpty()) {
        auto *hint = new QLabel(QStringLiteral("Ketuk IP untuk memilih:"), m_found);
        QivTheme::setRole(hint, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        m_foundColumn->addWidget(hint);
        hint->show();
        const QString current = m_ip->text();
        for (const QString &host : std::as_const(m_foundHosts)) {
            const bool chosen = host == current;
            auto *tile = new QPushButton(host, m_found);
            tile->setObjectName(QStringLiteral("foundHost_") + host);
            tile->setProperty("chosen", chosen);
            tile->setIcon(PrintingIcons::icon(chosen ? PrintingIcons::Shape::Check : PrintingIcons::Shape::Tap,
                chosen ? QivTheme::teal() : QivTheme::textFaint(), 18));
            tile->setStyleSheet(
                QivTheme::css(chosen ? "QPushButton { text-align: left; color: @textOnSurface; "
                                       "font-weight: 500; padding: 8px; border: 2px "
                                       "solid @teal; border-radius: @radiusChip; background: @tealTint; }"
                                     : "QPushButton { text-align: left; color: @textOnSurface; "
                                       "font-weight: 500; padding: 8px; border: 1px "
                                       "solid @border; border-radius: @radiusChip; background: @surface; }"));
            // The tile marks nothing itself; the changed text triggers redraw(), which does.
            // Tapping the host already in the field changes no text, so nothing is rebuilt.
            connect(tile, &QPushButton::clicked, this, [this, host] { m_ip->setText(host); });
            m_foundColumn->addWidget(tile);
            tile->show();
        }
    }

    m_testResult->setVisible(!m_testText.isEmpty());
    m_testResult->setText(m_testText);
    // The leading "OK" decides the colour, so the success text in runTest() has to keep that
    // prefix or it would appear as an error.
    m_testResult->setStyleSheet(
        m_testText.startsWith(QLatin1String("OK")) ? QivTheme::css("color: @emerald;") : QivTheme::errorTextStyle());
}

// The work sits in a static coroutine that takes a QPointer by value. A member coroutine would
// hold a bare this, which dangles if the dialog is destroyed during the wait; test() and save()
// are split the same way.
QCoro::Task<void> LanPairingDialog::scan()
{
    return runScan(this);
}

QCoro::Task<void> LanPairingDialog::runScan(QPointer<LanPairingDialog> self)
{
    // The disabled button stops a second click, but not a direct call to scan(), so the flag is
    // checked here too.
    if (!self || self->m_scanning)
        co_return;
    self->m_scanning = true;
    // Clearing the hosts and m_scanDone together removes the old tiles without showing the
    // "nothing found" line during the new scan.
    self->m_foundHosts.clear();
    self->m_scanDone = false;
    self->redraw();
    const LanPrinterScan scanner(self->m_with.scanAddresses);
    // The port is read before the wait, so editing it during the scan does not affect the result.
    // The scanner lives in the coroutine's frame and outlasts the wait even if the dialog does
    // not.
    const QStringList found = co_await scanner.scan(PrinterPort::parse(self->m_port->text()));
    if (!self)
        co_return;
    self->m_foundHosts = found;
    // Both flags must be set before redraw(), which shows the empty-result line only when the scan
    // is done and no longer running.
    self->m_scanning = false;
    self->m_scanDone = true;
    self->redraw();
}

QCoro::Task<void> LanPairingDialog::test()
{
    return runTest(this);
}

QCoro::Task<void> LanPairingDialog::runTest(QPointer<LanPairingDialog> self)
{
    if (!self || self->m_testing)
        co_return;
    self->m_testing = true;
    // Empty text hides the label, so the previous result is not shown while the new test runs.
    self->m_testText.clear();
    self->redraw();
    // Address and port are taken at the start; the result describes those values even if the
    // fields are edited meanwhile.
    const bool reached = co_await LanPrinterScan::reachable(
        self->m_ip->text().trimmed(), PrinterPort::parse(self->m_port->text()), 3s);
    if (!self)
        co_return;
    self->m_testing = false;
    self->m_testText
        = reached ? QStringLiteral("OK - Printer ditemukan!") : QStringLiteral("ERROR - Tidak dapat terhubung");
    self->redraw();
}

QCoro::Task<void> LanPairingDialog::save()
{
    return runSave(this);
}

QCoro::Task<void> LanPairingDialog::runSave(QPointer<LanPairingDialog> self)
{
    // A second press while the first save runs would store a second printer.
    if (!self || self->m_saving)
        co_return;
    // A blank address ends the attempt before an id is requested or the busy flag is set, so the
    // form stays usable.
    if (self->m_ip->text().trimmed().isEmpty())
        co_return;
    const PrinterConfig printer = PrinterSetup::newLanPrinter(self->m_with.newPrinterId(), self->m_role,
        self->m_name->text(), self->m_ip->text(), self->m_port->text(), self->m_cutter->isChecked());
    // Kept in a local because the dialog may be gone after the first wait, while the manager is
    // still needed to connect. The manager has to outlive this coroutine.
    MultiPrinterManager *printers = self->m_with.printers;
    self->m_saving = true;
    self->m_saveError->hide();
    self->redraw();
    const Result<void> stored = co_await printers->savePrinter(printer);
    // Only a storage failure keeps the dialog open for another try. After a success self is not
    // checked before connecting, so the printer is connected even if the dialog has closed and
    // been destroyed.
    if (!stored) {
        if (!self)
            co_return;
        self->m_saving = false;
        self->m_saveError->setText(QStringLiteral("Gagal menyimpan printer: ") + stored.errorMessage());
        self->m_saveError->show();
        self->redraw();
        co_return;
    }
    // A failed connection shows on the printer's card, not here.
    co_await printers->connectPrinter(printer.id);
    if (!self)
        co_return;
    self->m_saving = false;
    // The name comes from the stored configuration, not from the field, which may have been edited
    // since. Directly connected slots must leave the dialog alive, because it is used again right
    // after.
    Q_EMIT self->saved(printer.name);
    // A dialog hidden during the wait is not accepted a second time, though saved is still
    // emitted.
    if (self->isVisible())
        self->accept();
}
