#pragma once

#include "features/shell/shell_rules.h"

#include <QWidget>

class QHBoxLayout;
class QToolButton;

// The narrow layout's bottom navigation: the first five pages of the role;
// the others are reached through the drawer.
class ShellBottomBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxItems = 5;

    explicit ShellBottomBar(QWidget *parent = nullptr);

    void setItems(const QList<ShellRules::NavItem> &items, int selectedIndex);
    int itemCount() const { return int(m_buttons.size()); }

Q_SIGNALS:
    void itemChosen(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    QHBoxLayout *m_row = nullptr;
    QList<ShellRules::NavItem> m_items;
    QList<QToolButton *> m_buttons;
    int m_selected = 0;
};
