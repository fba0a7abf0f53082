// Named auto-reset events as POSIX named semaphores: shared between
// processes, signalled at most once however often they are set.
#include <gtest/gtest.h>

#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/shared_memory.h"
#include "platform/sync.h"
#include "platform/win_error.h"

namespace named_event_test {

// A named semaphore outlives the process that made it, so the name is unlinked both before and
// after each test. The process id in the name keeps parallel runs apart.
class NamedEvent : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_name = "QMTestEvent" + std::to_string(getpid());
        sem_unlink(qm::platform::SharedObjectName("event", m_name.c_str()).c_str());
    }
    void TearDown() override { sem_unlink(qm::platform::SharedObjectName("event", m_name.c_str()).c_str()); }
    std::string m_name;
};

TEST_F(NamedEvent, SetTwiceWakesOnceAndSecondHandleSharesIt)
{
    HANDLE first = CreateEvent(nullptr, FALSE, FALSE, m_name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateEvent(nullptr, FALSE, TRUE, m_name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The existing event kept its state: the initial TRUE of the second open is ignored.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);

    // Setting an event that is already set adds nothing: the first wait consumes the one signal
    // and the second times out.
    EXPECT_TRUE(SetEvent(second));
    EXPECT_TRUE(SetEvent(second));
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(first, 50), WAIT_TIMEOUT);

    EXPECT_TRUE(SetEvent(first));
    // The reset goes through the other handle, which shows that both work on the same state.
    EXPECT_TRUE(ResetEvent(second));
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    // A closed handle is refused.
    EXPECT_FALSE(SetEvent(first));
}

TEST_F(NamedEvent, AnotherProcessWakesTheWaiter)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, m_name.c_str());
    ASSERT_NE(event, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens the event by name instead of using the inherited handle, and leaves through
    // _exit so that it doesn't run the fixture's TearDown. The delay normally lets the parent
    // start waiting first, but a signal sent earlier would stay pending and still end the wait.
    if (child == 0) {
        usleep(100000);
        HANDLE other = CreateEvent(nullptr, FALSE, FALSE, m_name.c_str());
        _exit(other && SetEvent(other) ? 0 : 1);
    }
    EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(event);
}

TEST_F(NamedEvent, RefusedForms)
{
    // A named event can't be manual-reset, which is what the TRUE asks for.
    EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, m_name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    HANDLE named = CreateEvent(nullptr, FALSE, TRUE, m_name.c_str());
    HANDLE plain = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(named, nullptr);
    const HANDLE both[] = {plain, named};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // An array with a single named event is accepted. The signal is still there, so the refused
    // wait before it consumed nothing.
    EXPECT_EQ(WaitForMultipleObjects(1, &named, FALSE, 0), WAIT_OBJECT_0);
    CloseHandle(named);
    CloseHandle(plain);
}

}  // namespace named_event_test
