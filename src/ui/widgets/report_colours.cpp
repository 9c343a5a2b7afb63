/*
 * Picks chart colours from a fixed list and wraps the index, so a chart with more sections than
 * colours starts the list again.
 */
#include "ui/widgets/report_colours.h"

QList<QColor> ReportColours::chartPalette()
{
    return { QColor::fromRgba(0xFF6D28D9), QColor::fromRgba(0xFF4F46E5), QColor::fromRgba(0xFF0EA5E9),
        QColor::fromRgba(0xFF10B981), QColor::fromRgba(0xFFF59E0B), QColor::fromRgba(0xFFEF4444),
        QColor::fromRgba(0xFFEC4899), QColor::fromRgba(0xFF14B8A6) };
}

QColor ReportColours::chartColour(int index)
{
    const QList<QColor> palette = chartPalette();
    // The second modulo brings negative indexes into range: -1 becomes (-1 + 8) % 8 = 7, the last
    // colour.
    return palette.at(((index % palette.size()) + palette.size()) % palette.size());
}
