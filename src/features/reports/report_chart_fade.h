#pragma once

class QChart;

// Fades a chart in from transparent through an opacity effect on the chart
// item. The scene then draws the chart once into a pixmap and each frame only
// blends that pixmap; the chart's own opacity made every bar, grid line and
// label paint again on every frame, which for a year's 365 bars was most of
// the frame. The effect goes when the fade ends, so the chart then paints as
// it always did.
class ReportChartFade
{
public:
    static void start(QChart *chart, int durationMs);
};
