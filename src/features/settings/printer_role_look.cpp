/*
 * Holds the fixed table of printer roles and looks a role up in it by key, with a stand-by look
 * for keys it does not list.
 */
#include "features/settings/printer_role_look.h"

#include "ui/widgets/qiv_theme.h"

QList<PrinterRoleLook> PrinterRoleLook::offered()
{
    using S = PrintingIcons::Shape;
    return {
        { "kasir", "Kasir", "Struk pembayaran & bill", S::Till, QivTheme::emerald() },
        { "dapur", "Dapur", "Order makanan tanpa harga", S::KnifeFork, QivTheme::amber() },
        { "bar", "Bar", "Order minuman tanpa harga", S::Cocktail, QivTheme::blue() },
        { "checker", "Checker", "Semua order untuk pengecekan", S::Checklist, QivTheme::violetSoft() },
        { "label", "Label/Stiker", "Cetak label per item (misal stiker minuman), 1 label per unit", S::Tag,
            QivTheme::pink() },
    };
}

PrinterRoleLook PrinterRoleLook::of(const QString &role)
{
    const QList<PrinterRoleLook> roles = offered();
    // The comparison is exact and case-sensitive: "bar" finds its entry, while "Bar" matches
    // nothing and gets the fallback below, labelled "Bar" with an empty description.
    for (const PrinterRoleLook &look : roles) {
        if (look.key == role)
            return look;
    }
    return { role, role, QString(), PrintingIcons::Shape::Printer, QivTheme::primary() };
}
