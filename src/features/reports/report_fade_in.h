#pragma once

class QWidget;

// Fades a widget in from transparent; the effect goes when it is done, so
// the widget paints at full cost only while it fades.
class ReportFadeIn
{
public:
    static void start(QWidget *widget, int durationMs);
};
