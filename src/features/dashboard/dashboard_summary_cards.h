#pragma once

#include "services/shifts/dashboard_screen_rules.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

// The six summary cards in a grid of 6, 3 or 2 columns by the width it is
// given; as tall as its content, it never scrolls by itself.
class DashboardSummaryCards : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardSummaryCards(QWidget *parent = nullptr);

    void setCards(const QList<DashboardScreenRules::Card> &cards);
    // Lays the cards out for this available width.
    void arrange(int availableWidth);
    int columns() const { return m_columns; }

private:
    struct CardParts
    {
        QWidget *card = nullptr;
        QLabel *arrow = nullptr;
        QLabel *value = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
    };
    QGridLayout *m_grid = nullptr;
    QList<CardParts> m_cards;
    int m_columns = 0;
    int m_width = 0;
};
