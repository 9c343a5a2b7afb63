#pragma once

#include "services/settings/settings_menu.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

// One entry of the settings menu or the product tabs: its picture on a tint
// of its accent and its label; the chosen one is drawn in its accent with a
// chevron, and the change of highlight is animated.
class SettingsMenuRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 52;

    SettingsMenuRow(const SettingsMenu::Entry &entry, QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    // As wide as the whole label needs in bold (the chosen row's weight), with
    // its picture and chevron; never narrower than the menu's usual row.
    QSize sizeHint() const override;
    // The label gives way (elided) to a narrow menu.
    QSize minimumSizeHint() const override { return { 120, kHeight }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsMenu::Entry m_entry;
    QColor m_accent;
    bool m_chosen = false;
    // 0 neutral, 1 chosen.
    qreal m_level = 0.0;
    QVariantAnimation m_fade;
};
