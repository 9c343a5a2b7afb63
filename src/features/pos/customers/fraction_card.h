#pragma once

#include <QFrame>

// A card whose height follows the window it is shown over: a fixed share of
// the height of its parent (the modal layer), which the user may change
// when the card is a draggable sheet.
class FractionCard : public QFrame
{
    Q_OBJECT
public:
    explicit FractionCard(qreal fraction, QWidget *parent = nullptr);

    qreal fraction() const { return m_fraction; }
    // Clamped to the card's bounds, then the layer lays the card out again.
    void setFraction(qreal fraction);
    void setBounds(qreal lowest, qreal highest);

    QSize sizeHint() const override;

private:
    qreal m_fraction;
    qreal m_lowest = 0.0;
    qreal m_highest = 1.0;
};
