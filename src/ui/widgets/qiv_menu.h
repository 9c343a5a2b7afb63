#pragma once

#include <QColor>
#include <QMenu>
#include <QPixmap>

class QPushButton;

// A drop-down menu of touch-sized rows (48 px), each with its own leading
// picture and text colour, which a plain menu entry cannot have: a red
// "danger" entry stays red and gets a red tint under the finger instead of
// the selection colour of the other entries.
class QivMenu : public QMenu
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;

    explicit QivMenu(QWidget *parent = nullptr);

    // The entry's action carries `text`; triggering it closes the menu first.
    QAction *addRow(
        const QPixmap &leading, const QString &text, const QColor &textColor = QColor(), bool danger = false);
    // The row that shows `action`; null for an action of another kind.
    QPushButton *rowOf(QAction *action) const;
};
