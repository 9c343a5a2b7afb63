#include "ui/widgets/reserved_line.h"

#include <QLabel>

void ReservedLine::reserve(QLabel *label)
{
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    // Never taller than its text needs, so spare room does not make it grow
    // differently with and without a message.
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    label->setSizePolicy(policy);
    const QFontMetrics metrics = label->fontMetrics();
    label->setMinimumHeight(qMax(metrics.lineSpacing(), metrics.height()));
}
