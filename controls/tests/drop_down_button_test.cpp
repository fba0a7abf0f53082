/*
 * Checks where a drop-down button opens its menu and how it paints its arrow, by placing the
 * button at a known screen position and reading one pixel of its rendering.
 */
#include "controls/drop_down_button.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/gdi_sys_colors.h"
#include "tooth_chart_test_support.h"

namespace drop_down_button_test {

TEST(DropDownButton, DropPointAndArrow)
{
    qm::platform::ui::EnsureApplication();
    qm::test::RecordingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    COCTRLPDropDownButton button;
    // Without a window there is no position, so the point is the origin.
    EXPECT_EQ(button.GetDropPoint(), CPoint(0, 0));
    ASSERT_TRUE(button.Create("Shape", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 24), &owner, 40));
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    CPoint origin(0, 0);
    owner.ClientToScreen(&origin);
    // MoveWindow takes owner coordinates, so subtracting the owner's origin puts the button at
    // screen (100, 200). The drop point is its lower left corner: 200 + 24 = 224.
    button.MoveWindow(100 - origin.x, 200 - origin.y, 80, 24);
    EXPECT_EQ(button.GetDropPoint(), CPoint(100, 224));

    // The arrow's widest line (i = 4) sits two rows above the middle of the arrow area.
    const auto arrowPixel = [&] {
        QImage shot(80, 24, QImage::Format_RGB32);
        button.GetWidget()->render(&shot);
        const CRect arrow(80 - 15, 3, 80, 21);
        // The area spans x 65 to 80 and y 3 to 21, so the centre is (72, 12) and the pixel read is
        // (69, 10).
        const CPoint centre = arrow.CenterPoint();
        return QColor(shot.pixel(centre.x - 3, centre.y - 2));
    };
    EXPECT_EQ(arrowPixel(), QColor(0, 0, 0));
    button.EnableWindow(FALSE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(arrowPixel(), QColor(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)));
    owner.DestroyWindow();
}

}  // namespace drop_down_button_test
