#include "features/pos/customers/fraction_card.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>

FractionCard::FractionCard(qreal fraction, QWidget *parent) : QFrame(parent), m_fraction(fraction)
{ }

void FractionCard::setFraction(qreal fraction)
{
    m_fraction = qBound(m_lowest, fraction, m_highest);
    updateGeometry();
    // The layer places its card when it is resized; a resize of the same size
    // is enough to make it read the new height.
    if (QWidget *layer = parentWidget()) {
        QResizeEvent event(layer->size(), layer->size());
        QCoreApplication::sendEvent(layer, &event);
    }
}

void FractionCard::setBounds(qreal lowest, qreal highest)
{
    m_lowest = lowest;
    m_highest = highest;
}

QSize FractionCard::sizeHint() const
{
    const QSize natural = QFrame::sizeHint();
    const QWidget *layer = parentWidget();
    if (!layer)
        return natural;
    return QSize(natural.width(), int(layer->height() * m_fraction));
}
