/*
 * Rounds a progress fraction twice: 0.145 settles to 14.5, then gives 15.
 */
#include "providers/sync_progress_state.h"

#include <cmath>

int SyncProgressState::wholePercent(double fraction)
{
    const double settled = std::round(fraction * 100.0 * 1e9) / 1e9;
    return int(std::round(settled));
}
