#pragma once

#include <QtGlobal>

// Microsecond stamps for ids that must not repeat: two ids asked for within
// one tick of the clock (or after the clock stepped back) still differ, as
// each stamp is later than the one before.
class UniqueMicros
{
public:
    qint64 next(qint64 nowMicros);

private:
    qint64 m_last = 0;
};
