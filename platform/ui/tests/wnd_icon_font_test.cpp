// Window icons and fonts through their messages, the program's icons read
// from its own file, and the smallest size a drag may give a window.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_qt.h"
#include "platform/ui/icon.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "ui_test_support.h"

namespace wnd_icon_font_test {

// Windows are given icons, fonts and size limits, and the tests compare what the CWnd calls report
// with what the Qt widget really shows, through pixels, fonts and minimum sizes. Further tests
// read icons back out of executable files, among them the running test program. The sizing tests
// use a window that records each proposed drag, which separates a resize made by the user from one
// made by the program. The fixture makes sure the application object exists before each test.
class WndIconFontTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

// qRgb() colours are fully opaque, so a single pixel is enough to recognise the icon. The caller
// owns the handle and must pass it to DestroyIcon().
HICON SolidIcon(QRgb colour, int size)
{
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(colour);
    return qm::ui::CreateIconFromImage(picture);
}

TEST_F(WndIconFontTest, TheBigIconIsShownAndEachKindIsKeptApart)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "", "Icons", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    HICON small = SolidIcon(qRgb(255, 0, 0), 16);
    HICON big = SolidIcon(qRgb(0, 0, 255), 32);
    // SetIcon() returns the icon of the same kind that was set before, hence null the first time
    // for each kind.
    EXPECT_EQ(window.SetIcon(small, FALSE), nullptr);
    EXPECT_EQ(window.GetIcon(FALSE), small);
    EXPECT_EQ(window.GetIcon(TRUE), nullptr);
    // Only a small icon: that one is shown.
    EXPECT_EQ(window.GetWidget()->windowIcon().pixmap(16, 16).toImage().pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(window.SetIcon(big, TRUE), nullptr);
    // With both kinds set, the big one wins: the shown pixel turns from red to blue.
    EXPECT_EQ(window.GetWidget()->windowIcon().pixmap(32, 32).toImage().pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_EQ(window.SetIcon(nullptr, TRUE), big);  // the replaced icon comes back
    // Taking the big icon away brings the small one back, so it must have been kept all along.
    EXPECT_EQ(window.GetWidget()->windowIcon().pixmap(16, 16).toImage().pixel(8, 8), qRgb(255, 0, 0));
    // The window goes before the icons it was given, so it does not hold destroyed handles.
    window.DestroyWindow();
    DestroyIcon(small);
    DestroyIcon(big);
}

TEST_F(WndIconFontTest, AFontSetOnAWindowIsWhatItsTextIsShownIn)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "", "Fonts", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_EQ(window.GetFont(), nullptr);
    CFont large;
    // CreatePointFont() takes tenths of a point, so 240 is a 24 point font.
    ASSERT_TRUE(large.CreatePointFont(240, "DejaVu Sans"));
    window.SetFont(&large);
    ASSERT_NE(window.GetFont(), nullptr);
    // Handles are compared, not CFont pointers, as GetFont() need not return the very object that
    // was passed in.
    EXPECT_EQ(window.GetFont()->GetSafeHandle(), large.GetSafeHandle());
    EXPECT_EQ(window.GetWidget()->font(), qm::ui::FontOf(large));
    window.SetFont(nullptr);
    EXPECT_EQ(window.GetFont(), nullptr);
    EXPECT_NE(window.GetWidget()->font(), qm::ui::FontOf(large));
    window.DestroyWindow();
}

TEST_F(WndIconFontTest, TheProgramsIconsComeFromItsOwnResourcesInOrder)
{
    char self[4096] = {};
    // readlink() does not write a terminating zero. The zero-filled array and the one byte held
    // back guarantee one, even if the path fills the remaining 4095 bytes.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Index -1 asks for the number of icons, which comes back in place of a handle. A count of 2
    // makes 0 and 1 the valid indexes.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ExtractIcon(nullptr, self, static_cast<UINT>(-1))), 2);
    struct Case {
        UINT index;
        int size;
        QRgb centre;
    };
    // Size and centre colour both differ between the two icons, so a swapped order would be
    // noticed.
    for (const Case& c : {Case{0, 16, qRgb(0xFF, 0xCC, 0x00)}, Case{1, 32, qRgb(0xCC, 0x33, 0x33)}}) {
        SCOPED_TRACE(c.index);
        HICON icon = ExtractIcon(nullptr, self, c.index);
        QImage picture;
        ASSERT_TRUE(qm::ui::IconPicture(icon, &picture));
        EXPECT_EQ(picture.width(), c.size);
        EXPECT_EQ(picture.pixel(c.size / 2, c.size / 2), c.centre);
        DestroyIcon(icon);
    }
    EXPECT_EQ(ExtractIcon(nullptr, self, 2), nullptr);  // past the last icon
}

TEST_F(WndIconFontTest, OtherFilesHoldNoIconsThatCanBeRead)
{
    qm::test::TempFolder folder;
    const std::string other = (folder / "other.exe").string();
    std::FILE* file = std::fopen(other.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("MZ not a program of ours", file);
    std::fclose(file);
    // The value 1 is no handle but the answer for a file that exists and is not a program with
    // readable icons. A missing file or a null path gives null instead, so callers must check for
    // both.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ExtractIcon(nullptr, other.c_str(), 0)), 1);
    EXPECT_EQ(ExtractIcon(nullptr, (folder / "missing.exe").string().c_str(), 0), nullptr);
    EXPECT_EQ(ExtractIcon(nullptr, nullptr, 0), nullptr);
}

// Records what a drag proposes to the window.
class SizingWindow : public CWnd {
public:
    std::vector<UINT> sides;
    void OnSizing(UINT side, LPRECT rect) override
    {
        sides.push_back(side);
        // The base class still gets the proposal, so recording the side does not replace the
        // normal handling.
        CWnd::OnSizing(side, rect);
    }
};

TEST_F(WndIconFontTest, AUserDragIsProposedAsBottomRightAndStopsAtTheMinimum)
{
    SizingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "", "Drag", WS_OVERLAPPEDWINDOW, CRect(10, 10, 310, 210), nullptr, 0));
    window.ShowWindow(SW_SHOW);
    window.SetMinimumTrackSize(250, 180);
    CRect frame;
    window.GetWindowRect(frame);
    // Window sizes include the frame, while Qt's widget sizes do not. With a frame 8 pixels wider
    // than the widget, for example, a minimum width of 250 would become 242 on the widget.
    const QSize extra = QSize(frame.Width(), frame.Height()) - window.GetWidget()->size();
    EXPECT_EQ(window.GetWidget()->minimumSize(), QSize(250, 180) - extra);
    // The user drags the frame (Qt resizes the widget itself).
    window.GetWidget()->resize(100, 100);
    // Without this check, the loop below would pass on an empty list.
    ASSERT_FALSE(window.sides.empty());
    for (UINT side : window.sides)
        EXPECT_EQ(side, WMSZ_BOTTOMRIGHT);
    window.GetWindowRect(frame);
    EXPECT_EQ(frame.Width(), 250);
    EXPECT_EQ(frame.Height(), 180);
    // Programmatic sizes are no drags.
    window.sides.clear();
    window.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(window.sides.empty());
    // Zero in both directions lifts the limit again.
    window.SetMinimumTrackSize(0, 0);
    EXPECT_EQ(window.GetWidget()->minimumSize(), QSize(0, 0));
    window.DestroyWindow();
}

TEST_F(WndIconFontTest, AProgramSetSizeBelowTheMinimumIsTakenAsAsked)
{
    SizingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "", "Sized", WS_OVERLAPPEDWINDOW, CRect(10, 10, 310, 210), nullptr, 0));
    window.ShowWindow(SW_SHOW);
    window.SetMinimumTrackSize(250, 180);
    window.SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    CRect frame;
    window.GetWindowRect(frame);
    // The minimum restricts drags, not the program: 200 by 150 is kept although the limit is 250
    // by 180.
    EXPECT_EQ(frame.Width(), 200);
    EXPECT_EQ(frame.Height(), 150);
    // A drag larger than the program's size but below the minimum still stops at it.
    window.GetWidget()->resize(window.GetWidget()->width() + 10, window.GetWidget()->height() + 10);
    // The drag asks for 210 by 160, which is larger than before but still under the limit, so the
    // window jumps to the full 250 by 180.
    window.GetWindowRect(frame);
    EXPECT_EQ(frame.Width(), 250);
    EXPECT_EQ(frame.Height(), 180);
    window.DestroyWindow();
}

}  // namespace wnd_icon_font_test
