/*
 * Maps a kind of message to one colour and two icons, one for the dialog and one for the notice.
 */
#include "ui/widgets/qiv_dialog_type.h"

#include "ui/widgets/qiv_theme.h"

QivDialogTypeLook qivDialogTypeLook(QivDialogType type)
{
    using Shape = QivIcons::Shape;
    // There is no default label, so a compiler that checks switches over enums can report a kind
    // added without a case.
    switch (type) {
    case QivDialogType::success:
        return { QivTheme::emerald(), Shape::CheckCircleFilled, Shape::CheckCircleFilled };
    case QivDialogType::error:
        return { QivTheme::error(), Shape::CrossCircleFilled, Shape::CrossCircleFilled };
    case QivDialogType::warning:
        return { QivTheme::amber(), Shape::WarningTriangleOutlined, Shape::WarningTriangleOutlined };
    case QivDialogType::info:
        return { QivTheme::blue(), Shape::InfoCircleFilled, Shape::InfoCircleFilled };
    // Shares its colour with question; QuestionCircleOutlined means confirm in a dialog but
    // question in a notice.
    case QivDialogType::confirm:
        return { QivTheme::primary(), Shape::QuestionCircleOutlined, Shape::CheckMark };
    case QivDialogType::question:
        return { QivTheme::primary(), Shape::QuestionMark, Shape::QuestionCircleOutlined };
    }
    // Out-of-range values (a cast from stored data) fall back to the neutral look.
    return { QivTheme::blue(), Shape::InfoCircleFilled, Shape::InfoCircleFilled };
}
