#pragma once

// What a test process writes when it crashes, in place of QtTest's crash
// handler (which the registry switches off): QtTest's formats its report with
// the C library's buffered output and forks a debugger, and after glibc has
// found a corrupted heap it aborts holding the allocator's lock, which the
// fork then waits for until CTest's time-out. This one writes the signal, the
// test function and a backtrace with write(2) alone, and lets the signal end
// the process at once.
class CrashReport
{
public:
    CrashReport() = delete;

    // Handles the fatal signals that have no handler yet (the sanitizers keep
    // their own). Call once, before the tests run.
    static void install();
};
