/*
 * Adds the shared title row and closing button row to a layout that the calling dialog supplies.
 * Callers add the title first and the actions last, since both append to the end of the column.
 */
#include "features/settings/printer_dialog_frame.h"

#include "ui/widgets/qiv_theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTitlePx = 18;
constexpr int kTitleIconPx = 22;
} // namespace

void PrinterDialogFrame::addTitle(QVBoxLayout *column, QDialog *dialog, const QString &title,
    const std::optional<TitleIcon> &icon, const char *objectName)
{
    dialog->setWindowTitle(title);
    auto *row = new QHBoxLayout;
    if (icon) {
        auto *picture = new QLabel(dialog);
        // The screen's pixel ratio is passed along so the picture can be drawn for that density.
        picture->setPixmap(PrintingIcons::pixmap(icon->shape, icon->colour, kTitleIconPx, dialog->devicePixelRatioF()));
        row->addWidget(picture);
    }
    auto *label = new QLabel(title, dialog);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    label->setStyleSheet(QivTheme::titleStyle(kTitlePx));
    row->addWidget(label, 1);
    column->addLayout(row);
}

QPushButton *PrinterDialogFrame::addActions(
    QVBoxLayout *column, QDialog *dialog, const QList<QPushButton *> &after, QPushButton *leading)
{
    auto *row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading);
    // The stretch separates the leading button from the rest; without a leading button it simply
    // pushes the row to the right.
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QivTheme::setRole(cancel, QivTheme::Role::TextButton);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(cancel);
    // These keep their list order, so the last one ends up outermost.
    for (QPushButton *button : after)
        row->addWidget(button);
    column->addLayout(row);
    return cancel;
}
