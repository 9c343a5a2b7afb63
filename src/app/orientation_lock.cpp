/*
 * Holds the permitted orientations in one file-level variable that apply() overwrites and
 * allowed() reads; until apply() has run, all four are permitted.
 */
#include "app/orientation_lock.h"

#include "utils/log.h"

namespace {

Qt::ScreenOrientations g_allowed = Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation | Qt::PortraitOrientation
    | Qt::InvertedPortraitOrientation;

} // namespace

void OrientationLock::apply(bool allowPortrait)
{
    // Assigned rather than or-ed, so a later call with false takes portrait away again.
    g_allowed = Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation;
    if (allowPortrait)
        g_allowed |= Qt::PortraitOrientation | Qt::InvertedPortraitOrientation;
    QIV_DEBUG("Startup") << "Orientation:" << (allowPortrait ? "landscape and portrait" : "landscape only");
}

Qt::ScreenOrientations OrientationLock::allowed()
{
    return g_allowed;
}
