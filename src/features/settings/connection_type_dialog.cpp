/*
 * Shows a modal card with two tiles, one for a network printer and one for USB, and remembers
 * which was pressed. A click stores the choice and then accepts the dialog, so a handler of the
 * accepted signal can read it through choice().
 */
#include "features/settings/connection_type_dialog.h"

#include "features/settings/printer_dialog_frame.h"
#include "features/settings/usb_pairing_dialog.h"
#include "ui/widgets/dialog_card.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConnectionTypeDialog::ConnectionTypeDialog(QWidget *parent) : QivModalBarrier(parent)
{
    setObjectName(QStringLiteral("ConnectionTypeDialog"));
    const DialogCard card = DialogCard::make(QStringLiteral("connectionTypeCard"), 16, 16);
    QVBoxLayout *column = card.column;
    PrinterDialogFrame::addTitle(column, this, QStringLiteral("Tipe Koneksi"));
    column->addWidget(buildConnectionOption(QStringLiteral("lanOption"), PrintingIcons::Shape::Wifi,
        QStringLiteral("LAN / WiFi"), QStringLiteral("Sambungkan via IP Address"), QivTheme::teal(), Choice::lan));
    column->addWidget(buildConnectionOption(QStringLiteral("usbOption"), PrintingIcons::Shape::Usb,
        QStringLiteral("USB"), UsbPairingDialog::spoolerLine(), QivTheme::primary(), Choice::usb));
    PrinterDialogFrame::addActions(column, this);
    setMaxCardWidth(PrinterDialogFrame::kCardWidth);
    setCard(card.frame);
}

// Both tiles are built here and differ in name, icon, texts, accent colour and the choice they
// store.
QWidget *ConnectionTypeDialog::buildConnectionOption(const QString &name, PrintingIcons::Shape icon,
    const QString &title, const QString &subtitle, const QColor &accent, Choice choice)
{
    auto *tile = new QPushButton(this);
    tile->setObjectName(name);
    tile->setIcon(PrintingIcons::icon(icon, accent, 28));
    tile->setIconSize(QSize(28, 28));
    // The button carries both texts in one string, split by a line break: "LAN / WiFi" above
    // "Sambungkan via IP Address".
    tile->setText(LiteralText::forButton(title + QLatin1Char('\n') + subtitle));
    // The accent goes into %1 first; css then receives the finished string and resolves the @
    // names.
    tile->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton { text-align: left; color: @textOnSurface; font-size: 11pt; font-weight: 500; padding: 12px;"
        " border: 1px solid "
        "%1; border-radius: @radiusButton; background: @surface; }")
                                          .arg(QivTheme::hex(accent))));
    connect(tile, &QPushButton::clicked, this, [this, choice] {
        // Set before accept(), because accept() emits the signal whose handlers read the choice.
        m_choice = choice;
        accept();
    });
    return tile;
}
