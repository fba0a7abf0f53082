// The report of a fatal end, as the program's output shows it: an abort
// names its signal and the stack, an uncaught exception its text, and the
// process still dies of the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/fatal_signal_report.h"

namespace fatal_signal_report_test {

[[noreturn]] void AbortAfterInstalling()
{
    qm::platform::InstallFatalSignalReport("Reporter");
    std::abort();
}

// An exception that leaves a thread's function ends the process.
void ThrowUncaught()
{
    qm::platform::InstallFatalSignalReport("Reporter");
    std::thread([] { throw std::runtime_error("the thread pool could not start a thread"); }).join();
}

TEST(FatalSignalReport, AnAbortNamesItsSignalAndTheStack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AbortAfterInstalling(), ::testing::KilledBySignal(SIGABRT),
                "Reporter: fatal signal 6 \\(Aborted\\); the stack:\n.*platform_core_tests");
}

TEST(FatalSignalReport, AnUncaughtExceptionNamesItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ThrowUncaught(), ::testing::KilledBySignal(SIGABRT),
                "Reporter: uncaught exception: the thread pool could not start a thread \\(.*runtime_error\\)\n"
                "Reporter: fatal signal 6");
}

}  // namespace fatal_signal_report_test
