// The drag image: a picture that follows the cursor over the screen or a
// locked window without hiding the drop target under it.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/gdi_qt.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "platform/ui/wnd.h"
#include "utility_ui/image_list.h"

namespace image_list_drag_test {

struct DragListFixture : ::testing::Test {
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QImage cell(20, 10, QImage::Format_RGB32);
        cell.fill(qRgb(0, 128, 255));
        ASSERT_TRUE(qm::ui::CreateBitmapFromImage(bitmap, cell));
        ASSERT_TRUE(list.Create(20, 10, OSP_ILC_COLOR24, 1, 1));
        ASSERT_EQ(list.Add(&bitmap, CLR_NONE), 0);
    }
    void TearDown() override { COSPImageList::EndDrag(); }

    CBitmap bitmap;
    COSPImageList list;
};

TEST_F(DragListFixture, FollowsTheCursorOnTheScreenAtItsHotSpot)
{
    RECT where{};
    EXPECT_FALSE(COSPImageList::DragEnter(nullptr, CPoint(0, 0)));  // no drag yet
    ASSERT_TRUE(list.BeginDrag(0, CPoint(10, 5)));
    EXPECT_FALSE(list.BeginDrag(0, CPoint(0, 0)));  // one drag at a time
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(&where));  // not entered yet

    ASSERT_TRUE(COSPImageList::DragEnter(nullptr, CPoint(100, 200)));
    ASSERT_TRUE(COSPImageList::GetDragImageScreenRect(&where));
    EXPECT_EQ(CRect(where), CRect(90, 195, 110, 205));
    ASSERT_TRUE(COSPImageList::DragMove(CPoint(300, 50)));
    ASSERT_TRUE(COSPImageList::GetDragImageScreenRect(&where));
    EXPECT_EQ(CRect(where), CRect(290, 45, 310, 55));

    ASSERT_TRUE(COSPImageList::DragShowNolock(FALSE));
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(&where));
    ASSERT_TRUE(COSPImageList::DragShowNolock(TRUE));
    EXPECT_TRUE(COSPImageList::GetDragImageScreenRect(&where));

    ASSERT_TRUE(COSPImageList::DragLeave(nullptr));
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(&where));
    COSPImageList::EndDrag();
    EXPECT_FALSE(COSPImageList::DragMove(CPoint(1, 1)));
    EXPECT_FALSE(list.BeginDrag(1, CPoint(0, 0)));  // no such image
    EXPECT_TRUE(list.BeginDrag(0, CPoint(0, 0)));   // a new drag after the end
}

TEST_F(DragListFixture, LockedToAWindowItMovesInWindowCoordinatesAndHidesNoTarget)
{
    CWnd target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, "target", WS_POPUP | WS_VISIBLE, CRect(400, 300, 600, 450), nullptr, 0));
    CRect frame;
    target.GetWindowRect(frame);

    ASSERT_TRUE(list.BeginDrag(0, CPoint(0, 0)));
    ASSERT_TRUE(COSPImageList::DragEnter(&target, CPoint(30, 40)));
    RECT where{};
    ASSERT_TRUE(COSPImageList::GetDragImageScreenRect(&where));
    EXPECT_EQ(where.left, frame.left + 30);
    EXPECT_EQ(where.top, frame.top + 40);
    // The picture under the cursor is no window of the layer: the drop
    // target is still what the point finds.
    EXPECT_EQ(WindowFromPoint(CPoint(where.left + 2, where.top + 2)), target.GetSafeHwnd());
    target.DestroyWindow();
}

}  // namespace image_list_drag_test
