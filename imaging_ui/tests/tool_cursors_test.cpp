/*
 * Checks which cursor each tool id yields, what the cursor pictures look like, and how the current
 * tool announces a change. One table of ids, resource names and hot spots drives the first two
 * tests, so a new tool cursor needs a row there. The last test watches two channels at once: a
 * window that stores its messages and a callback that writes to a global list, which has to be
 * cleared before use.
 */
#include "imaging_ui/tool_cursors.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>
#include <vector>

#include "imaging_ui/current_tool.h"
#include "platform/ui/icon.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace tool_cursors_test {

// The predefined IDC_ names are small numbers cast to pointers, and the tests expect the handle of
// such a cursor to be that same value. The const_cast is needed because reinterpret_cast cannot
// drop const.
HCURSOR Standard(LPCTSTR name)
{
    return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

// Ids in one row share a cursor, as 3 and 43 do. The hot spot counts from the top left of a 32 x
// 32 picture, so both values lie in 0 to 31.
struct NamedTool {
    std::vector<int> ids;
    const char* name;
    int hotX;
    int hotY;
};

// Every tool with a cursor of its own, and where that cursor clicks.
const NamedTool kNamedTools[] = {
    {{0}, "IDC_OIP_CROSS_CURSOR", 15, 15},        {{2}, "IDC_OIP_DRIPPER_CURSOR", 1, 30},
    {{3, 43}, "IDC_OIP_MOVE_CURSOR", 15, 15},     {{4}, "IDC_OIP_MAGNIFY_CURSOR", 10, 10},
    {{5}, "IDC_OIP_ELLIPSE_CURSOR", 7, 7},        {{6}, "IDC_OIP_RECTANGLE_CURSOR", 7, 7},
    {{7}, "IDC_OIP_ARROW_CURSOR", 0, 0},          {{8}, "IDC_OIP_TEXT_CURSOR", 7, 7},
    {{9}, "IDC_OIP_PENCIL_CURSOR", 0, 31},        {{10}, "IDC_OIP_GRAPHIC_CURSOR", 7, 7},
    {{11}, "IDC_OIP_MEASURE_CURSOR", 7, 7},       {{12}, "IDC_OIP_CALIBRATE_CURSOR", 7, 7},
    {{13}, "IDC_OIP_TIMEDATE_CURSOR", 7, 7},      {{14}, "IDC_OIP_LINE_CURSOR", 7, 7},
    {{15}, "IDC_OIP_CALLOUT_CURSOR", 7, 7},       {{16}, "IDC_OIP_RELDENS_CURSOR", 7, 7},
    {{17}, "IDC_OIP_SELEXTRACT_CURSOR", 7, 7},    {{18}, "IDC_OIP_AUTOEXTRACT_CURSOR", 7, 7},
    {{19}, "IDC_OIP_PREDEFINEDTEXT_CURSOR", 7, 7}, {{20}, "IDC_OIP_INVERTSPOT_CURSOR", 7, 7},
    {{21, 25}, "IDC_OIP_MAGNIFYSPOT_CURSOR", 7, 7}, {{22}, "IDC_OIP_ENHANCESPOT_CURSOR", 7, 7},
    {{23}, "IDC_OIP_COLORIZESPOT_CURSOR", 7, 7},  {{24}, "IDC_OIP_RTFSPOT_CURSOR", 7, 7},
    {{26, 40}, "IDC_OIP_ANGLE_CURSOR", 7, 7},     {{28}, "IDC_OIP_AREA_SELECT", 7, 7},
};

TEST(ToolCursors, EachToolGetsItsCursor)
{
    for (const NamedTool& tool : kNamedTools) {
        const HCURSOR expected = LoadCursor(nullptr, tool.name);
        // Without this stop, a name that fails to load would compare equal to a tool that yields
        // null.
        ASSERT_NE(expected, nullptr) << tool.name;
        for (int id : tool.ids)
            EXPECT_EQ(OIPGetToolCursor(id), expected) << id;
    }
    // Tool 27 has no cursor at all, which differs from the arrow that unknown ids such as 1000 and
    // -1 get below.
    EXPECT_EQ(OIPGetToolCursor(27), nullptr);
    for (int id : {30, 31, 35, 39, 41})
        EXPECT_EQ(OIPGetToolCursor(id), Standard(IDC_CROSS)) << id;
    EXPECT_EQ(OIPGetToolCursor(42), Standard(IDC_UPARROW));
    for (int id : {1, 29, 44, 45, 1000, -1})
        EXPECT_EQ(OIPGetToolCursor(id), Standard(IDC_ARROW)) << id;
}

TEST(ToolCursors, PicturesAreDistinctAndClickWhereDrawn)
{
    // Keyed by raw pixel bytes, so two tools with the same picture collapse into one entry and the
    // count at the end falls short of the table.
    std::set<std::string> pictures;
    for (const NamedTool& tool : kNamedTools) {
        QImage picture;
        // No row holds -1, so a hot spot that was never filled in cannot match by accident.
        int hotX = -1;
        int hotY = -1;
        ASSERT_TRUE(qm::ui::CursorPicture(OIPGetToolCursor(tool.ids[0]), &picture, &hotX, &hotY)) << tool.name;
        // Stops here on another size, because the loops below read exactly 32 x 32 pixels.
        ASSERT_EQ(picture.size(), QSize(32, 32)) << tool.name;
        EXPECT_EQ(hotX, tool.hotX) << tool.name;
        EXPECT_EQ(hotY, tool.hotY) << tool.name;
        // Black strokes on a white rim: visible over dark and light pictures.
        int black = 0;
        int white = 0;
        int clear = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb p = picture.pixel(x, y);
                // Each comparison adds 0 or 1. Half-transparent or coloured pixels count in none
                // of the three sums.
                clear += qAlpha(p) == 0;
                black += qAlpha(p) == 255 && (p & 0xFFFFFFu) == 0;
                white += qAlpha(p) == 255 && (p & 0xFFFFFFu) == 0xFFFFFFu;
            }
        EXPECT_GT(black, 10) << tool.name;
        EXPECT_GT(white, black / 2) << tool.name;
        // 1024 / 3 is 341 in whole numbers, so at least 342 pixels must be fully transparent.
        EXPECT_GT(clear, 32 * 32 / 3) << tool.name;
        pictures.emplace(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
    }
    EXPECT_EQ(pictures.size(), std::size(kNamedTools));

    // Pointing cursors click with their tips, which are drawn.
    for (int tool : {7, 9, 2}) {
        QImage picture;
        int hotX = 0;
        int hotY = 0;
        ASSERT_TRUE(qm::ui::CursorPicture(OIPGetToolCursor(tool), &picture, &hotX, &hotY));
        // Opaque black at the hot spot itself: (0, 0) for tool 7, (0, 31) for tool 9 and (1, 30)
        // for tool 2.
        EXPECT_EQ(picture.pixel(hotX, hotY), 0xFF000000u) << tool;
    }
}

// A window that keeps the tool messages it is sent.
class ToolListener : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> received;

protected:
    // Stores WM_USER only, then passes every message on, so the base class handling still takes
    // place.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER)
            received.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// RecordChange is a plain function with no object to write into, so its pairs land here and
// outlive a test.
std::vector<std::pair<int, int>> g_changes;
void RecordChange(int oldId, int newId)
{
    g_changes.emplace_back(oldId, newId);
}

TEST(CurrentTool, StartsAsThePointerWithNoListeners)
{
    const COIPCurrentTool tool;
    EXPECT_EQ(tool.m_toolId, 1);
    EXPECT_EQ(tool.m_cursor, Standard(IDC_ARROW));
    EXPECT_EQ(tool.m_notifyWindow, nullptr);
    EXPECT_EQ(tool.m_changeCallback, nullptr);
    // The program-wide one too.
    EXPECT_EQ(oipCurrentTool.m_toolId, 1);
    // Holds only while no earlier test in the program changes the shared object; the next test
    // therefore uses a local one.
    EXPECT_EQ(oipCurrentTool.m_cursor, Standard(IDC_ARROW));
}

TEST(CurrentTool, ChangesReachTheWindowAndEveryCallReachesTheCallback)
{
    qm::platform::ui::EnsureApplication();
    ToolListener window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Tools", WS_OVERLAPPED, CRect(0, 0, 20, 20), nullptr, 0));
    COIPCurrentTool tool;
    tool.m_notifyWindow = &window;
    tool.m_changeCallback = RecordChange;
    g_changes.clear();

    tool.SetTool(5);
    EXPECT_EQ(tool.m_toolId, 5);
    EXPECT_EQ(tool.m_cursor, LoadCursor(nullptr, "IDC_OIP_ELLIPSE_CURSOR"));
    tool.SetTool(5);  // the same tool: the callback again, no message
    tool.SetTool(27);
    EXPECT_EQ(tool.m_cursor, nullptr);
    // Three calls give two messages, as the repeated 5 sends none. No event loop runs in between,
    // so the messages must arrive within SetTool.
    EXPECT_EQ(window.received,
              (std::vector<std::pair<WPARAM, LPARAM>>{{kOIPToolChangedCode, 5}, {kOIPToolChangedCode, 27}}));
    EXPECT_EQ(g_changes, (std::vector<std::pair<int, int>>{{1, 5}, {5, 5}, {5, 27}}));

    // A window that is gone hears nothing; the callback still does.
    window.DestroyWindow();
    // m_notifyWindow still points to the living ToolListener object; only its window is gone.
    tool.SetTool(30);
    EXPECT_EQ(window.received.size(), 2u);
    EXPECT_EQ(g_changes.back(), std::make_pair(27, 30));
    EXPECT_EQ(tool.m_cursor, Standard(IDC_CROSS));

    tool.m_changeCallback = nullptr;
    tool.SetTool(7);
    // Still the four pairs from 5, 5, 27 and 30: without a callback the tool changes but nothing
    // is recorded.
    EXPECT_EQ(g_changes.size(), 4u);
    EXPECT_EQ(tool.m_toolId, 7);
}

}  // namespace tool_cursors_test
