#include "support/crash_report.h"

#include <QTest>

#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = { SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE };
constexpr int kMaxFrames = 64;
// Should the backtrace itself hang on the broken process, the alarm's
// default action still ends it.
constexpr unsigned kBacktraceSeconds = 5;

void writeText(const char *text)
{
    if (!text)
        return;
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

void writeNumber(int value)
{
    char digits[12];
    int at = int(sizeof digits) - 1;
    digits[at] = '\0';
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && at > 1);
    if (value < 0)
        digits[--at] = '-';
    writeText(digits + at);
}

void onFatalSignal(int signal)
{
    // Only what is safe in a signal handler on a broken heap: no allocation,
    // no locks, no stdio.
    writeText("\nCrashReport: signal ");
    writeNumber(signal);
    writeText(" (");
    writeText(sigabbrev_np(signal));
    writeText(") in ");
    writeText(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag()) {
        writeText("(");
        writeText(tag);
        writeText(")");
    }
    writeText("\n");
    ::alarm(kBacktraceSeconds);
    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // SA_RESETHAND put the default action back: the signal ends the process
    // as it would have without this report.
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace

void CrashReport::install()
{
    // backtrace() loads the unwinder on its first call, which allocates:
    // done now, while the heap is sound.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    for (const int signal : kFatalSignals) {
        struct sigaction current
        {
        };
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = &onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    }
}
