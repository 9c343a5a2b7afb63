#pragma once

#include <QString>

// Progress of the background download after a sign-in, as the overlay shows it.
struct SyncProgressState
{
    bool isActive = false;
    QString label;
    double progress = 0.0;

    static SyncProgressState idle() { return {}; }
    // Active exactly while the fraction is below 1: the last report ends it.
    static SyncProgressState reported(const QString &label, double progress)
    {
        return { progress < 1.0, label, progress };
    }

    // The fraction as a whole percentage, halves away from zero (0.125 -> 13).
    // Scaled values such as 0.145 * 100 come out as 14.4999...; they are first
    // settled to nine decimals so the half is seen as a half.
    static int wholePercent(double fraction);

    bool operator==(const SyncProgressState &other) const = default;
};
