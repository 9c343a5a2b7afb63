/*
 * Hands out the clock's stamp, or one past the last: after 1000, a clock at 990 gives 1001.
 */
#include "services/catalogue/unique_micros.h"

#include <algorithm>

qint64 UniqueMicros::next(qint64 nowMicros)
{
    m_last = std::max(nowMicros, m_last + 1);
    return m_last;
}
