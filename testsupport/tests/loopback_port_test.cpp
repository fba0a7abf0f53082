// Ports picked for peers by test processes running side by side.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/loopback_port.h"

namespace {

// Processes that pick at the same time, as CTest runs tests in parallel,
// never get the same port while the first may still be about to listen.
TEST(FreeLoopbackPorts, ProcessesPickingAtOnceNeverShareAPort)
{
    constexpr int kProcesses = 4;
    constexpr int kPicksEach = 300;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            for (int i = 0; i < kPicksEach; ++i) {
                const std::int32_t port = qm::test::FreeLoopbackPort();
                if (::write(pipeFds[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(pipeFds[1]);
    std::vector<std::int32_t> ports;
    std::int32_t port = 0;
    while (::read(pipeFds[0], &port, sizeof port) == static_cast<ssize_t>(sizeof port))
        ports.push_back(port);
    ::close(pipeFds[0]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(ports.size(), static_cast<size_t>(kProcesses * kPicksEach));
    const std::set<std::int32_t> distinct(ports.begin(), ports.end());
    EXPECT_EQ(distinct.size(), ports.size()) << "ports picked by two processes at once";
    for (const std::int32_t picked : ports) {
        EXPECT_GE(picked, 20000);
        EXPECT_LT(picked, 32000);
    }
}

}  // namespace
