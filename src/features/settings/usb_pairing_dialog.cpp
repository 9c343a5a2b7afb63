/*
 * Lists the spooler's printers as buttons and, on a tap, stores the chosen one and then tries to
 * connect it. Each tile leads through choose() to the static coroutine runChoose, which works on a
 * QPointer because the dialog can be closed and deleted during either wait. m_saving lets one tap
 * through at a time, and m_saveError shows a failed store while the dialog stays open for another
 * try.
 */
#include "features/settings/usb_pairing_dialog.h"

#include "features/settings/printer_dialog_frame.h"
#include "features/settings/printing_icons.h"
#include "printing/multi_printer_manager.h"
#include "services/settings/printer_setup.h"
#include "ui/widgets/dialog_card.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UsbPairingDialog::UsbPairingDialog(
    const QString &role, const QStringList &names, PrintingSettingsCollaborators with, QWidget *parent)
    : QivModalBarrier(parent), m_role(role), m_with(std::move(with))
{
    setObjectName(QStringLiteral("UsbPairingDialog"));
    const DialogCard card = DialogCard::make(QStringLiteral("usbPairingCard"), 16, 16);
    QVBoxLayout *column = card.column;
    PrinterDialogFrame::addTitle(column, this, QStringLiteral("Pilih Printer USB"),
        PrinterDialogFrame::TitleIcon { PrintingIcons::Shape::Usb, QivTheme::primary() });

    // With no names the loop below adds no tiles, so these two labels are the only content above
    // the buttons. The wording is fixed at compile time for Windows or CUPS.
    if (names.isEmpty()) {
#ifdef Q_OS_WIN
        auto *none = new QLabel(QStringLiteral("Tidak ada printer terdeteksi di Windows."), this);
#else
        auto *none = new QLabel(QStringLiteral("Tidak ada antrian cetak CUPS di komputer ini."), this);
#endif
        none->setObjectName(QStringLiteral("usbEmpty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
#ifdef Q_OS_WIN
        auto *hint = new QLabel(QStringLiteral("Pastikan printer sudah terinstall drivernya lewat \"Devices and "
                                               "Printers\"."),
            this);
#else
        auto *hint = new QLabel(
            QStringLiteral("Tambahkan printernya dulu sebagai antrian cetak di pengaturan printer sistem (CUPS)."),
            this);
#endif
        hint->setObjectName(QStringLiteral("usbHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        QivTheme::setRole(hint, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        column->addWidget(hint);
    }
    for (int i = 0; i < names.size(); ++i) {
        // The button shows the name as LiteralText::forButton returns it, while the click handler
        // captures the unchanged names[i], so choose() receives the spooler's own spelling.
        auto *tile = new QPushButton(PrintingIcons::icon(PrintingIcons::Shape::Printer, QivTheme::primary()),
            LiteralText::forButton(names[i]), this);
        // Numbered by position in the list: two printers give usbPrinter_0 and usbPrinter_1.
        tile->setObjectName(QStringLiteral("usbPrinter_%1").arg(i));
        QivTheme::setRole(tile, QivTheme::Role::Option);
        connect(tile, &QPushButton::clicked, this, [this, name = names[i]] { choose(name); });
        column->addWidget(tile);
    }
    m_saveError = new QLabel(this);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setWordWrap(true);
    QivTheme::setRole(m_saveError, QivTheme::Role::Error);
    // Takes no room in the column until runChoose shows it after a failed store.
    m_saveError->hide();
    column->addWidget(m_saveError);

    PrinterDialogFrame::addActions(column, this);
    setMaxCardWidth(PrinterDialogFrame::kCardWidth);
    setCard(card.frame);
}

QString UsbPairingDialog::spoolerLine()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Printer USB yang terinstall di Windows");
#else
    return QStringLiteral("Antrian cetak CUPS di komputer ini");
#endif
}

QCoro::Task<void> UsbPairingDialog::choose(QString spoolerName)
{
    // Passes the name by value, so the coroutine owns it after the button and its handler are
    // gone.
    return runChoose(this, std::move(spoolerName));
}

QCoro::Task<void> UsbPairingDialog::runChoose(QPointer<UsbPairingDialog> self, QString spoolerName)
{
    if (!self || self->m_saving)
        co_return;
    // Built before the first wait and kept in the coroutine, so saving and connecting use the same
    // id even if the dialog is deleted in between.
    const PrinterConfig printer = PrinterSetup::newUsbPrinter(self->m_with.newPrinterId(), self->m_role, spoolerName);
    // Copied out of the dialog because the connection below must not go through self, which may be
    // null by then.
    MultiPrinterManager *printers = self->m_with.printers;
    // Set before the first wait; the tiles stay enabled, and a second tap meanwhile ends at the
    // check above.
    self->m_saving = true;
    const Result<void> stored = co_await printers->savePrinter(printer);
    if (!stored) {
        if (!self)
            co_return;
        // Cleared so that the operator can tap a tile again.
        self->m_saving = false;
        self->m_saveError->setText(QStringLiteral("Gagal menyimpan printer: ") + stored.errorMessage());
        self->m_saveError->show();
        co_return;
    }
    // Tried even when the dialog has gone, since the printer is already stored. A failed
    // connection does not undo the store; it only reaches saved() as false.
    const bool connected = co_await printers->connectPrinter(printer.id);
    if (!self)
        co_return;
    self->m_saving = false;
    Q_EMIT self->saved(printer.name, connected);
    if (self->isVisible())
        self->accept();
}
