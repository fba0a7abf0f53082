/*
 * Checks how a CWnd object takes over the window of a placeholder control, and how a tool tip
 * follows the mouse over controls. A Recorder as parent, with three labels in it, notes the
 * commands and notices that reach it and supplies tip text on request. The take-over tests compare
 * what the new object holds with what the placeholder was given. The tip tests run on the same
 * windows without a real mouse or clock: Move relays a hand-made mouse message, and Tick then
 * sends the timer message that lets the tip show, in that order.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "ui_test_support.h"

namespace subclass_tool_tip_test {

class Recorder : public CWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands;  // (id, code)
    std::vector<NMHDR> notices;
    std::string answer = "callback text";
    BOOL OnCommand(WPARAM wp, LPARAM) override
    {
        commands.emplace_back(LOWORD(wp), HIWORD(wp));
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        notices.push_back(*header);
        if (header->code == TTN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMTTDISPINFO*>(lp);
            // Cuts an answer that is too long for the fixed buffer and still ends it with a zero.
            // The "%s" keeps a percent sign in the answer from being read as a format.
            snprintf(info->szText, sizeof info->szText, "%s", answer.c_str());
        }
        *result = 0;
        return TRUE;
    }
    int Count(UINT code) const
    {
        int n = 0;
        for (const NMHDR& h : notices)
            n += h.code == code ? 1 : 0;
        return n;
    }
};

// A control class that adjusts its creation and reads its placeholder's text.
class TakingOver : public CWnd {
public:
    DWORD addStyle = 0;
    BOOL refuse = FALSE;
    int preCreateCalls = 0;
    int preSubclassCalls = 0;
    CString textSeen;
    // Changes the requested style and width before the window exists: a request 40 wide is created
    // 50 wide. Returning FALSE stops the creation.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        ++preCreateCalls;
        cs.style |= static_cast<LONG>(addStyle);
        cs.cx += 10;
        return !refuse;
    }
    // Reads the text here, rather than after the take-over, to show that the placeholder's text is
    // already in place when this hook runs.
    void PreSubclassWindow() override
    {
        ++preSubclassCalls;
        GetWindowText(textSeen);
    }
};

class CountingButton : public CButton {
public:
    int preSubclassCalls = 0;
    void PreSubclassWindow() override { ++preSubclassCalls; }
};

class SubclassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
        // Label i + 1 gets id 101 + i and a place 30 lower than the one before: label 2 has id 102
        // and the rectangle (10, 40, 110, 60), which the take-over test expects.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(statics[i].Create(("label " + std::to_string(i + 1)).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER,
                                          CRect(10, 10 + 30 * i, 110, 30 + 30 * i), &parent, 101 + i));
    }
    void TearDown() override { parent.DestroyWindow(); }
    Recorder parent;
    CStatic statics[3];
};

TEST_F(SubclassTest, PreCreateWindowShapesOrStopsTheCreation)
{
    TakingOver window;
    window.addStyle = WS_BORDER;
    ASSERT_TRUE(window.Create("", "x", WS_CHILD, CRect(0, 0, 40, 20), &parent, 7));
    EXPECT_EQ(window.preCreateCalls, 1);
    EXPECT_TRUE(window.GetStyle() & WS_BORDER);
    CRect r;
    window.GetClientRect(r);
    EXPECT_EQ(r.Width(), 50);

    // A refused creation must leave no trace: no handle, and no child under the id asked for.
    TakingOver refused;
    refused.refuse = TRUE;
    EXPECT_FALSE(refused.Create("", "x", WS_CHILD, CRect(0, 0, 40, 20), &parent, 8));
    EXPECT_EQ(refused.GetSafeHwnd(), nullptr);
    EXPECT_EQ(parent.GetDlgItem(8), nullptr);

    // The standard controls ask too.
    class WideButton : public CButton {
    public:
        BOOL PreCreateWindow(CREATESTRUCT& cs) override
        {
            cs.cx = 77;
            return TRUE;
        }
    } button;
    ASSERT_TRUE(button.Create("b", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 40, 20), &parent, 9));
    button.GetClientRect(r);
    EXPECT_EQ(r.Width(), 77);
}

TEST_F(SubclassTest, TakesOverThePlaceholdersIdPlaceTextAndZOrder)
{
    // Noted first, because the placeholder's object has lost its handle after the take-over.
    const HWND old = statics[1].GetSafeHwnd();
    TakingOver window;
    ASSERT_TRUE(window.SubclassDlgItem(102, &parent));
    EXPECT_EQ(window.preCreateCalls, 0);  // the window is the placeholder's, as it was
    EXPECT_EQ(window.preSubclassCalls, 1);
    EXPECT_EQ(window.textSeen, CString("label 2"));
    EXPECT_EQ(parent.GetDlgItem(102), &window);
    EXPECT_EQ(statics[1].GetSafeHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(old));
    CRect r;
    window.GetWindowRect(r);
    // GetWindowRect answers in screen coordinates; the rectangle given in SetUp was in the
    // parent's.
    parent.ScreenToClient(r);
    EXPECT_EQ(r, CRect(10, 40, 110, 60));
    EXPECT_TRUE(window.GetStyle() & SS_CENTER);  // the static's style bits travel too
    // The new window must sit between the other two labels; appended as a fresh child it would
    // come last.
    const std::vector<CWnd*> order = parent.GetChildren();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &statics[0]);
    EXPECT_EQ(order[1], &window);
    EXPECT_EQ(order[2], &statics[2]);
}

TEST_F(SubclassTest, RefusesWhatItCannotTakeOver)
{
    TakingOver window;
    EXPECT_FALSE(window.SubclassDlgItem(555, &parent));          // no such child
    EXPECT_FALSE(window.SubclassWindow(nullptr));
    EXPECT_FALSE(statics[0].SubclassWindow(statics[0].GetSafeHwnd()));  // itself
    EXPECT_FALSE(statics[0].SubclassWindow(statics[1].GetSafeHwnd()));  // has a window already
    // The refused attempts leave both sides as they were: the second label keeps its window and no
    // child is lost.
    EXPECT_NE(statics[1].GetSafeHwnd(), nullptr);
    EXPECT_EQ(parent.GetChildren().size(), 3u);
}

TEST_F(SubclassTest, ATakenOverButtonStaysAButtonThatReportsItsClicks)
{
    CButton placeholder;
    ASSERT_TRUE(placeholder.Create("Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(150, 10, 250, 40), &parent, 200));
    CountingButton button;
    ASSERT_TRUE(button.SubclassDlgItem(200, &parent));
    EXPECT_EQ(button.preSubclassCalls, 1);
    CString caption;
    button.GetWindowText(caption);
    EXPECT_EQ(caption, CString("Press"));
    button.Click();
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], std::make_pair(200u, static_cast<UINT>(BN_CLICKED)));
}

// A move over a button is the button's: Qt's button ignores it, and Qt
// would otherwise hand it to the parent as a move of the parent's own.
TEST_F(SubclassTest, AMoveOverAButtonStaysWithTheButton)
{
    class MoveCounter : public CButton {
    public:
        int moves = 0;
        void OnMouseMove(UINT flags, CPoint point) override
        {
            ++moves;
            CButton::OnMouseMove(flags, point);
        }
    } button;
    class ParentCounter : public CWnd {
    public:
        int moves = 0;
        void OnMouseMove(UINT, CPoint) override { ++moves; }
    } window;
    ASSERT_TRUE(window.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &window, 3));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the counts can be read without running the event loop.
    QCoreApplication::sendEvent(button.GetWidget(), &move);
    // Held buttons that did not press this button make no difference.
    QMouseEvent drag(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button.GetWidget(), &drag);
    EXPECT_EQ(button.moves, 2);
    EXPECT_EQ(window.moves, 0);
    window.DestroyWindow();
}

class ToolTipTest : public SubclassTest {
protected:
    void SetUp() override
    {
        // The parent and the labels come first, as the tip is created on the parent; TearDown goes
        // the other way round.
        SubclassTest::SetUp();
        ASSERT_TRUE(tip.Create(&parent, TTS_ALWAYSTIP | TTS_NOPREFIX));
    }
    void TearDown() override
    {
        tip.DestroyWindow();
        SubclassTest::TearDown();
    }
    // The point is in client coordinates of over, packed with x in the low and y in the high half
    // of the message's parameter.
    void Move(CWnd& over, CPoint point)
    {
        MSG msg{over.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELONG(point.x, point.y), 0, {0, 0}};
        tip.RelayEvent(&msg);
    }
    // Takes the place of the delay running out, so the tests need not wait.
    void Tick() { tip.SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer); }
    CToolTipCtrl tip;
};

TEST_F(ToolTipTest, AsksTheOwnerForCallbackTextWhenItShows)
{
    // Added without text, so the tip has to ask its owner when it shows; the second tool brings
    // its own text and causes no request.
    ASSERT_TRUE(tip.AddTool(&statics[0]));
    ASSERT_TRUE(tip.AddTool(&statics[1], "fixed & text"));
    EXPECT_EQ(tip.GetToolCount(), 2);

    Move(statics[0], CPoint(5, 5));
    EXPECT_FALSE(tip.IsShown());  // not before the delay
    Tick();
    ASSERT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.GetShownText(), CString("callback text"));
    ASSERT_EQ(parent.Count(TTN_GETDISPINFO), 1);
    // A reference into the vector, good until the next notice is recorded, which may move the
    // storage.
    const NMHDR& asked = parent.notices[0];
    EXPECT_EQ(asked.hwndFrom, tip.GetSafeHwnd());
    EXPECT_EQ(asked.idFrom, reinterpret_cast<UINT_PTR>(statics[0].GetSafeHwnd()));
    EXPECT_EQ(parent.Count(TTN_SHOW), 1);
    // Shown below the mouse.
    CRect r, s;
    tip.GetWindowRect(r);
    statics[0].GetWindowRect(s);
    // Both rectangles are in screen coordinates and the mouse was at (5, 5) in the label, so the
    // tip starts at the mouse's column and below its row.
    EXPECT_EQ(r.left, s.left + 5);
    EXPECT_GT(r.top, s.top + 5);

    // Moving within the tool changes nothing; onto the next tool shows its text.
    Move(statics[0], CPoint(50, 8));
    EXPECT_TRUE(tip.IsShown());
    Move(statics[1], CPoint(5, 5));
    EXPECT_FALSE(tip.IsShown());
    EXPECT_EQ(parent.Count(TTN_POP), 1);
    Tick();
    EXPECT_EQ(tip.GetShownText(), CString("fixed & text"));  // TTS_NOPREFIX keeps the ampersand
    EXPECT_EQ(parent.Count(TTN_GETDISPINFO), 1);

    // A click hides it, and it stays hidden over the same tool.
    MSG press{statics[1].GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5), 0, {0, 0}};
    tip.RelayEvent(&press);
    EXPECT_FALSE(tip.IsShown());
    Tick();
    EXPECT_FALSE(tip.IsShown());
    // The pop-up time ends a showing.
    Move(statics[0], CPoint(5, 5));
    Tick();
    EXPECT_TRUE(tip.IsShown());
    tip.SendMessage(WM_TIMER, CToolTipCtrl::kPopTimer);
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ToolTipTest, InactiveEmptyAndOutsideShowNothing)
{
    ASSERT_TRUE(tip.AddTool(&statics[0]));
    // In the label's client coordinates: the label is 100 wide, so x = 20 hits this tool and x =
    // 80 misses it.
    CRect half(0, 0, 50, 20);
    ASSERT_TRUE(tip.AddTool(&statics[2], "left half", &half, 5));
    tip.Activate(FALSE);
    Move(statics[0], CPoint(5, 5));
    Tick();
    EXPECT_FALSE(tip.IsShown());
    tip.Activate(TRUE);

    parent.answer.clear();  // an empty answer shows no tip
    Move(statics[2], CPoint(80, 5));  // outside the rectangle tool
    Move(statics[0], CPoint(5, 5));
    Tick();
    EXPECT_FALSE(tip.IsShown());

    Move(statics[2], CPoint(80, 5));
    Tick();
    EXPECT_FALSE(tip.IsShown());
    Move(statics[2], CPoint(20, 5));
    Tick();
    EXPECT_EQ(tip.GetShownText(), CString("left half"));
    // Removing the tool whose tip is showing also hides the tip; the other tool stays.
    tip.DelTool(&statics[2], 5);
    EXPECT_FALSE(tip.IsShown());
    EXPECT_EQ(tip.GetToolCount(), 1);
}

TEST_F(ToolTipTest, WrapsAtTheMaximumWidthAndResolvesPrefixes)
{
    CToolTipCtrl balloon;
    ASSERT_TRUE(balloon.Create(&parent, TTS_ALWAYSTIP | TTS_BALLOON));
    const std::string longText = "A &long text that cannot fit on one line of a narrow tip && wraps";
    ASSERT_TRUE(balloon.AddTool(&statics[0], longText.c_str()));
    // Answers the width set before, with -1 for none.
    EXPECT_EQ(balloon.SetMaxTipWidth(120), -1);
    EXPECT_EQ(balloon.GetMaxTipWidth(), 120);
    MSG move{statics[0].GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELONG(3, 3), 0, {0, 0}};
    balloon.RelayEvent(&move);
    balloon.SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
    ASSERT_TRUE(balloon.IsShown());
    // Without TTS_NOPREFIX a single ampersand is dropped and a doubled one becomes one: "A &long"
    // turns into "A long" and "&& wraps" into "& wraps".
    EXPECT_EQ(balloon.GetShownText(), CString("A long text that cannot fit on one line of a narrow tip & wraps"));
    CRect r;
    balloon.GetWindowRect(r);
    EXPECT_LE(r.Width(), 120);
    // At the full width of 120 this asks for more than 48 pixels of height.
    EXPECT_GT(r.Height(), 2 * r.Width() / 5);  // several lines
    // Painted: the body in the info colour.
    QImage image(balloon.GetWidget()->size(), QImage::Format_RGB32);
    balloon.GetWidget()->render(&image);
    const COLORREF info = GetSysColor(COLOR_INFOBK);
    // COLORREF keeps red in the lowest byte and QRgb in bits 16 to 23, so the expected value is
    // put together anew, and the alpha bits are masked off the pixel.
    EXPECT_EQ(image.pixelColor(r.Width() / 2, 4).rgb() & 0xFFFFFF,
              static_cast<QRgb>(GetRValue(info) << 16 | GetGValue(info) << 8 | GetBValue(info)));
    balloon.DestroyWindow();
}

}  // namespace subclass_tool_tip_test
