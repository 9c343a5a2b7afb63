#include "utils/heap_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapPolicy::keepFreedMemory()
{
#if defined(__GLIBC__)
    constexpr int kKeptFreeBytes = 64 * 1024 * 1024;
    // glibc's own ceiling for the mapping threshold on 64-bit systems.
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
#endif
}
