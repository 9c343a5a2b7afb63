/*
 * Collects void log entries in memory, keeping the order they arrive.
 */
#include "services/void_log_store.h"

void VoidLogStore::append(VoidLog entry)
{
    m_entries.append(std::move(entry));
}
