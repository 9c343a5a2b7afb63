/*
 * Supplies the text sizes on offer, matches a stored scale to one of them and words the portrait
 * notice.
 */
#include "services/settings/display_options.h"

#include <cmath>

const QList<DisplayOptions::FontChoice> &DisplayOptions::fontChoices()
{
    static const QList<FontChoice> list {
        { QStringLiteral("Kecil"), 0.85 },
        { QStringLiteral("Sedang"), 1.0 },
        { QStringLiteral("Besar"), 1.15 },
        { QStringLiteral("Sangat Besar"), 1.3 },
    };
    return list;
}

bool DisplayOptions::isChosen(double currentScale, double choiceScale)
{
    // The choices lie 0.15 apart, so a scale can match no more than one of them.
    return std::abs(currentScale - choiceScale) < 0.01;
}

QString DisplayOptions::portraitNotice(bool allowed)
{
    return allowed ? QStringLiteral("Mode portrait diaktifkan") : QStringLiteral("Dikunci ke landscape");
}
