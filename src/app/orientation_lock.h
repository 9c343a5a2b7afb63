#pragma once

#include <Qt>

// Which screen orientations the till's window may take. Desktop windows do
// not rotate, so the choice is only remembered here for the screens that ask.
class OrientationLock
{
public:
    OrientationLock() = delete;

    // Portrait allowed: all four orientations; otherwise the two landscape ones.
    static void apply(bool allowPortrait);
    static Qt::ScreenOrientations allowed();
};
