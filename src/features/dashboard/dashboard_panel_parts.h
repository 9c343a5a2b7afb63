#pragma once

#include "features/dashboard/dashboard_icons.h"

#include <QColor>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The pieces every dashboard panel is built of.
namespace DashboardPanelParts {

// A white card with a soft border; `layout` gets its content.
QFrame *card(QWidget *parent, QVBoxLayout **layout);
// The panel's title row: icon, bold title, and at the right (when given) a
// small violet chip; the chip's label is named "<objectName>Chip".
QHBoxLayout *titleRow(DashboardIcons::Shape icon, const QString &title, const QString &chip, QLabel **chipLabel);
QLabel *chip(const QString &text, const QColor &color);
// Gives a chip another colour.
void setChipColour(QLabel *chip, const QColor &color);
// Grey centred text of an empty panel.
QLabel *emptyText(const QString &text, const QString &objectName);

} // namespace DashboardPanelParts
