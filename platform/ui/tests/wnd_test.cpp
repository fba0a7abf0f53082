/*
 * Creates real windows and checks what their handlers see during creation, messaging, timers,
 * painting, input and style changes. RecordingWnd overrides the handlers and logs each call into
 * public members, which the tests read, and clear when only later events matter. The fixture makes
 * sure the application exists before a test builds a window. The test's own thread plays the UI
 * thread, so anything queued arrives only while the test pumps the loop, through RunUntil or
 * processEvents; direct calls such as SendMessage or MoveWindow are checked as soon as they
 * return.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "ui_test_support.h"

namespace wnd_test {

// Records what reached the named handlers.
class RecordingWnd : public CWnd {
public:
    std::vector<UINT> appMessages;
    std::vector<std::thread::id> appThreads;
    std::vector<CSize> sizes;
    std::vector<std::string> calls;
    int timerTicks = 0;
    UINT_PTR lastTimer = 0;
    CRect paintRect;
    // What OnCreate answers; -1 refuses the window and makes creation fail.
    int createResult = 0;
    // While set, OnClose leaves out the base call, so the window survives a request to close.
    bool vetoClose = false;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Covers WM_APP up to WM_APP + 0xFFF. These messages end here and never reach the base
        // class, so the tests can use the whole range without side effects.
        if (message >= WM_APP && message < WM_APP + 0x1000) {
            appMessages.push_back(message);
            appThreads.push_back(std::this_thread::get_id());
            // Doubling wParam gives the sender an answer that differs from the 0 of an unhandled
            // message: 21 comes back as 42.
            return static_cast<LRESULT>(wParam * 2);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int OnCreate(LPCREATESTRUCT cs) override
    {
        // The name may be null, and a std::string must not be built from a null pointer.
        calls.push_back("create:" + std::string(cs->lpszName ? cs->lpszName : ""));
        return createResult;
    }
    void OnDestroy() override { calls.push_back("destroy"); }
    void OnSize(UINT, int cx, int cy) override { sizes.emplace_back(cx, cy); }
    void OnTimer(UINT_PTR id) override
    {
        ++timerTicks;
        lastTimer = id;
    }
    BOOL OnEraseBkgnd(CDC*) override
    {
        calls.push_back("erase");
        // TRUE tells the caller that the background has been dealt with.
        return TRUE;
    }
    void OnPaint() override
    {
        calls.push_back("paint");
        paintRect = GetPaintRect();
        // Qt lets a painter draw on a widget only during its paint event, so this handler depends
        // on being called from inside one. The red square covers pixels 0 to 9 each way, and the
        // PNG check looks for it there.
        QPainter painter(GetWidget());
        painter.fillRect(0, 0, 10, 10, QColor(255, 0, 0));
    }
    void OnLButtonDown(UINT flags, CPoint p) override
    {
        // Logged as "ldown:x,y:flags", so one string comparison checks position and modifier keys
        // together.
        calls.push_back("ldown:" + std::to_string(p.x) + "," + std::to_string(p.y) + ":" + std::to_string(flags));
    }
    void OnChar(UINT ch, UINT, UINT) override { calls.push_back("char:" + std::to_string(ch)); }
    void OnKeyDown(UINT key, UINT, UINT) override { calls.push_back("key:" + std::to_string(key)); }
    void OnClose() override
    {
        calls.push_back("close");
        // The base handler is what destroys the window.
        if (!vetoClose)
            CWnd::OnClose();
    }
};

class WndTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(WndTest, HandlesNameLiveWindowsOnlyAndAreNeverReused)
{
    RecordingWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, "Test", "A", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 80), nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, "Test", "B", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 80), nullptr, 0));
    // Kept as a copy, because the object gives null once its window is gone and the stale value is
    // needed for the checks below.
    const HWND ha = a.GetSafeHwnd();
    EXPECT_NE(ha, nullptr);
    EXPECT_NE(ha, b.GetSafeHwnd());
    EXPECT_EQ(CWnd::FromHandle(ha), &a);
    EXPECT_TRUE(IsWindow(ha));
    EXPECT_EQ(a.GetClassName(), CString("Test"));

    EXPECT_TRUE(a.DestroyWindow());
    // The second call finds no window. The handler log further down shows "destroy" only once, so
    // the repeat does not notify again either.
    EXPECT_FALSE(a.DestroyWindow());
    EXPECT_EQ(a.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(ha));
    EXPECT_EQ(CWnd::FromHandle(ha), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"create:A", "destroy"}));

    RecordingWnd c;
    ASSERT_TRUE(c.CreateEx(0, "Test", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // A new window must not take over the old value, or a stale handle would suddenly name a
    // stranger.
    EXPECT_NE(c.GetSafeHwnd(), ha);
}

TEST_F(WndTest, CreateFailsWhenOnCreateRefusesOrAChildHasNoParent)
{
    RecordingWnd refused;
    refused.createResult = -1;
    EXPECT_FALSE(refused.CreateEx(0, "Test", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(refused.GetSafeHwnd(), nullptr);
    // The window already existed when OnCreate refused it, so it is torn down with the usual
    // notification even though CreateEx reports failure.
    EXPECT_EQ(refused.calls.back(), "destroy");

    RecordingWnd orphan;
    // WS_CHILD without a parent is refused, and the reason can be read with GetLastError.
    EXPECT_FALSE(orphan.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), nullptr, 5));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WndTest, ChildrenAreFoundByControlIdAndDestroyedWithTheirParent)
{
    RecordingWnd parent, child, grandchild, other;
    ASSERT_TRUE(parent.CreateEx(0, "", "P", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 99));
    ASSERT_TRUE(child.Create(nullptr, "C", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 1001));
    ASSERT_TRUE(grandchild.Create(nullptr, "G", WS_CHILD, CRect(0, 0, 20, 20), &child, 1002));
    ASSERT_TRUE(other.Create(nullptr, "O", WS_CHILD, CRect(0, 0, 20, 20), &parent, 1003));

    EXPECT_EQ(parent.GetDlgCtrlID(), 0);  // a top-level window's id is its menu
    EXPECT_EQ(child.GetDlgCtrlID(), 1001);
    EXPECT_EQ(parent.GetDlgItem(1001), &child);
    // The search goes below the direct children: 1002 belongs to a child of the child.
    EXPECT_EQ(parent.GetDlgItem(1002), &grandchild);
    EXPECT_EQ(parent.GetDlgItem(1003), &other);
    EXPECT_EQ(parent.GetDlgItem(4242), nullptr);
    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(grandchild.GetTopLevelParent(), &parent);
    EXPECT_TRUE(parent.IsChild(&grandchild));
    // Siblings share a parent, but neither is inside the other.
    EXPECT_FALSE(child.IsChild(&other));

    // The sign survives the trip through UINT: -42 is cast on the way in and cast back after
    // reading.
    parent.SetDlgItemInt(1003, static_cast<UINT>(-42));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(parent.GetDlgItemInt(1003, &ok)), -42);
    EXPECT_TRUE(ok);
    // Text with digits on either side of other characters is no number. Both "12x" and "x12" must
    // clear ok, so a partly parsed value is not taken for a valid one.
    parent.SetDlgItemText(1003, "12x");
    parent.GetDlgItemInt(1003, &ok);
    EXPECT_FALSE(ok);
    parent.SetDlgItemText(1003, "x12");
    parent.GetDlgItemInt(1003, &ok);
    EXPECT_FALSE(ok);

    // Read before the parent goes, since afterwards the object no longer knows its handle.
    const HWND hg = grandchild.GetSafeHwnd();
    parent.DestroyWindow();
    EXPECT_FALSE(IsWindow(hg));
    EXPECT_EQ(grandchild.GetSafeHwnd(), nullptr);
    // Destroying the parent reaches each level below it. The C++ objects live on the test's stack
    // and outlast their windows.
    EXPECT_EQ(child.calls, (std::vector<std::string>{"create:C", "destroy"}));
}

TEST_F(WndTest, PostedMessagesArriveOnTheUiThreadInOrderFromEveryThread)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND h = w.GetSafeHwnd();
    // Four threads with 300 messages each use the offsets 0 to 1199, which stay clear of the
    // closing marker at 0xFFF (4095).
    constexpr int kPerThread = 300;
    std::vector<std::thread> posters;
    std::atomic<int> failures{0};
    // The thread number is captured by value, because the loop variable changes while the threads
    // are running.
    for (UINT t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                if (!PostMessage(h, WM_APP + t * kPerThread + static_cast<UINT>(i), 0, 0))
                    ++failures;
        });
    // Joining first makes sure that all 1200 posts are queued before the marker, which is why the
    // marker can be expected last.
    for (auto& t : posters)
        t.join();
    // Posts from the UI thread itself join the same queue, behind the others.
    ASSERT_TRUE(w.PostMessage(WM_APP + 0xFFF));
    EXPECT_EQ(w.appMessages.size(), 0u);  // nothing runs before the loop does
    ASSERT_TRUE(RunUntil([&] { return w.appMessages.size() == 4 * kPerThread + 1; }));
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(w.appMessages.back(), WM_APP + 0xFFF);
    // The next message number expected from each thread. Threads may interleave freely; only the
    // order within one thread is fixed.
    std::vector<int> next(4, 0);
    // Stops one short of the end to leave out the marker.
    for (size_t i = 0; i + 1 < w.appMessages.size(); ++i) {
        // The offset holds both the sender and its counter: 605 is message 5 of thread 2, as 605 /
        // 300 = 2 with remainder 5.
        const UINT offset = w.appMessages[i] - WM_APP;
        const UINT thread = offset / kPerThread;
        // Must stop the test on failure, since the value indexes a vector of four on the next
        // line.
        ASSERT_LT(thread, 4u);
        EXPECT_EQ(offset % kPerThread, static_cast<UINT>(next[thread]++)) << "out of order from thread " << thread;
    }
    for (auto id : w.appThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(WndTest, PostingToADestroyedWindowFailsAndQueuedMessagesAreDropped)
{
    auto w = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(w->CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND h = w->GetSafeHwnd();
    // Queued while the window is alive, but the loop does not run before the window is destroyed.
    ASSERT_TRUE(PostMessage(h, WM_APP + 1, 0, 0));
    w->DestroyWindow();
    EXPECT_EQ(w->appMessages.size(), 0u);

    // The poster learns the window is gone and still owns its data.
    std::atomic<BOOL> posted{TRUE};
    std::atomic<DWORD> error{0};
    // The error is read on the posting thread, straight after the failed call, so no other call
    // comes between.
    std::thread([&] {
        posted = PostMessage(h, WM_APP + 2, 0, 0);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(posted.load());
    EXPECT_EQ(error.load(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(w->PostMessage(WM_APP + 3));
    // A delivered message would have answered 2, twice its wParam of 1, so 0 shows that the
    // handler did not run.
    EXPECT_EQ(SendMessage(h, WM_APP + 4, 1, 0), 0);

    // Gives the message queued before the destruction its chance to turn up; it must not.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->appMessages.size(), 0u);
}

TEST_F(WndTest, SendFromAnotherThreadRunsOnTheUiThreadAndReturnsTheResult)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // On the UI thread itself the call runs the handler directly, with no need to pump.
    EXPECT_EQ(w.SendMessage(WM_APP + 7, 21), 42);
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        result = SendMessage(w.GetSafeHwnd(), WM_APP + 8, 50, 0);
        done = true;
    });
    // The sender waits in SendMessage until this thread has handled the message, so the loop has
    // to run before the join. Joining first would leave both threads waiting for each other.
    ASSERT_TRUE(RunUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(result.load(), 100);
    // The first entry comes from the direct call above, the second from the other thread.
    ASSERT_EQ(w.appThreads.size(), 2u);
    EXPECT_EQ(w.appThreads[1], std::this_thread::get_id());
}

TEST_F(WndTest, MappedMessagesCommandsAndNotificationsReachTheirHandlers)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    int commands = 0, clicks = 0;
    w.MapMessage(WM_USER + 5, [](WPARAM wp, LPARAM lp) { return static_cast<LRESULT>(wp + lp); });
    w.MapCommand(40001, [&] { ++commands; });
    // The handler is tied to both the notification code and the control id. Plain BN_CLICKED from
    // the same control, sent below, must not count, so clicks ends at 1.
    w.MapControl(BN_CLICKED + 7, 1001, [&] { ++clicks; });
    w.MapNotify(NM_DBLCLK, 1002, [](NMHDR*, LRESULT* r) { *r = 77; });
    EXPECT_EQ(w.SendMessage(WM_USER + 5, 3, 4), 7);
    // A message without an entry in the map falls through to the default answer, 0.
    EXPECT_EQ(w.SendMessage(WM_USER + 6, 3, 4), 0);
    // WM_COMMAND carries the id in the low word and the notification code in the high word. A high
    // word of 0 stands for a menu command here.
    w.SendMessage(WM_COMMAND, MAKELONG(40001, 0), 0);
    w.SendMessage(WM_COMMAND, MAKELONG(1001, BN_CLICKED + 7), 0);
    w.SendMessage(WM_COMMAND, MAKELONG(1001, BN_CLICKED), 0);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(clicks, 1);
    // The fields are the sending window, its id and the code. The handler answers through its
    // LRESULT pointer, and that value becomes the result of SendMessage.
    NMHDR header{nullptr, 1002, NM_DBLCLK};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&header)), 77);
}

TEST_F(WndTest, TimersFireUntilKilled)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(w.SetTimer(17, 5), 17u);
    // Waiting for three ticks shows that the timer repeats and is not a single shot.
    ASSERT_TRUE(RunUntil([&] { return w.timerTicks >= 3; }));
    EXPECT_EQ(w.lastTimer, 17u);
    EXPECT_TRUE(w.KillTimer(17));
    EXPECT_FALSE(w.KillTimer(17));
    // No tick may arrive after KillTimer, even when the loop runs again.
    const int ticks = w.timerTicks;
    QCoreApplication::processEvents();
    EXPECT_EQ(w.timerTicks, ticks);

    CWnd none;
    // Without a window there is nothing to attach a timer to, and the answer is 0.
    EXPECT_EQ(none.SetTimer(1, 5), 0u);
}

// As BeginPaint validates after WM_ERASEBKGND, a window that invalidates
// itself in its erase handler is painted once, not again and again.
TEST_F(WndTest, AnInvalidationWhileErasingAsksForNoFurtherPaint)
{
    // Invalidates the whole window and then a part of it from inside the erase handler, to cover
    // both forms of the call.
    struct SelfInvalidating : RecordingWnd {
        BOOL OnEraseBkgnd(CDC* dc) override
        {
            Invalidate(FALSE);
            CRect part(0, 0, 5, 5);
            InvalidateRect(&part, FALSE);
            return RecordingWnd::OnEraseBkgnd(dc);
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 90), nullptr, 0));
    // Lets the first paint caused by showing the window pass, so that the log below holds only the
    // paint asked for next.
    ASSERT_TRUE(RunUntil([&] { return !w.calls.empty(); }));
    w.calls.clear();
    w.Invalidate();
    ASSERT_TRUE(RunUntil([&] { return !w.calls.empty(); }));
    // Thirty further rounds give an unwanted second paint time to appear. The exact comparison
    // then allows one erase and one paint only.
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"erase", "paint"}));
    // Outside a paint the same call still asks for one.
    w.calls.clear();
    w.Invalidate(FALSE);
    ASSERT_TRUE(RunUntil([&] { return !w.calls.empty(); }));
    w.DestroyWindow();
}

TEST_F(WndTest, ResizeSendsSizeAndPaintRunsEraseThenPaint)
{
    qm::test::TempFolder dir;
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 120, 90), nullptr, 0));
    // Creation alone already reports a size.
    ASSERT_FALSE(w.sizes.empty());
    EXPECT_EQ(w.sizes.back(), CSize(120, 90));
    w.MoveWindow(5, 6, 200, 150);  // hidden: the size still arrives at once
    EXPECT_EQ(w.sizes.back(), CSize(200, 150));
    CRect client;
    w.GetClientRect(client);
    // The client rectangle starts at 0,0 wherever the window was moved, here to 5,6.
    EXPECT_EQ(client, CRect(0, 0, 200, 150));

    w.ShowWindow(SW_SHOW);
    EXPECT_TRUE(w.IsWindowVisible());
    w.calls.clear();
    w.Invalidate();
    w.UpdateWindow();
    ASSERT_TRUE(RunUntil([&] { return !w.calls.empty(); }));
    ASSERT_GE(w.calls.size(), 2u);
    EXPECT_EQ(w.calls[0], "erase");
    EXPECT_EQ(w.calls[1], "paint");
    EXPECT_EQ(w.paintRect, CRect(0, 0, 200, 150));

    // SWP_NOMOVE makes the two zeros for the position count for nothing; only the size is applied.
    w.SetWindowPos(nullptr, 0, 0, 300, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(w.sizes.back(), CSize(300, 100));

    const std::string png = (dir / "window.png").string();
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&w, png));
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(300, 100));
    // OnPaint fills just the 10 by 10 corner, so a point inside it must be red and one well
    // outside must not. That shows the picture holds what the handler drew.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(50, 50), QColor(255, 0, 0));
}

TEST_F(WndTest, MouseKeysAndCloseArriveAsMessages)
{
    RecordingWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    // Drops what creation and showing have logged.
    w.calls.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), QPointF(12, 34), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QCoreApplication::sendEvent(w.GetWidget(), &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(w.GetWidget(), &key);
    // One Qt key event gives two messages: the key code 65, which is the same for "a" and "A", and
    // then the character 97 taken from the event's text.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"ldown:12,34:" + std::to_string(MK_LBUTTON | MK_SHIFT), "key:65",
                                                 "char:97"}));

    w.vetoClose = true;
    // Closing the widget from Qt's side has to go through OnClose as well, or the veto would be
    // passed over.
    w.GetWidget()->close();
    EXPECT_TRUE(IsWindow(w.GetSafeHwnd()));
    w.vetoClose = false;
    w.SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(w.GetSafeHwnd()) || w.GetSafeHwnd());
}

TEST_F(WndTest, TextEnabledVisibleAndStylesFollowTheWindow)
{
    CWnd parent, w;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(w.Create(nullptr, "Hello", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_BORDER, CRect(1, 2, 30, 40),
                         &parent, 7));
    CString text;
    w.GetWindowText(text);
    EXPECT_EQ(text, CString("Hello"));
    w.SetWindowText("Grüße");
    w.GetWindowText(text);
    EXPECT_EQ(text, CString("Grüße"));
    // The length counts UTF-8 bytes and not letters: G, r and e take one each, ü and ß two each,
    // together 7.
    EXPECT_EQ(w.GetWindowTextLength(), 7);
    char small[4];
    // Three bytes would split the ü: the copy stops before it.
    EXPECT_EQ(w.GetWindowText(small, 4), 2);
    EXPECT_STREQ(small, "Gr");

    EXPECT_FALSE(w.IsWindowEnabled());
    EXPECT_TRUE(w.GetStyle() & WS_DISABLED);
    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded.
    EXPECT_TRUE(w.EnableWindow(TRUE));  // it was disabled
    EXPECT_TRUE(w.IsWindowEnabled());
    EXPECT_FALSE(w.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(w.GetStyle() & WS_BORDER);
    EXPECT_FALSE(w.IsWindowVisible());  // its parent is hidden
    parent.ShowWindow(SW_SHOW);
    EXPECT_TRUE(w.IsWindowVisible());
    // The first argument is removed and the second added. The result tells whether the style
    // changed, so adding WS_HSCROLL again below gives FALSE.
    EXPECT_TRUE(w.ModifyStyle(WS_BORDER, WS_HSCROLL));
    EXPECT_FALSE(w.GetStyle() & WS_BORDER);
    EXPECT_TRUE(w.GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(w.ModifyStyle(0, WS_HSCROLL));
    // Taking the style bit away hides the window just as ShowWindow would.
    w.ModifyStyle(WS_VISIBLE, 0);
    EXPECT_FALSE(w.IsWindowVisible());

    CRect r;
    w.GetWindowRect(r);
    CPoint p(r.left, r.top);
    w.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(0, 0));
    // The size is right minus left and bottom minus top: 30 - 1 = 29 and 40 - 2 = 38.
    EXPECT_EQ(r.Size(), CSize(29, 38));
    CPoint q(3, 4);
    w.ClientToScreen(&q);
    // Client and screen coordinates differ only by the window's corner, so 3,4 lands 3 to the
    // right of it and 4 below.
    EXPECT_EQ(q, CPoint(r.left + 3, r.top + 4));
}

TEST_F(WndTest, DisablingAnOwnerLeavesItsOwnedWindowsAndTheirFocusAlone)
{
    CWnd owner, owned, field, child;
    ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &owner, 1));
    // A popup given a parent is owned by it and is not its child. Disabling the owner must reach
    // the child above but not this window, as a dialog has to stay usable while its owner is
    // blocked.
    ASSERT_TRUE(owned.CreateEx(0, "", "Owned", WS_POPUP | WS_CAPTION, CRect(20, 20, 120, 120), &owner, 0));
    ASSERT_TRUE(field.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 40, 20), &owned, 2));
    owner.ShowWindow(SW_SHOW);
    owned.ShowWindow(SW_SHOW);
    // A plain widget takes no focus by default, so the policy must be set before SetFocus.
    field.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    field.SetFocus();
    // Only compared with the value after disabling, so the test does not depend on which widget
    // holds the focus.
    QWidget* focusBefore = owned.GetWidget()->focusWidget();
    owner.EnableWindow(FALSE);
    EXPECT_FALSE(owner.IsWindowEnabled());
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_TRUE(owned.IsWindowEnabled());
    EXPECT_TRUE(field.IsWindowEnabled());
    EXPECT_EQ(owned.GetWidget()->focusWidget(), focusBefore);
    owner.EnableWindow(TRUE);
    EXPECT_TRUE(child.IsWindowEnabled());
    EXPECT_TRUE(owned.IsWindowEnabled());
    // The owned window goes first, while its owner still exists.
    owned.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace wnd_test
