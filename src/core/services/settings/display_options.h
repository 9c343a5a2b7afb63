#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

// The device's display options: portrait allowed or not, and the text scale.
class DisplayOptions
{
public:
    DisplayOptions() = delete;

    static constexpr QLatin1StringView kAllowPortraitKey { "allow_portrait" };

    struct FontChoice
    {
        QString label;
        double scale;
    };

    static const QList<FontChoice> &fontChoices();
    // Stored scales go through a double and back, so equal means within 0.01.
    static bool isChosen(double currentScale, double choiceScale);
    // Start-up lets the screen turn when nothing is stored yet, so the switch
    // shows what the till does rather than a stored value it never had.
    static bool portraitAllowed(std::optional<bool> stored) { return stored.value_or(true); }
    static QString portraitNotice(bool allowed);
};
