/*
 * Lets the user pick one printer role from a column of tiles. A click on a tile stores its key and
 * enables "Lanjut", which accepts the dialog; the caller then reads the key through chosenRole().
 */
#include "features/settings/printer_role_dialog.h"

#include "features/settings/printer_dialog_frame.h"
#include "features/settings/printer_role_look.h"
#include "ui/widgets/dialog_card.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrinterRoleDialog::PrinterRoleDialog(QWidget *parent) : QivModalBarrier(parent)
{
    setObjectName(QStringLiteral("PrinterRoleDialog"));
    const DialogCard card = DialogCard::make(QStringLiteral("printerRoleCard"), 16, 16);
    QVBoxLayout *column = card.column;
    PrinterDialogFrame::addTitle(column, this, QStringLiteral("Pilih Role Printer"));

    // A button group is exclusive by default, so the checkable tiles behave like radio buttons and
    // picking one releases the other.
    auto *group = new QButtonGroup(this);
    const QList<PrinterRoleLook> roles = PrinterRoleLook::offered();
    for (const PrinterRoleLook &role : roles) {
        auto *tile = new QPushButton(this);
        tile->setObjectName(QStringLiteral("role_") + role.key);
        tile->setCheckable(true);
        tile->setIcon(PrintingIcons::icon(role.icon, QivTheme::primary(), 24));
        tile->setIconSize(QSize(24, 24));
        // A lone "&" would be taken for a shortcut mark and vanish.
        tile->setText(LiteralText::forButton(role.label + QLatin1Char('\n') + role.description));
        QivTheme::setRole(tile, QivTheme::Role::Option);
        group->addButton(tile);
        // The key is copied because the list of roles ends with the constructor. m_next is created
        // only after this loop, but the handler reads it when a tile is clicked, by which time it
        // is set.
        connect(tile, &QPushButton::clicked, this, [this, key = role.key] {
            m_role = key;
            m_next->setEnabled(true);
        });
        column->addWidget(tile);
    }

    m_next = new QPushButton(QStringLiteral("Lanjut"), this);
    m_next->setObjectName(QStringLiteral("nextButton"));
    // Stays disabled until a tile is picked, so accepting through this button means a role was
    // chosen.
    m_next->setEnabled(false);
    connect(m_next, &QPushButton::clicked, this, &QDialog::accept);
    PrinterDialogFrame::addActions(column, this, { m_next });
    setMaxCardWidth(PrinterDialogFrame::kCardWidth);
    setCard(card.frame);
}
