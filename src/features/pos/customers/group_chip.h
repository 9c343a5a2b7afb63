#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

// A filter chip of the customer list: filled with its colour when selected,
// light grey otherwise.
class GroupChip : public QPushButton
{
    Q_OBJECT
public:
    GroupChip(const QString &label, bool selected, std::optional<QColor> color, QWidget *parent = nullptr);

    bool isSelectedChip() const { return m_selected; }
    // The fill of a selected chip: its colour, or the accent colour.
    QColor fillColor() const;

private:
    bool m_selected;
    std::optional<QColor> m_color;
};
