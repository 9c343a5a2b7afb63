#include "features/settings/connection_type_dialog.h"

#include "features/settings/printer_dialog_frame.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConnectionTypeDialog::ConnectionTypeDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectionTypeDialog"));
    auto *column = new QVBoxLayout(this);
    PrinterDialogFrame::addTitle(column, this, QStringLiteral("Tipe Koneksi"));
    column->addWidget(buildConnectionOption(QStringLiteral("lanOption"), PrintingIcons::Shape::Wifi,
        QStringLiteral("LAN / WiFi"), QStringLiteral("Sambungkan via IP Address"), QivTheme::teal(), Choice::lan));
    column->addWidget(
        buildConnectionOption(QStringLiteral("usbOption"), PrintingIcons::Shape::Usb, QStringLiteral("USB"),
            QStringLiteral("Printer USB yang terinstall di Windows"), QivTheme::primary(), Choice::usb));
    PrinterDialogFrame::addActions(column, this);
}

QWidget *ConnectionTypeDialog::buildConnectionOption(const QString &name, PrintingIcons::Shape icon,
    const QString &title, const QString &subtitle, const QColor &accent, Choice choice)
{
    auto *tile = new QPushButton(this);
    tile->setObjectName(name);
    tile->setIcon(PrintingIcons::icon(icon, accent, 28));
    tile->setIconSize(QSize(28, 28));
    tile->setText(title + QLatin1Char('\n') + subtitle);
    tile->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton { text-align: left; color: @textOnSurface; font-weight: 500; padding: 12px; border: 1px solid "
        "%1; border-radius: 10px; background: @surface; }")
                                          .arg(QivTheme::hex(accent))));
    connect(tile, &QPushButton::clicked, this, [this, choice] {
        m_choice = choice;
        accept();
    });
    return tile;
}
