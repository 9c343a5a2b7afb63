#pragma once

#include "features/settings/printing_icons.h"

#include <QString>

class QWidget;

// The white card the printer pages group their content in: the page icon
// and title above the content.
class SettingsCard
{
public:
    static QWidget *make(PrintingIcons::Shape icon, const QString &title, QWidget *content);
};
