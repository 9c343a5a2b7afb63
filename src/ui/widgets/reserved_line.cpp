#include "ui/widgets/reserved_line.h"

#include <QLabel>

void ReservedLine::reserve(QLabel *label)
{
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->setMinimumHeight(label->fontMetrics().lineSpacing());
}
