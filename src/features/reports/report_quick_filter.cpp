/*
 * Puts a drop-down menu of date presets on a tool button and turns a chosen entry into a call to
 * the owner. A preset entry works out its range and passes it to m_onPreset; the last entry only
 * calls m_onCustom, leaving the owner to ask for the dates. Choosing an entry does not change the
 * button's text, so the owner must call setLabel() once the choice holds.
 */
#include "features/reports/report_quick_filter.h"

#include "features/reports/report_icons.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_menu.h"
#include "ui/widgets/qiv_theme.h"

#include <QAction>

namespace {

QString quickFilterPresetName(ReportPreset preset)
{
    switch (preset) {
    case ReportPreset::Today:
        return QStringLiteral("today");
    case ReportPreset::Yesterday:
        return QStringLiteral("yesterday");
    case ReportPreset::Last7:
        return QStringLiteral("last7");
    case ReportPreset::Last30:
        return QStringLiteral("last30");
    case ReportPreset::ThisMonth:
        return QStringLiteral("thisMonth");
    case ReportPreset::LastMonth:
        return QStringLiteral("lastMonth");
    }
    // Reached only by a value outside the six cases. With no default label in the switch, a
    // compiler can warn when a new preset lacks a name.
    return {};
}

} // namespace

ReportQuickFilter::ReportQuickFilter(OnPreset onPreset, OnCustom onCustom, QWidget *parent)
    : QToolButton(parent), m_onPreset(std::move(onPreset)), m_onCustom(std::move(onCustom))
{
    setObjectName(QStringLiteral("reportQuickFilter"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setIcon(ReportIcons::filter(QivTheme::primary(), 16));
    setStyleSheet(QivTheme::css(
        QStringLiteral("QToolButton { background: white; color: @textStrong; border: 1px solid @borderStrong; "
                       "border-radius: @radiusChip;"
                       " padding: 6px 28px 6px 10px; font-weight: 600; }"
                       " QToolButton:pressed { background: @primaryTint; }"
                       " QToolButton::menu-indicator { subcontrol-position: right center; right: 8px; }")));

    auto *menu = new QivMenu(this);
    menu->setObjectName(QStringLiteral("reportQuickFilterMenu"));
    for (ReportPreset preset : ReportPresets::all()) {
        QAction *entry = menu->addRow(QPixmap(), ReportPresets::label(preset));
        // Last7, for instance, gets the object name reportPreset_last7 and the data last7, which
        // stay the same if the visible label is reworded.
        entry->setObjectName(QStringLiteral("reportPreset_") + quickFilterPresetName(preset));
        entry->setData(quickFilterPresetName(preset));
        connect(entry, &QAction::triggered, this, [this, preset] {
            if (m_onPreset)
                m_onPreset(ReportPresets::range(preset));
        });
    }
    QAction *custom = menu->addRow(QPixmap(), QStringLiteral("Rentang Kustom..."));
    custom->setObjectName(QStringLiteral("reportPreset_custom"));
    custom->setData(QStringLiteral("__custom__"));
    connect(custom, &QAction::triggered, this, [this] {
        if (m_onCustom)
            m_onCustom();
    });
    setMenu(menu);
    // Only the text starts at Today: m_onPreset is not called here.
    setLabel(ReportPresets::label(ReportPreset::Today));
}

void ReportQuickFilter::setLabel(const QString &label)
{
    setText(QStringLiteral("Filter Cepat: ") + label);
}
