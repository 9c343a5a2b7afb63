#include "ui/widgets/qiv_dialog_type.h"

QivDialogTypeLook qivDialogTypeLook(QivDialogType type)
{
    using Shape = QivIcons::Shape;
    switch (type) {
    case QivDialogType::success:
        return { QColor::fromRgba(0xFF10B981), Shape::CheckCircleFilled, Shape::CheckCircleFilled };
    case QivDialogType::error:
        return { QColor::fromRgba(0xFFEF4444), Shape::CrossCircleFilled, Shape::CrossCircleFilled };
    case QivDialogType::warning:
        return { QColor::fromRgba(0xFFF59E0B), Shape::WarningTriangleOutlined, Shape::WarningTriangleOutlined };
    case QivDialogType::info:
        return { QColor::fromRgba(0xFF3B82F6), Shape::InfoCircleFilled, Shape::InfoCircleFilled };
    case QivDialogType::confirm:
        return { QColor::fromRgba(0xFF6D28D9), Shape::QuestionCircleOutlined, Shape::CheckMark };
    case QivDialogType::question:
        return { QColor::fromRgba(0xFF6D28D9), Shape::QuestionMark, Shape::QuestionCircleOutlined };
    }
    // Out-of-range values (a cast from stored data) fall back to the neutral look.
    return { QColor::fromRgba(0xFF3B82F6), Shape::InfoCircleFilled, Shape::InfoCircleFilled };
}
