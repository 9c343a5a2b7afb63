#pragma once

#include <QColor>
#include <QList>

// Colours of the report screens that no theme role names: the charts'
// eight-colour palette, the band's gradient end and the table's heading.
class ReportColours
{
public:
    // Violet, indigo, sky, emerald, amber, red, pink, teal: section i of a
    // donut takes colour i modulo 8.
    static QList<QColor> chartPalette();
    static QColor chartColour(int index);
    // The deep indigo the summary band's violet runs into.
    static QColor bandIndigo() { return QColor::fromRgba(0xFF4F46E5); }
    // The pale slate behind a report table's heading row.
    static QColor tableHeading() { return QColor::fromRgba(0xFFF1F5F9); }
    // The slate of a report table's cells.
    static QColor tableText() { return QColor::fromRgba(0xFF334155); }
};
