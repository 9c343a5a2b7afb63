#pragma once

class QColor;
class QWidget;

// Fades a widget in from the plain backdrop it stands on: a veil of the
// backdrop's colour over it thins out to nothing and then goes. Over a plain
// backdrop that is the same picture as an opacity effect, but an effect draws
// the whole widget tree into a fresh pixmap of its full size on every frame,
// which for a year's chart and table was the longest stall of the screen.
class ReportFadeIn
{
public:
    static void start(QWidget *widget, int durationMs, const QColor &backdrop);
};
