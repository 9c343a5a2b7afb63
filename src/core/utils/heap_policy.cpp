#include "utils/heap_policy.h"

// The C library's own header comes first: it is what defines __GLIBC__, and
// this file may be the first one its compiler reads.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

bool HeapPolicy::keepFreedMemory()
{
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD)
    constexpr int kKeptFreeBytes = 64 * 1024 * 1024;
    // glibc's own ceiling for the mapping threshold on 64-bit systems.
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    return true;
#else
    return false;
#endif
}
