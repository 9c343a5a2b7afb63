#pragma once

#include "features/settings/printing_icons.h"

#include <QString>

class QPixmap;
class QWidget;

// The white card the settings pages group their content in: the page icon
// in the app's purple and the title above the content.
class SettingsCard
{
public:
    static QWidget *make(PrintingIcons::Shape icon, const QString &title, QWidget *content);
    // `icon` already drawn in its colour.
    static QWidget *make(const QPixmap &icon, const QString &title, QWidget *content);
};
