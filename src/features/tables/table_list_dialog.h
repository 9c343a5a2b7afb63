#pragma once

#include "models/restaurant_table.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;

// A list of tables to pick one from, with "Batal": the source picker of
// the action menu and the destinations of a move or a merge. The list is
// the one given at opening; it does not follow later changes.
class TableListDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    // The line under a table's name; none shows the name alone.
    using Subtitle = std::function<std::optional<QString>(const RestaurantTable &)>;

    TableListDialog(QWidget *context, const QString &title, const QList<RestaurantTable> &tables, Subtitle subtitle,
        bool squareCorners, bool redIcons);

    QString title() const { return m_title; }
    const QList<RestaurantTable> &offered() const { return m_tables; }
    const std::optional<RestaurantTable> &chosen() const { return m_chosen; }
    // The row button of the table with that id, or null.
    QPushButton *rowFor(const QString &tableId) const;

private:
    QString m_title;
    QList<RestaurantTable> m_tables;
    std::optional<RestaurantTable> m_chosen;
};
