#include "platform/fatal_signal_report.h"

#include <execinfo.h>
#include <signal.h>
#include <cstring>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace qm::platform {

namespace {

char g_program[64] = "program";
constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char g_alternateStack[64 * 1024];

void Write(const char* text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void WriteNumber(int value)
{
    char digits[16];
    int at = sizeof(digits) - 1;
    digits[at] = '\0';
    unsigned number = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0 && at > 0);
    Write(digits + at);
}

// Only async-signal-safe calls: write, backtrace (preloaded at install),
// backtrace_symbols_fd, signal and raise.
void OnFatalSignal(int signal)
{
    Write(g_program);
    Write(": fatal signal ");
    WriteNumber(signal);
    Write(" (");
    Write(sigdescr_np(signal) ? sigdescr_np(signal) : "unknown");
    Write("); the stack:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void OnTerminate()
{
    Write(g_program);
    Write(": uncaught exception");
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            Write(": ");
            Write(error.what());
            Write(" (");
            Write(typeid(error).name());
            Write(")");
        } catch (...) {
            Write(" of a type that is no std::exception");
        }
    } else {
        Write(": none (std::terminate called directly)");
    }
    Write("\n");
    std::abort();
}

}  // namespace

void InstallFatalSignalReport(const char* programName)
{
    if (programName && *programName) {
        strncpy(g_program, programName, sizeof(g_program) - 1);
        g_program[sizeof(g_program) - 1] = '\0';
    }
    // The first backtrace loads the unwinder, which a signal handler must not.
    void* frame[1];
    backtrace(frame, 1);
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof(g_alternateStack);
    sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}

}  // namespace qm::platform
