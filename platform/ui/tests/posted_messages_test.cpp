// Posts that free what they carry when they are dropped, and thread
// messages: threads running their own GetMessage loop and the UI thread's
// handler.
#include "platform/ui/posted_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/ui/message_pump.h"
#include "platform/sync.h"
#include "platform/ui/wnd.h"
#include "ui_test_support.h"

namespace posted_messages_test {

using qm::platform::ui::PostMessageOwned;
using qm::platform::ui::PostThreadMessageOwned;
using qm::platform::ui::SendNotifyMessageOwned;
using qm::platform::ui::SetThreadMessageHandler;

// Records the application messages it is given.
class AppWnd : public CWnd {
public:
    std::vector<UINT> messages;

    bool Make() { return CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Application messages are logged and end here; everything else, such as the messages of
        // window creation, goes on to the base class.
        if (message >= WM_APP && message < WM_APP + 0x1000) {
            messages.push_back(message);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts how often each release action ran.
struct Releases {
    // Atomic because a release may run on another thread, for example when a thread ends with
    // messages still queued.
    std::atomic<int> count{0};
    qm::platform::ui::DropAction Action()
    {
        // The action holds a pointer to this object, so the object must outlive every message that
        // carries the action.
        return [this] { ++count; };
    }
};

// A thread that runs its own message loop until WM_QUIT.
class LoopThread {
public:
    std::vector<MSG> got;
    MSG quit{};
    // GetMessage gives a positive value, 0 or -1, so -2 shows that the loop never ran.
    BOOL quitResult = -2;

    // Starts the thread; it has its queue before this returns.
    void Start(bool readMessages = true)
    {
        m_thread = std::thread([this, readMessages] {
            MSG msg;
            // Must come before the id is handed out: a post to a thread that has no queue yet
            // fails with ERROR_INVALID_THREAD_ID.
            PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
            m_ready.set_value(GetCurrentThreadId());
            if (!readMessages) {
                // Blocks without reading, so that posted messages stay in the queue until the
                // thread ends.
                m_leave.get_future().wait();
                return;
            }
            // Both 0 for WM_QUIT and -1 for an error end the loop, and quitResult keeps which of
            // them it was.
            while ((quitResult = GetMessage(&msg, nullptr, 0, 0)) > 0)
                got.push_back(msg);
            // GetMessage has filled the record with WM_QUIT, which is not in the list of messages
            // got. Other threads may read these fields after Join, which orders the accesses.
            quit = msg;
        });
        id = m_ready.get_future().get();
    }
    // For a thread that does not read: ends it with what is queued.
    void Leave() { m_leave.set_value(); }
    void Join() { m_thread.join(); }
    ~LoopThread()
    {
        // Destroying a std::thread that is still joinable ends the program. The wait here returns
        // once the thread has been told to end, by WM_QUIT or by Leave.
        if (m_thread.joinable())
            m_thread.join();
    }

    DWORD id = 0;

private:
    std::thread m_thread;
    std::promise<DWORD> m_ready;
    std::promise<void> m_leave;
};

class PostedMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    // The handlers capture locals of the test body by reference, so none may stay installed after
    // the test.
    void TearDown() override { SetThreadMessageHandler(nullptr); }
};

// One course of an owned post with its expected outcome. A message accepted by the queue is either
// delivered or released; a refused one is neither, because the caller still owns what it carries.
struct OwnedPostCase {
    const char* name;
    bool destroyBeforePost;
    bool destroyAfterPost;
    BOOL posted;
    size_t delivered;
    int releases;
};

class OwnedPostTest : public PostedMessagesTest, public ::testing::WithParamInterface<OwnedPostCase> {};

TEST_P(OwnedPostTest, TheReleaseRunsOnceExactlyWhenAQueuedMessageIsNeverDelivered)
{
    const OwnedPostCase& c = GetParam();
    auto window = std::make_unique<AppWnd>();
    ASSERT_TRUE(window->Make());
    // Copied while the window exists, so the post below can still name it after its destruction.
    const HWND handle = window->GetSafeHwnd();
    if (c.destroyBeforePost)
        window->DestroyWindow();
    Releases releases;
    SetLastError(0);
    EXPECT_EQ(PostMessageOwned(handle, WM_APP + 1, 0, 0, releases.Action()), c.posted);
    if (!c.posted) {
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
    if (c.destroyAfterPost)
        window->DestroyWindow();
    // A plain post behind it shows when the owned one has had its turn.
    Releases marker;
    AppWnd witness;
    ASSERT_TRUE(witness.Make());
    ASSERT_TRUE(PostMessageOwned(witness.GetSafeHwnd(), WM_APP + 2, 0, 0, marker.Action()));
    // The witness message was posted last, so its arrival shows that the message under test has
    // had its turn, delivered or dropped.
    ASSERT_TRUE(RunUntil([&] { return witness.messages.size() == 1; }));
    // Lets events still pending run, so that a late second delivery or release would be counted
    // too.
    QCoreApplication::processEvents();
    // The C++ object outlives its window, so its log can still be read after DestroyWindow.
    EXPECT_EQ(window->messages.size(), c.delivered);
    EXPECT_EQ(releases.count.load(), c.releases);
    // The marker was delivered, and delivery must not run the release action.
    EXPECT_EQ(marker.count.load(), 0);
}

// Three courses: delivered gives one message and no release; a window destroyed while the message
// waits gives no message and one release; a post to a window already gone fails and gives neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnedPostTest,
    ::testing::Values(OwnedPostCase{"Delivered", false, false, TRUE, 1, 0},
                      OwnedPostCase{"WindowDestroyedBeforeDispatch", false, true, TRUE, 0, 1},
                      OwnedPostCase{"PostToDestroyedWindowFails", true, false, FALSE, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostedMessagesTest, NotifySendsAreHandledAtOnceOnTheUiThreadAndQueuedInOrderFromOthers)
{
    AppWnd window;
    ASSERT_TRUE(window.Make());
    Releases releases;

    // The UI thread: handled before the call returns.
    EXPECT_TRUE(SendNotifyMessageOwned(window.GetSafeHwnd(), WM_APP + 1, 0, 0, releases.Action()));
    // No event has been processed since the call, so the message can only have been handled inside
    // it.
    EXPECT_EQ(window.messages, std::vector<UINT>{WM_APP + 1});

    // Another thread: the calls return without waiting for the UI thread,
    // which is blocked in join until all of them have been made.
    std::vector<BOOL> results;
    // The sender alone writes the results until join, so the vector needs no lock.
    std::thread sender([&] {
        for (UINT i = 0; i < 50; ++i)
            results.push_back(SendNotifyMessageOwned(window.GetSafeHwnd(), WM_APP + 2 + i, 0, 0, releases.Action()));
    });
    sender.join();
    EXPECT_EQ(results, std::vector<BOOL>(50, TRUE));
    // Still just the first message: the fifty others were queued and not handled on the sender's
    // thread.
    EXPECT_EQ(window.messages.size(), 1u);
    // One message handled directly plus fifty queued make 51.
    ASSERT_TRUE(RunUntil([&] { return window.messages.size() == 51; }));
    for (UINT i = 0; i < 50; ++i)
        EXPECT_EQ(window.messages[1 + i], WM_APP + 2 + i);
    // All 51 messages were delivered, so no release action may have run.
    EXPECT_EQ(releases.count.load(), 0);
}

TEST_F(PostedMessagesTest, NotifySendsToAGoneWindowFailOnTheUiThreadAndReleaseFromOthers)
{
    Releases releases;
    auto window = std::make_unique<AppWnd>();
    ASSERT_TRUE(window->Make());
    const HWND handle = window->GetSafeHwnd();

    // Queued from another thread, the window destroyed before its turn.
    BOOL queued = FALSE;
    // Joined at once, so the message is surely in the queue before the window is destroyed.
    std::thread([&] { queued = SendNotifyMessageOwned(handle, WM_APP + 1, 0, 0, releases.Action()); }).join();
    EXPECT_TRUE(queued);
    window->DestroyWindow();
    AppWnd witness;
    ASSERT_TRUE(witness.Make());
    ASSERT_TRUE(PostMessage(witness.GetSafeHwnd(), WM_APP + 2, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return witness.messages.size() == 1; }));
    EXPECT_TRUE(window->messages.empty());
    // The call had reported success, so the sender gave up the data, and the dropped message has
    // to release it.
    EXPECT_EQ(releases.count.load(), 1);

    // On the UI thread the gone window fails and the caller keeps the data.
    SetLastError(0);
    // Here the failure is known before the call returns, so it is reported and the release action
    // must not run; the count stays at 1.
    EXPECT_FALSE(SendNotifyMessageOwned(handle, WM_APP + 3, 0, 0, releases.Action()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(releases.count.load(), 1);

    // From another thread too the post fails at once.
    BOOL late = TRUE;
    std::thread([&] { late = SendNotifyMessageOwned(handle, WM_APP + 4, 0, 0, releases.Action()); }).join();
    EXPECT_FALSE(late);
    QCoreApplication::processEvents();
    EXPECT_EQ(releases.count.load(), 1);
}

TEST_F(PostedMessagesTest, UiThreadMessagesReachTheHandlerInPostingOrderAmongWindowMessages)
{
    AppWnd window;
    ASSERT_TRUE(window.Make());
    const DWORD ui = GetCurrentThreadId();
    std::vector<UINT> order;
    std::vector<MSG> taken;
    // Runs on the UI thread. Its result decides ownership: TRUE takes the message with what it
    // carries, FALSE refuses it. Message 6 alone is refused here.
    SetThreadMessageHandler([&](const MSG& msg) {
        order.push_back(msg.message);
        taken.push_back(msg);
        return msg.message != WM_APP + 6 ? TRUE : FALSE;
    });
    Releases kept, refused;
    std::thread([&] {
        ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), WM_APP + 1, 0, 0));
        ASSERT_TRUE(PostThreadMessageOwned(ui, WM_APP + 2, 22, 23, kept.Action()));
        ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), WM_APP + 3, 0, 0));
        ASSERT_TRUE(PostThreadMessage(ui, WM_APP + 4, 0, 0));
    }).join();
    ASSERT_TRUE(PostMessage(nullptr, WM_APP + 5, 0, 0));  // a null window: the UI thread itself
    ASSERT_TRUE(PostThreadMessageOwned(ui, WM_APP + 6, 0, 0, refused.Action()));
    ASSERT_TRUE(window.PostMessage(WM_APP + 7));
    // The window receives messages 1, 3 and 7. Since 7 is posted last of all, its arrival means
    // the thread messages before it have been handled as well.
    ASSERT_TRUE(RunUntil([&] { return window.messages.size() == 3; }));
    QCoreApplication::processEvents();

    // Merge both views by their message numbers: they were posted in order.
    std::vector<UINT> all = order;
    all.insert(all.end(), window.messages.begin(), window.messages.end());
    // Sorting hides the order, so this comparison shows that nothing was lost or doubled; the two
    // below check the order within each receiver.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3, WM_APP + 4, WM_APP + 5, WM_APP + 6,
                                      WM_APP + 7}));
    EXPECT_EQ(order, (std::vector<UINT>{WM_APP + 2, WM_APP + 4, WM_APP + 5, WM_APP + 6}));
    EXPECT_EQ(window.messages, (std::vector<UINT>{WM_APP + 1, WM_APP + 3, WM_APP + 7}));
    ASSERT_EQ(taken.size(), 4u);
    // Thread messages reach the handler without a window, and with both parameters unchanged.
    EXPECT_EQ(taken[0].hwnd, nullptr);
    EXPECT_EQ(taken[0].wParam, 22u);
    EXPECT_EQ(taken[0].lParam, 23);
    // Taken: the handler owns it. Refused: dropped, so it is released.
    EXPECT_EQ(kept.count.load(), 0);
    EXPECT_EQ(refused.count.load(), 1);

    // Without a handler every thread message is dropped.
    SetThreadMessageHandler(nullptr);
    Releases unhandled;
    ASSERT_TRUE(PostThreadMessageOwned(ui, WM_APP + 8, 0, 0, unhandled.Action()));
    // Nothing receives this message, so its release is the one sign that it has been dropped.
    ASSERT_TRUE(RunUntil([&] { return unhandled.count.load() == 1; }));
}

TEST_F(PostedMessagesTest, WindowAndThreadMessagesInterleaveInTheOrderPosted)
{
    // One poster alternates window and thread messages; the receiving side
    // writes both into one log.
    std::vector<UINT> log;
    // A local class cannot capture the test's variables, so it gets the shared log through a
    // pointer.
    class LoggingWnd : public CWnd {
    public:
        std::vector<UINT>* log = nullptr;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message >= WM_APP)
                log->push_back(message);
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } window;
    // Set before the window is created, because WindowProc may already run during creation and
    // uses the pointer for application messages.
    window.log = &log;
    ASSERT_TRUE(window.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The handler and the window both write on the UI thread, so the log needs no lock.
    SetThreadMessageHandler([&](const MSG& msg) {
        log.push_back(msg.message);
        return TRUE;
    });
    const DWORD ui = GetCurrentThreadId();
    constexpr UINT kCount = 200;
    std::thread([&] {
        // Even numbers go to the window and odd ones to the thread, so entry i of the log must be
        // WM_APP + i if the two kinds share one order.
        for (UINT i = 0; i < kCount; ++i)
            ASSERT_TRUE(i % 2 ? PostThreadMessage(ui, WM_APP + i, 0, 0)
                              : PostMessage(window.GetSafeHwnd(), WM_APP + i, 0, 0));
    }).join();
    ASSERT_TRUE(RunUntil([&] { return log.size() == kCount; }));
    for (UINT i = 0; i < kCount; ++i)
        ASSERT_EQ(log[i], WM_APP + i);
}

TEST_F(PostedMessagesTest, AThreadLoopGetsItsMessagesInOrderAndEndsOnQuit)
{
    LoopThread loop;
    loop.Start();
    EXPECT_NE(loop.id, GetCurrentThreadId());
    std::vector<std::thread> posters;
    for (UINT t = 0; t < 3; ++t)
        posters.emplace_back([&, t] {
            // The message number encodes poster and step: poster 1 at step 5 sends WM_APP + 105,
            // with 5 in wParam and 1 in lParam.
            for (UINT i = 0; i < 100; ++i)
                ASSERT_TRUE(PostThreadMessage(loop.id, WM_APP + t * 100 + i, i, static_cast<LPARAM>(t)));
        });
    for (auto& p : posters)
        p.join();
    // Posted after all posters have been joined, so the quit stands behind their 300 messages.
    ASSERT_TRUE(PostThreadMessage(loop.id, WM_QUIT, 7, 0));
    loop.Join();
    EXPECT_EQ(loop.quitResult, FALSE);
    EXPECT_EQ(loop.quit.message, WM_QUIT);
    EXPECT_EQ(loop.quit.wParam, 7u);
    ASSERT_EQ(loop.got.size(), 300u);
    // Holds the next expected step for each poster. The posters may interleave freely, but each
    // one's own messages must stay in order.
    std::vector<UINT> next(3, 0);
    for (const MSG& msg : loop.got) {
        EXPECT_EQ(msg.hwnd, nullptr);
        const UINT t = static_cast<UINT>(msg.lParam);
        // Guards the index into next, which has three entries.
        ASSERT_LT(t, 3u);
        EXPECT_EQ(msg.message, WM_APP + t * 100 + next[t]);
        EXPECT_EQ(msg.wParam, next[t]++);
    }
    // The thread is gone, and its queue with it.
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(loop.id, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(PostedMessagesTest, PostQuitMessageEndsAThreadLoopAfterWhatIsAlreadyQueued)
{
    std::vector<UINT> got;
    MSG quit{};
    BOOL peeked = FALSE;
    std::promise<DWORD> ready;
    std::promise<void> posted;
    std::thread loop([&] {
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ready.set_value(GetCurrentThreadId());
        // Waits until all three messages are queued, so that the third is already behind the
        // second when the quit is requested.
        posted.get_future().wait();
        BOOL result;
        while ((result = GetMessage(&msg, nullptr, 0, 0)) > 0) {
            got.push_back(msg.message);
            if (msg.message == WM_APP + 2) {
                PostQuitMessage(5);
                // Left in place by PM_NOREMOVE, the quit is still there to take.
                MSG look;
                // The range holds WM_QUIT alone, so the third message, still waiting, cannot be
                // returned in its place.
                peeked = PeekMessage(&look, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && look.message == WM_QUIT;
            }
        }
        quit = msg;
        EXPECT_EQ(result, FALSE);
    });
    const DWORD id = ready.get_future().get();
    for (UINT i = 1; i <= 3; ++i)
        ASSERT_TRUE(PostThreadMessage(id, WM_APP + i, 0, 0));
    posted.set_value();
    loop.join();
    // The message queued behind the one that quit is still handled first.
    EXPECT_EQ(got, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3}));
    EXPECT_TRUE(peeked);
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 5u);
    EXPECT_EQ(quit.hwnd, nullptr);
}

TEST_F(PostedMessagesTest, PostQuitMessageOnTheUiThreadEndsItsLoopWithTheCode)
{
    AppWnd window;
    ASSERT_TRUE(window.Make());
    ASSERT_TRUE(window.PostMessage(WM_APP + 1));
    std::thread([&] { ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), WM_APP + 2, 0, 0)); }).join();
    PostQuitMessage(9);
    // The quit code 9 was requested with two window messages still waiting; both must be handled
    // before the loop returns the code.
    EXPECT_EQ(qm::platform::ui::RunMessageLoop(), 9);
    EXPECT_EQ(window.messages, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
    // Off the UI thread there is no UI loop to run.
    int elsewhere = 0;
    std::thread([&] { elsewhere = qm::platform::ui::RunMessageLoop(); }).join();
    EXPECT_EQ(elsewhere, -1);
}

TEST_F(PostedMessagesTest, PeekLeavesOrTakesAndRangesFilterButNeverHoldBackQuit)
{
    std::string failures;
    // A fresh thread starts with an empty queue of its own, and GetMessage is not supported on the
    // UI thread, as the end of this test shows. Failures are gathered in a string that is read
    // after join.
    std::thread([&] {
        auto check = [&](bool ok, const char* what) {
            if (!ok)
                failures += std::string(what) + "; ";
        };
        MSG msg{};
        const DWORD self = GetCurrentThreadId();
        // Besides finding nothing, this first peek gives the thread its queue, without which the
        // posts to itself would fail.
        check(!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE), "empty queue peeks nothing");
        for (UINT m : {WM_APP + 10, WM_APP + 20, WM_APP + 30})
            check(PostThreadMessage(self, m, m, 0), "post to self");
        // Of 10, 20 and 30, the range 15 to 25 admits 20 alone.
        check(PeekMessage(&msg, nullptr, WM_APP + 15, WM_APP + 25, PM_NOREMOVE) && msg.message == WM_APP + 20,
              "range peek finds the one inside");
        check(PeekMessage(&msg, nullptr, WM_APP + 15, WM_APP + 25, PM_REMOVE) && msg.message == WM_APP + 20,
              "no-remove left it in place");
        check(!PeekMessage(&msg, nullptr, WM_APP + 15, WM_APP + 25, PM_REMOVE), "removed for good");
        // The window handle -1 asks for messages posted to the thread and not to a window; 20 is
        // gone, so the oldest is 10.
        check(PeekMessage(&msg, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_NOREMOVE) &&
                  msg.message == WM_APP + 10,
              "thread-messages filter sees the oldest");
        check(PostThreadMessage(self, WM_QUIT, 3, 0), "post quit");
        // The quit is already queued, but a message that fits the range is returned first.
        check(GetMessage(&msg, nullptr, WM_APP + 30, WM_APP + 30) == TRUE && msg.message == WM_APP + 30,
              "get takes the first in range");
        // Nothing in the range is left, so the quit comes now, ahead of message 10, which the
        // range shuts out. A wait here would never end.
        check(GetMessage(&msg, nullptr, WM_APP + 30, WM_APP + 30) == FALSE && msg.message == WM_QUIT &&
                  msg.wParam == 3,
              "quit comes whatever the range");
        // Taking the quit has used it up, so an unfiltered call goes on with message 10.
        check(GetMessage(&msg, nullptr, 0, 0) == TRUE && msg.message == WM_APP + 10, "the rest stays in order");
        check(GetMessage(nullptr, nullptr, 0, 0) == -1 && GetLastError() == ERROR_INVALID_PARAMETER, "null record");
        // The queue is empty by now, so the call must report the bad window instead of waiting.
        check(GetMessage(&msg, reinterpret_cast<HWND>(0x1234), 0, 0) == -1 &&
                  GetLastError() == ERROR_INVALID_WINDOW_HANDLE,
              "a thread without windows has no window's messages");
    }).join();
    EXPECT_EQ(failures, "");

    // The UI thread's queue is the event loop's.
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(PostedMessagesTest, PostsToThreadsWithoutAQueueFailAndAnEndingThreadReleasesWhatItHolds)
{
    // A thread that never asked for messages has no queue.
    std::promise<void> leave;
    std::promise<DWORD> started;
    // Stays alive through the posts below, so they fail for want of a queue and not because the
    // thread has ended.
    std::thread silent([&] {
        started.set_value(GetCurrentThreadId());
        leave.get_future().wait();
    });
    const DWORD silentId = started.get_future().get();
    Releases none;
    // A live thread without a queue, the id 0 and an id assumed to belong to no thread must all
    // fail alike.
    for (DWORD id : {silentId, DWORD{0}, DWORD{0x7FFFFFF0}}) {
        SetLastError(0);
        EXPECT_FALSE(PostThreadMessageOwned(id, WM_APP, 0, 0, none.Action())) << id;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID) << id;
    }
    leave.set_value();
    silent.join();
    EXPECT_EQ(none.count.load(), 0);  // the poster kept what it would have sent

    LoopThread idle;
    // Started without reading, so the five messages below remain in its queue.
    idle.Start(false);
    Releases pending;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PostThreadMessageOwned(idle.id, WM_APP + static_cast<UINT>(i), 0, 0, pending.Action()));
    EXPECT_EQ(pending.count.load(), 0);
    idle.Leave();
    idle.Join();
    // The thread ended without taking any message, so each of the five is released, and that has
    // happened by the time join returns.
    EXPECT_EQ(pending.count.load(), 5);
}

TEST_F(PostedMessagesTest, MessagesTakenByAThreadLoopAreNeverReleased)
{
    LoopThread loop;
    loop.Start();
    Releases releases;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(PostThreadMessageOwned(loop.id, WM_APP, 0, 0, releases.Action()));
    ASSERT_TRUE(PostThreadMessage(loop.id, WM_QUIT, 0, 0));
    loop.Join();
    EXPECT_EQ(loop.got.size(), 10u);
    // Taking a message with GetMessage passes on what it carries, so the thread's end must not
    // release it again.
    EXPECT_EQ(releases.count.load(), 0);
}

TEST_F(PostedMessagesTest, ThreadIdsAreTheOnesCreateThreadGives)
{
    // Static because the thread function is a lambda without captures, as a plain function pointer
    // requires.
    static std::atomic<DWORD> seen{0};
    DWORD given = 0;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            seen = GetCurrentThreadId();
            return 0;
        },
        nullptr, 0, &given);
    ASSERT_NE(thread, nullptr);
    // The wait makes sure the thread has stored its id before it is compared.
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(seen.load(), given);
    EXPECT_NE(given, GetCurrentThreadId());
}

TEST_F(PostedMessagesTest, MessagesQueuedWhenTheApplicationGoesAreReleasedAndLaterPostsFail)
{
    qm::platform::ChildProcess child;
    // Deleting the application object would break the tests that follow in this process, so a
    // child process does it. The filter names the disabled test below, so the two names must
    // change together, and the second option is needed for a disabled test to run.
    ASSERT_EQ(child.Start({"/proc/self/exe", "--gtest_filter=PostedMessagesChild.DISABLED_DestroyTheApplication",
                           "--gtest_also_run_disabled_tests"}),
              ERROR_SUCCESS);
    ASSERT_EQ(child.Wait(INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(child.GetExitCode(code));
    EXPECT_EQ(code, 0u) << "1: released before the application went, 2: not released once each, 3: a later post "
                           "was taken, 4: set-up failed";
}

// Ends through _Exit on every path: the exit code reports the outcome, and no static destructor
// runs after the application object is gone.
TEST(PostedMessagesChild, DISABLED_DestroyTheApplication)
{
    qm::platform::ui::EnsureApplication();
    static AppWnd window;
    static Releases releases;
    if (!window.Make())
        std::_Exit(4);
    // Queues one message by each route: to a window, to the thread by its id, and to the null
    // window.
    if (!PostMessageOwned(window.GetSafeHwnd(), WM_APP, 0, 0, releases.Action()) ||
        !PostThreadMessageOwned(GetCurrentThreadId(), WM_APP, 0, 0, releases.Action()) ||
        !PostMessageOwned(nullptr, WM_APP, 0, 0, releases.Action()))
        std::_Exit(4);
    // No event loop has run yet, so all three messages must still be waiting.
    if (releases.count != 0)
        std::_Exit(1);
    delete QCoreApplication::instance();
    // Exactly 3 is needed: fewer means a message was left unreleased, more means one was released
    // twice.
    if (releases.count != 3)
        std::_Exit(2);
    if (PostMessageOwned(window.GetSafeHwnd(), WM_APP, 0, 0, releases.Action()) ||
        PostThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0))
        std::_Exit(3);
    // The refused post above must not have run its release action, so the count is still 3.
    std::_Exit(releases.count == 3 ? 0 : 2);
}

}  // namespace posted_messages_test
