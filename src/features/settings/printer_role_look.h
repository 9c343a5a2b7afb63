#pragma once

#include "features/settings/printing_icons.h"

#include <QColor>
#include <QList>
#include <QString>

// How a printer role shows on the devices page and in the role dialog.
struct PrinterRoleLook
{
    QString key;
    QString label;
    QString description;
    PrintingIcons::Shape icon = PrintingIcons::Shape::Printer;
    QColor color;

    // An unknown role shows its stored text, the printer icon and the primary colour.
    static PrinterRoleLook of(const QString &role);
    // The roles a new printer may take, in the order the role dialog lists them.
    static QList<PrinterRoleLook> offered();
};
