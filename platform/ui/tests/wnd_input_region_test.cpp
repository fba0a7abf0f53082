// WM_ENABLE, the pre-translation walk of real input and window regions.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_region.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_class.h"
#include "ui_test_support.h"

namespace wnd_input_region_test {

// Synthetic Qt events and sent messages go into small test windows, and the tests check which
// handlers ran, in which order and with which values. LoggingWnd appends a line per call to this
// shared log, so the tests clear it just before the step they examine. Painting is checked by
// rendering widgets into images and reading single pixels. Other windows record their cursor
// requests or owner-draw states in members of their own. The last test covers how window text is
// cut to fit short buffers.
std::vector<std::string> g_log;

class LoggingWnd : public CWnd {
public:
    explicit LoggingWnd(std::string name) : m_name(std::move(name)) {}
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // An entry reads name, "pre", message number and screen position, with ":target" added if
        // the message is addressed to m_target and not to the window doing the logging.
        g_log.push_back(m_name + ":pre:" + std::to_string(msg->message) + ":" + std::to_string(msg->pt.x) + "," +
                        std::to_string(msg->pt.y) + (msg->hwnd == m_target ? ":target" : ""));
        // A nonzero result swallows the message. The default m_swallow of 0 is WM_NULL, so
        // ordinary input passes.
        return msg->message == m_swallow;
    }
    void OnLButtonDown(UINT, CPoint point) override
    {
        g_log.push_back(m_name + ":down:" + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    void OnChar(UINT ch, UINT, UINT) override { g_log.push_back(m_name + ":char:" + std::to_string(ch)); }
    void OnEnable(BOOL enable) override
    {
        g_log.push_back(m_name + ":enable:" + std::to_string(enable));
        CWnd::OnEnable(enable);
    }
    void OnPaint() override
    {
        // The solid red fill lets a test tell painted from unpainted areas by one pixel.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(client);
        dc.FillSolidRect(client, RGB(200, 0, 0));
    }
    std::string m_name;
    HWND m_target = nullptr;
    UINT m_swallow = 0;
};

TEST(WindowEnable, AnnouncesOnlyChanges)
{
    qm::platform::ui::EnsureApplication();
    LoggingWnd w("w");
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    g_log.clear();
    // EnableWindow() returns whether the window was disabled before the call, not whether the call
    // succeeded. The second and fourth calls change nothing and so must not appear in the log.
    EXPECT_FALSE(w.EnableWindow(FALSE));  // was enabled
    EXPECT_TRUE(w.EnableWindow(FALSE));
    EXPECT_TRUE(w.EnableWindow(TRUE));
    w.EnableWindow(TRUE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"w:enable:0", "w:enable:1"}));
    w.DestroyWindow();
}

TEST(PreTranslateMessage, WalksFromTheTargetToItsTopLevelWindow)
{
    qm::platform::ui::EnsureApplication();
    LoggingWnd top("top"), child("child"), grandchild("grandchild");
    ASSERT_TRUE(top.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(100, 60, 300, 260), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 150), &top, 1));
    ASSERT_TRUE(grandchild.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 100), &child, 2));
    // All three windows compare with the grandchild's handle, which shows that the message keeps
    // its original target while it walks up through the parents.
    for (LoggingWnd* w : {&top, &child, &grandchild})
        w->m_target = grandchild.GetSafeHwnd();
    g_log.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 8), QPointF(7, 8), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(grandchild.GetWidget(), &press);
    // The expected position is computed from the client point. With the windows where they were
    // created and without borders, that is 100+10+5+7 = 122 across and 60+10+5+8 = 83 down, not
    // the 7,8 the event gives as its global position.
    CPoint screen(7, 8);
    grandchild.ClientToScreen(&screen);
    const std::string at = std::to_string(screen.x) + "," + std::to_string(screen.y) + ":target";
    // 513 is WM_LBUTTONDOWN. The handler entry comes last, so the whole walk is over before the
    // target acts on the message.
    EXPECT_EQ(g_log, (std::vector<std::string>{"grandchild:pre:513:" + at, "child:pre:513:" + at,
                                               "top:pre:513:" + at, "grandchild:down:7,8"}));

    // A parent that swallows the message stops the walk and the handler.
    child.m_swallow = WM_CHAR;
    g_log.clear();
    // One key press with text yields two messages, WM_KEYDOWN and then WM_CHAR, and each takes its
    // own walk.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QCoreApplication::sendEvent(grandchild.GetWidget(), &key);
    // Entries 0 to 2 are the full WM_KEYDOWN walk, and 3 and 4 the WM_CHAR walk up to the child
    // that swallows it. The assertion protects the indexing below.
    ASSERT_GE(g_log.size(), 5u);
    EXPECT_EQ(g_log[0].rfind("grandchild:pre:256:", 0), 0u);  // WM_KEYDOWN
    EXPECT_EQ(g_log[2].rfind("top:pre:256:", 0), 0u);
    EXPECT_EQ(g_log[3].rfind("grandchild:pre:258:", 0), 0u);  // WM_CHAR
    EXPECT_EQ(g_log[4].rfind("child:pre:258:", 0), 0u);
    // 98 is the character code of "b"; the swallowed message must not reach the target's OnChar().
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "grandchild:char:98"), 0);

    // Sent messages are not pre-translated.
    g_log.clear();
    // MAKELONG puts x in the low word and y in the high word, so the handler sees 1,2. The log
    // must hold no "pre" entry.
    grandchild.SendMessage(WM_LBUTTONDOWN, 0, MAKELONG(1, 2));
    EXPECT_EQ(g_log, (std::vector<std::string>{"grandchild:down:1,2"}));
    top.DestroyWindow();
}

TEST(WindowRegion, ClipsPaintingAndTheMouse)
{
    qm::platform::ui::EnsureApplication();
    LoggingWnd w("w");
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    CRgn left;
    left.CreateRectRgn(0, 0, 30, 40);
    EXPECT_NE(w.SetWindowRgn(&left, TRUE), 0);
    left.SetRectRgn(0, 0, 1, 1);  // the window kept its own copy
    CRgn copy;
    // GetWindowRgn() copies into an existing region, so one has to be created first, even if
    // empty.
    copy.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(w.GetWindowRgn(&copy), SIMPLEREGION);
    CRect box;
    copy.GetRgnBox(box);
    EXPECT_EQ(box, CRect(0, 0, 30, 40));
    // The right and bottom edges are exclusive: a region from 0 to 30 contains x = 29 but not x =
    // 30.
    EXPECT_TRUE(w.GetWidget()->mask().contains(QPoint(29, 39)));
    EXPECT_FALSE(w.GetWidget()->mask().contains(QPoint(30, 0)));

    QImage shot(60, 40, QImage::Format_ARGB32);
    // Starting from full transparency makes alpha 0 mean that nothing was painted there.
    shot.fill(Qt::transparent);
    w.GetWidget()->render(&shot);
    EXPECT_EQ(QColor(shot.pixel(10, 20)), QColor(200, 0, 0));
    EXPECT_EQ(qAlpha(shot.pixel(50, 20)), 0);  // outside the region nothing is painted

    // An empty region shows nothing at all (Qt alone would take it for none).
    CRgn empty;
    empty.CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(w.SetWindowRgn(&empty, TRUE), 0);
    // An empty region and no region are different states: NULLREGION here, RGN_ERROR once the
    // region is taken away below.
    EXPECT_EQ(w.GetWindowRgn(&copy), NULLREGION);
    // The image still holds the red pixels of the first rendering and has to be cleared before it
    // can show that nothing is painted now.
    shot.fill(Qt::transparent);
    w.GetWidget()->render(&shot);
    EXPECT_EQ(qAlpha(shot.pixel(10, 20)), 0);

    EXPECT_NE(w.SetWindowRgn(nullptr, TRUE), 0);
    EXPECT_EQ(w.GetWindowRgn(&copy), RGN_ERROR);
    w.DestroyWindow();
}

}  // namespace wnd_input_region_test

namespace wnd_input_region_test {

class CursorWnd : public CWnd {
public:
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override
    {
        seen.push_back({window == this, hitTest, message});
        // Two paths: the base class picks the cursor of the window's class, or the window sets its
        // own and returns TRUE to end the search.
        if (!ownCursor)
            return CWnd::OnSetCursor(window, hitTest, message);
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    }
    struct Seen {
        bool self;
        UINT hitTest, message;
    };
    std::vector<Seen> seen;
    bool ownCursor = true;
};

TEST(WindowCursor, SetCursorChoosesTheWindowsOwnCursor)
{
    qm::platform::ui::EnsureApplication();
    WNDCLASS wc{};
    wc.lpszClassName = "QmHandCursorTest";
    wc.hCursor = LoadCursor(nullptr, IDC_HAND);
    // The class must be registered before the CreateEx() call that names it, since the window
    // takes its hand cursor from there.
    ASSERT_TRUE(AfxRegisterClass(&wc));
    CursorWnd own, byClass;
    ASSERT_TRUE(own.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(byClass.CreateEx(0, "QmHandCursorTest", "", WS_POPUP | WS_VISIBLE, CRect(60, 0, 110, 50), nullptr, 0));
    byClass.ownCursor = false;
    for (CursorWnd* w : {&own, &byClass}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->GetWidget(), &move);
        // One mouse move must ask exactly once. The assertion also guards the access to seen[0].
        ASSERT_EQ(w->seen.size(), 1u);
        EXPECT_TRUE(w->seen[0].self);
        EXPECT_EQ(w->seen[0].hitTest, static_cast<UINT>(HTCLIENT));
        EXPECT_EQ(w->seen[0].message, WM_MOUSEMOVE);
    }
    EXPECT_EQ(own.GetWidget()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(byClass.GetWidget()->cursor().shape(), Qt::PointingHandCursor);
    // SetCursor() called within OnSetCursor() changed the cursor of that window's widget, as the
    // shapes above show, and left the global one unset.
    EXPECT_EQ(GetCursor(), nullptr);  // the application's cursor stays as it was
    own.DestroyWindow();
    byClass.DestroyWindow();
}

}  // namespace wnd_input_region_test

namespace wnd_input_region_test {

class FacedButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        states.push_back(item->itemState);
        EXPECT_EQ(item->CtlType, ODT_BUTTON);
        EXPECT_EQ(item->hwndItem, GetSafeHwnd());
        CDC* dc = CDC::FromHandle(item->hDC);
        // The fill colour depends on the selected bit, so the rendered pixel proves that the state
        // reached the drawing code.
        dc->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(0, 0, 200) : RGB(200, 0, 0));
    }
    std::vector<UINT> states;
};

TEST(OwnerDraw, ButtonsDrawTheirFaceThroughTheirParent)
{
    qm::platform::ui::EnsureApplication();
    LoggingWnd parent("parent");
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 60), nullptr, 0));
    FacedButton button;
    ASSERT_TRUE(button.Create("Face", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &parent, 12));
    // The image has the button's size, 60-10 by 40-10, which puts (25, 15) at its centre.
    QImage shot(50, 30, QImage::Format_RGB32);
    button.GetWidget()->render(&shot);
    ASSERT_FALSE(button.states.empty());
    // The latest state is looked at, and masked, so that other bits such as focus do not affect
    // the result.
    EXPECT_EQ(button.states.back() & (ODS_SELECTED | ODS_DISABLED), 0u);
    EXPECT_EQ(QColor(shot.pixel(25, 15)), QColor(200, 0, 0));
    button.EnableWindow(FALSE);
    // The pressed look is set directly on the Qt button, since a disabled one would not react to a
    // mouse press. Both bits must then arrive together.
    static_cast<QAbstractButton*>(button.GetWidget())->setDown(true);
    button.GetWidget()->render(&shot);
    EXPECT_EQ(button.states.back() & (ODS_SELECTED | ODS_DISABLED), ODS_SELECTED | ODS_DISABLED);
    EXPECT_EQ(QColor(shot.pixel(25, 15)), QColor(0, 0, 200));
    // A plain push button still paints itself.
    CButton plain;
    ASSERT_TRUE(plain.Create("Plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &parent, 13));
    parent.DestroyWindow();
}

}  // namespace wnd_input_region_test

namespace wnd_input_region_test {

TEST(WindowText, ShortBuffersAreCutAtACharacterBoundary)
{
    qm::platform::ui::EnsureApplication();
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, "", "Grüße", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));  // G r ü(2) ß(2) e
    const struct {
        // Sizes are bytes and include the terminating zero. Size 4 leaves three bytes, "Gr" and
        // half of "ü", so the text is cut back to "Gr"; size 5 has room for the whole "ü". Size 8
        // is the first that holds all seven bytes.
        int size;
        const char* expected;
    } cases[] = {{1, ""}, {3, "Gr"}, {4, "Gr"}, {5, "Grü"}, {6, "Grü"}, {7, "Grüß"}, {8, "Grüße"}, {20, "Grüße"}};
    for (const auto& c : cases) {
        char buffer[32];
        // Filling with "x" leaves no zero in the buffer, so the comparison relies on the
        // terminator GetWindowText() writes itself.
        std::memset(buffer, 'x', sizeof buffer);
        const int copied = w.GetWindowText(buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        // The returned count leaves out the terminator and matches the shortened text, not the
        // full length.
        EXPECT_EQ(copied, static_cast<int>(std::strlen(c.expected))) << c.size;
    }
    // The length is in bytes: five characters, two of them taking two bytes each, make 7.
    EXPECT_EQ(w.GetWindowTextLength(), 7);
    w.DestroyWindow();
}

}  // namespace wnd_input_region_test
