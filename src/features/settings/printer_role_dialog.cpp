#include "features/settings/printer_role_dialog.h"

#include "features/settings/printer_role_look.h"
#include "ui/widgets/qiv_theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrinterRoleDialog::PrinterRoleDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterRoleDialog"));
    setWindowTitle(QStringLiteral("Pilih Role Printer"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Pilih Role Printer"), this);
    title->setStyleSheet(QivTheme::titleStyle(18));
    column->addWidget(title);

    auto *group = new QButtonGroup(this);
    const QList<PrinterRoleLook> roles = PrinterRoleLook::offered();
    for (const PrinterRoleLook &role : roles) {
        auto *tile = new QPushButton(this);
        tile->setObjectName(QStringLiteral("role_") + role.key);
        tile->setCheckable(true);
        tile->setIcon(PrintingIcons::icon(role.icon, QivTheme::primary(), 24));
        tile->setIconSize(QSize(24, 24));
        tile->setText(role.label + QLatin1Char('\n') + role.description);
        tile->setStyleSheet(
            QivTheme::css("QPushButton { text-align: left; padding: 10px; border: 1px solid @border;"
                          " border-radius: 8px; background: @surface; }"
                          " QPushButton:checked { border: 2px solid @primary; background: @primaryTint; }"));
        group->addButton(tile);
        connect(tile, &QPushButton::clicked, this, [this, key = role.key] {
            m_role = key;
            m_next->setEnabled(true);
        });
        column->addWidget(tile);
    }

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setStyleSheet(QivTheme::textButtonStyle());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_next = new QPushButton(QStringLiteral("Lanjut"), this);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setEnabled(false);
    connect(m_next, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(m_next);
    column->addLayout(actions);
}
