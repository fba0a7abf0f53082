// The charm bar: a window of the library's class "KoCharmBar" made by class
// name through the UI layer, driven by its messages and by real clicks, and
// drawn on its widget.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/Error.h"
#include "Ko/String.h"
#include "graphics_window_classes.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace charm_bar_test {

// Parent window that keeps a copy of each click notification sent to it, so a test can look at
// them after the mouse helper returns. Whole structures are stored, not pointers, because a
// notification's lParam is only good while it is being handled.
class Host : public CWnd {
public:
    std::vector<Ko::NMMOUSE> clicks;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        // A notification starts with an NMHDR, so the code can be read before the real type is
        // known. Only NM_CLICK is read as the larger NMMOUSE.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == NM_CLICK)
            clicks.push_back(*reinterpret_cast<const Ko::NMMOUSE*>(lParam));
        *result = 0;
        // TRUE marks the notification as handled, with the zero in result as its answer.
        return TRUE;
    }
};

class CharmBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);  // registered before counts as registered
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 80), nullptr, 0));
        // For a child window the menu argument carries the control's id, so 77 must come back as
        // hdr.idFrom in the click notifications.
        bar = CreateWindowEx(0, "KoCharmBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 40, host.GetSafeHwnd(),
                             reinterpret_cast<HMENU>(UINT_PTR{77}), nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
    }
    // Adds one text item and returns the message's answer, 0 on success. wParam picks the list: 0
    // for the left one, 1 for the right one. The string header is a local that info.text points
    // to, which works because SendMessage returns only after the bar has handled the message.
    LRESULT Add(bool right, int id, const char* text)
    {
        Ko::CharmBarItemInfo info{};
        info.version = 1;
        info.id = id;
        info.mask = Ko::CBIF_TEXT;
        KoString header{};
        Ko_CreateStringReference(text, static_cast<UINT>(std::strlen(text)), &header, &info.text);
        return SendMessage(bar, Ko::CBM_ADDITEM, right ? 1 : 0, reinterpret_cast<LPARAM>(&info));
    }
    // Shows or hides the item with this id. mask says that the state field counts, and stateMask
    // which of its bits to change. The answer is expected to be 1 for version 0 as well, although
    // that call has no effect.
    void SetVisible(int id, bool visible, int version = 1)
    {
        Ko::CharmBarItemInfo info{};
        info.version = version;
        info.id = id;
        info.mask = Ko::CBIF_STATE;
        info.state = visible ? Ko::CBIS_VISIBLE : 0;
        info.stateMask = Ko::CBIS_VISIBLE;
        EXPECT_EQ(SendMessage(bar, Ko::CBM_SETITEM, 0, reinterpret_cast<LPARAM>(&info)), 1);
    }
    // The ids a click at each x reports (-1 for none).
    std::vector<int> ClicksAt(std::initializer_list<int> xs)
    {
        std::vector<int> ids;
        for (int x : xs) {
            // Cleared before each click, so that a miss yields -1 and not the id of the click
            // before it.
            host.clicks.clear();
            qm::test::Click(*CWnd::FromHandle(bar), CPoint(x, 20));
            ids.push_back(host.clicks.empty() ? -1 : static_cast<int>(host.clicks.back().dwItemSpec));
        }
        return ids;
    }

    Host host;
    HWND bar = nullptr;
};

TEST_F(CharmBarTest, PlacesTheListsFromBothEdgesAndReportsClicks)
{
    // Items are 50 pixels wide here and start 7 pixels from the edge. The right one ends at 300 -
    // 7 = 293 and starts at 243. Among the clicks, 56 and 58 lie on either side of the border at
    // 57, 150 falls in the gap between the lists, and 296 in the right margin.
    EXPECT_EQ(Add(false, 10, "Open"), 0);
    EXPECT_EQ(Add(false, 11, "Save"), 0);
    EXPECT_EQ(Add(true, 20, "Help"), 0);
    // Left 7-57 and 57-107, right 243-293 in a 300-pixel bar.
    EXPECT_EQ(ClicksAt({8, 56, 58, 106, 150, 244, 292, 296}), (std::vector<int>{10, 10, 11, 11, -1, 20, 20, -1}));
    host.clicks.clear();
    qm::test::Click(*CWnd::FromHandle(bar), CPoint(30, 20));
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_EQ(host.clicks[0].hdr.hwndFrom, bar);
    EXPECT_EQ(host.clicks[0].hdr.idFrom, 77u);
    EXPECT_EQ(host.clicks[0].pt.x, 30);

    // Pressed on one item and released on another: nothing.
    host.clicks.clear();
    // x = 30 lies in the first item (7-57) and x = 80 in the second (57-107). A click needs both
    // halves on the same item.
    qm::test::SendMouse(*CWnd::FromHandle(bar), QEvent::MouseButtonPress, CPoint(30, 20));
    qm::test::SendMouse(*CWnd::FromHandle(bar), QEvent::MouseButtonRelease, CPoint(80, 20));
    EXPECT_TRUE(host.clicks.empty());
}

TEST_F(CharmBarTest, HiddenItemsTakeNoRoom)
{
    Add(false, 1, "A");
    Add(false, 2, "B");
    Add(false, 3, "C");
    // With item 2 hidden, item 3 moves from 107-157 to 57-107: x = 80 now reports 3 and x = 130
    // hits nothing. Showing item 2 again puts all three back.
    SetVisible(2, false);
    EXPECT_EQ(ClicksAt({30, 80, 130}), (std::vector<int>{1, 3, -1}));
    SetVisible(2, false, 0);  // version 0 changes nothing
    EXPECT_EQ(ClicksAt({80}), (std::vector<int>{3}));
    SetVisible(2, true);
    EXPECT_EQ(ClicksAt({30, 80, 130}), (std::vector<int>{1, 2, 3}));
}

TEST_F(CharmBarTest, GetsAndSetsTheFirstItemOfAnIdAndRecordsFailures)
{
    // The same id in both lists. Setting and getting must both reach the left item, which is why
    // the text read back below is "First".
    Add(false, 5, "First");
    Add(true, 5, "Second");
    Ko::CharmBarItemInfo info{};
    info.version = 1;
    info.id = 5;
    // Only value and param are named in the mask, so the text and the state must survive this
    // call. The read below checks that.
    info.mask = Ko::CBIF_VALUE | Ko::CBIF_PARAM;
    info.value = 42;
    info.param = 0x1234;
    EXPECT_EQ(SendMessage(bar, Ko::CBM_SETITEM, 0, reinterpret_cast<LPARAM>(&info)), 1);

    Ko::CharmBarItemInfo read{};
    read.version = 1;
    read.id = 5;
    read.mask = Ko::CBIF_TEXT | Ko::CBIF_VALUE | Ko::CBIF_PARAM | Ko::CBIF_STATE;
    // Add never sets a state, so finding the visible bit here shows that new items start visible.
    read.stateMask = Ko::CBIS_VISIBLE;
    KoString marker{};
    read.text = &marker;  // asks for the text
    EXPECT_EQ(SendMessage(bar, Ko::CBM_GETITEM, 0, reinterpret_cast<LPARAM>(&read)), 1);
    // A non-null text pointer on input is a request. On return it has been replaced by a string
    // that the caller owns and must free with Ko_FreeString.
    ASSERT_NE(read.text, &marker);
    ASSERT_NE(read.text, nullptr);
    EXPECT_EQ(std::string(read.text->data, read.text->length), "First");
    Ko_FreeString(read.text);
    EXPECT_EQ(read.value, 42u);
    EXPECT_EQ(read.param, 0x1234);
    EXPECT_EQ(read.state, Ko::CBIS_VISIBLE);

    // With the text bit set but a null pointer on input, the call still succeeds and returns no
    // string, so there is nothing to free.
    Ko::CharmBarItemInfo noText{};
    noText.version = 1;
    noText.id = 5;
    noText.mask = Ko::CBIF_TEXT;
    EXPECT_EQ(SendMessage(bar, Ko::CBM_GETITEM, 0, reinterpret_cast<LPARAM>(&noText)), 1);
    EXPECT_EQ(noText.text, nullptr);

    // Failures answer 0 and leave their reason in the library's error object: E_BOUNDS for an
    // unknown id, E_INVALIDARG for a null structure. Each code is read before the next message can
    // replace it.
    Ko::CharmBarItemInfo missing{};
    missing.version = 1;
    missing.id = 99;
    EXPECT_EQ(SendMessage(bar, Ko::CBM_GETITEM, 0, reinterpret_cast<LPARAM>(&missing)), 0);
    EXPECT_EQ(Ko::Error()->GetCode(), E_BOUNDS);
    EXPECT_EQ(SendMessage(bar, Ko::CBM_SETITEM, 0, 0), 0);
    EXPECT_EQ(Ko::Error()->GetCode(), E_INVALIDARG);
}

TEST_F(CharmBarTest, DrawsWhiteTextOnBlueAndGoesWithItsWindow)
{
    Add(false, 1, "Study");
    Add(true, 2, "Exit");
    LOGFONT description{};
    // A negative height asks for a character height of 12 pixels, not a cell height.
    description.lfHeight = -12;
    std::strcpy(description.lfFaceName, "DejaVu Sans");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&description));
    // The bar uses the font without owning it, so the CFont has to stay alive until the bar is
    // destroyed at the end.
    SendMessage(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
    EXPECT_EQ(SendMessage(bar, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.GetSafeHandle()));
    qm::test::TempFolder temp("ko-charm-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    // An unset or empty variable sends the picture to the temporary folder.
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/kolib-controls.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(bar), path));
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    // The point (2, 2) lies outside the items, which start at 7, so it shows plain background. The
    // mask strips the alpha byte.
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0x005DB6u);
    int white = 0;
    // Counts pure white pixels inside the first item only (x 7-56). Smoothed glyph edges are
    // blends and do not count, hence a low threshold and not an exact number.
    for (int y = 7; y < 33; ++y)
        for (int x = 7; x < 57; ++x)
            white += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 5);
    EXPECT_TRUE(DestroyWindow(bar));
    EXPECT_FALSE(IsWindow(bar));
}

}  // namespace charm_bar_test
