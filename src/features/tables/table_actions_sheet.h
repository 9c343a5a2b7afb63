#pragma once

#include "models/restaurant_table.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QString>

#include <optional>

class QPushButton;

// The bottom sheet of a table that is not free: open its order, join it
// from this till (only when another till holds it), move, merge, clear.
// A tap on a tile closes the sheet with that tile's action.
class TableActionsSheet : public QivModalBarrier
{
    Q_OBJECT
public:
    enum class Action { Open, Join, Move, Merge, Clear };

    TableActionsSheet(QWidget *context, RestaurantTable table, bool showJoin);

    const std::optional<Action> &chosen() const { return m_chosen; }
    QPushButton *tile(Action action) const;
    QString subtitleText() const { return m_subtitle; }
    const RestaurantTable &table() const { return m_table; }

private:
    QPushButton *addTile(class QVBoxLayout *column, Action action, const QString &title, const QString &subtitle,
        const QColor &accent, int icon);

    RestaurantTable m_table;
    QString m_subtitle;
    std::optional<Action> m_chosen;
};
