/*
 * Adapts the card that the base loading dialog has already built: its message is set in bold and a
 * detail line goes below it.
 */
#include "features/products/saving_dialog.h"

#include "ui/widgets/qiv_theme.h"

#include <QBoxLayout>
#include <QLabel>

SavingDialog::SavingDialog(QWidget *context) : QivLoadingDialog(context, QStringLiteral("Menyimpan..."))
{
    setObjectName(QStringLiteral("savingDialog"));
    if (auto *title = findChild<QLabel *>(QStringLiteral("messageLabel")))
        title->setFont(QivTheme::textFont(14, QFont::Bold));
    // Both changes look up parts of the base, and each is skipped when its part is not found.
    if (auto *column = qobject_cast<QBoxLayout *>(card() ? card()->layout() : nullptr)) {
        auto *line = new QLabel(QStringLiteral("Mengirim data ke server, mohon tunggu"), card());
        line->setObjectName(QStringLiteral("savingDialogDetail"));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        QivTheme::setRole(line, QivTheme::Role::Caption, QivTheme::FontSize::Md);
        column->addWidget(line);
    }
}
