#pragma once

#include "ui/widgets/qiv_icons.h"

#include <QColor>

// The kinds of message of the shared dialog and notice.
enum class QivDialogType { success, error, warning, info, confirm, question };

// How one kind looks; the dialog and the notice share the colour but not
// always the icon.
struct QivDialogTypeLook
{
    QColor color;
    QivIcons::Shape dialogIcon;
    QivIcons::Shape noticeIcon;
};

QivDialogTypeLook qivDialogTypeLook(QivDialogType type);
