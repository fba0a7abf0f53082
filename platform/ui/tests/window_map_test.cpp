// The window map of program tests: the entries of the windows visible now, in
// screen pixels, with the title of their top-level window; a hidden window
// or one whose parent is hidden, and a window that has gone, say nothing;
// buttons list themselves by caption, combo boxes by control id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/window_map.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "ui_test_support.h"

namespace window_map_test {

TEST(WindowMap, ListsTheEntriesOfVisibleWindowsInScreenPixelsAndWritesThemToTheFile)
{
    qm::test::TempFolder folder{"qm-window-map"};
    const std::string path = (folder.path() / "window.map").string();
    // Read once for the process: set before the first question.
    setenv("QUILLMOSS_WINDOW_MAP", path.c_str(), 1);
    qm::platform::ui::EnsureApplication();
    ASSERT_TRUE(qm::platform::ui::WindowMapWanted());

    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, "", "Mount\nof today", WS_POPUP | WS_VISIBLE, CRect(100, 50, 400, 250), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(20, 10, 220, 110), &top, 7));
    qm::platform::ui::RegisterWindowMapSource(&child, "tiles", [](std::vector<qm::platform::ui::WindowMapEntry>& out) {
        out.push_back({"1.2.3 1.2.4", CRect(5, 6, 50, 60), true, true});
        out.push_back({"tab\there", CRect(0, 0, 10, 10), false, false});
    });
    CPoint origin(0, 0);
    child.ClientToScreen(&origin);
    CString expected;
    expected.Format("tiles\tMount of today\t%d %d %d %d\tes\t1.2.3 1.2.4\n"
                    "tiles\tMount of today\t%d %d %d %d\t-\ttab here\n",
                    origin.x + 5, origin.y + 6, origin.x + 50, origin.y + 60, origin.x, origin.y, origin.x + 10,
                    origin.y + 10);
    EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), std::string(expected));

    // The timer writes what the map says.
    ASSERT_TRUE(RunUntil([&] {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str() == std::string(expected);
    }, 5000));

    top.ShowWindow(SW_HIDE);
    EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), "") << "a hidden parent hides the entries";
    top.ShowWindow(SW_SHOW);
    child.ShowWindow(SW_HIDE);
    EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), "");
    child.ShowWindow(SW_SHOW);
    EXPECT_NE(std::string(qm::platform::ui::FormatWindowMap()), "");
    child.DestroyWindow();
    EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), "") << "a destroyed window says nothing";
    qm::platform::ui::UnregisterWindowMapSource(&child);

    // Buttons describe themselves: the caption without its mnemonic mark, and
    // a button deleted with its window says nothing afterwards.
    {
        CButton print;
        ASSERT_TRUE(print.Create("&Print", WS_CHILD | WS_VISIBLE, CRect(10, 20, 90, 44), &top, 8));
        print.EnableWindow(FALSE);
        CRect screen;
        print.GetClientRect(&screen);
        print.ClientToScreen(&screen);
        CString line;
        line.Format("buttons\tMount of today\t%d %d %d %d\t-\tPrint\n", screen.left, screen.top, screen.right,
                    screen.bottom);
        EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), std::string(line));
    }
    EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), "");

    // A drop-down list by its control id, its selection field only, enabled
    // or not, whatever item it shows.
    {
        CComboBox list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 20, 190, 160), &top, 1582));
        list.AddString("Move all images");
        list.SetCurSel(0);
        list.EnableWindow(FALSE);
        CRect screen;
        list.GetClientRect(&screen);
        list.ClientToScreen(&screen);
        EXPECT_LT(screen.Height(), 60);
        CString line;
        line.Format("combos\tMount of today\t%d %d %d %d\t-\t1582\n", screen.left, screen.top, screen.right,
                    screen.bottom);
        EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), std::string(line));
    }
    EXPECT_EQ(std::string(qm::platform::ui::FormatWindowMap()), "");
    top.DestroyWindow();
}

}  // namespace window_map_test
