#include "features/settings/connection_type_dialog.h"

#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConnectionTypeDialog::ConnectionTypeDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectionTypeDialog"));
    setWindowTitle(QStringLiteral("Tipe Koneksi"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Tipe Koneksi"), this);
    title->setStyleSheet(QivTheme::titleStyle(18));
    column->addWidget(title);
    column->addWidget(buildConnectionOption(QStringLiteral("lanOption"), PrintingIcons::Shape::Wifi,
        QStringLiteral("LAN / WiFi"), QStringLiteral("Sambungkan via IP Address"), QivTheme::teal(), Choice::lan));
    column->addWidget(
        buildConnectionOption(QStringLiteral("usbOption"), PrintingIcons::Shape::Usb, QStringLiteral("USB"),
            QStringLiteral("Printer USB yang terinstall di Windows"), QivTheme::primary(), Choice::usb));
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setStyleSheet(QivTheme::textButtonStyle());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    column->addLayout(actions);
}

QWidget *ConnectionTypeDialog::buildConnectionOption(const QString &name, PrintingIcons::Shape icon,
    const QString &title, const QString &subtitle, const QColor &accent, Choice choice)
{
    auto *tile = new QPushButton(this);
    tile->setObjectName(name);
    tile->setIcon(PrintingIcons::icon(icon, accent, 28));
    tile->setIconSize(QSize(28, 28));
    tile->setText(title + QLatin1Char('\n') + subtitle);
    tile->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { text-align: left; padding: 12px; border: 1px solid "
                                                     "%1; border-radius: 10px; background: @surface; }")
                                          .arg(QivTheme::hex(accent))));
    connect(tile, &QPushButton::clicked, this, [this, choice] {
        m_choice = choice;
        accept();
    });
    return tile;
}
