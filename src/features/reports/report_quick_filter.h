#pragma once

#include "services/reports/report_preset.h"

#include <QToolButton>

#include <functional>

// "Filter Cepat: <label>": a menu of the six presets and "Rentang Kustom...".
// It keeps no choice of its own; its face shows the label it is given.
class ReportQuickFilter : public QToolButton
{
    Q_OBJECT

public:
    // A preset's range, computed when it is chosen.
    using OnPreset = std::function<void(const ReportRange &range)>;
    using OnCustom = std::function<void()>;

    ReportQuickFilter(OnPreset onPreset, OnCustom onCustom, QWidget *parent = nullptr);

    void setLabel(const QString &label);

private:
    OnPreset m_onPreset;
    OnCustom m_onCustom;
};
