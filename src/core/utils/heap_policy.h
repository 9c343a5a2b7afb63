#pragma once

// How the till's heap hands freed memory back to the system.
class HeapPolicy
{
public:
    HeapPolicy() = delete;

    // A history window builds and frees tens of megabytes of sales per read.
    // By default glibc returns freed memory at the top of the heap to the
    // system at once (and serves big lists from fresh mappings), so every
    // read faults all its pages in again, which on a virtual machine costs
    // more than the read itself. Keeps up to 64 MB of freed heap for the next
    // read. Process-wide: the composition root calls it once at start.
    // Returns whether the C library's settings were made (only glibc has
    // them).
    static bool keepFreedMemory();
};
