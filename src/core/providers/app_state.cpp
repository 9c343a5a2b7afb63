/*
 * Stores the page index and emits changed() on each call, even for the same index.
 */
#include "providers/app_state.h"

void AppState::setIndex(int index)
{
    m_index = index;
    Q_EMIT changed();
}
