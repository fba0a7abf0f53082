#include "controls/grid_size_selection.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tooth_chart_test_support.h"

namespace grid_size_selection_test {

using qm::test::Received;

class GridSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(grid.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 90), &owner, 4));
        grid.SetHoverNotify(&owner, WM_USER + 0x64);
        grid.SetSelectNotify(&owner, WM_USER + 0x65);
    }
    void TearDown() override { owner.DestroyWindow(); }
    QImage Shot()
    {
        QImage shot(120, 80, QImage::Format_RGB32);
        grid.GetWidget()->render(&shot);
        return shot;
    }
    qm::test::RecordingOwner owner;
    COCTRLPGridSizeSelection grid;
};

TEST_F(GridSize, LaysOutWhatFitsAndReportsTheCellUnderTheMouse)
{
    const QImage bare = Shot();  // without a picture only the background
    EXPECT_EQ(QColor(bare.pixel(40, 40)), QColor(bare.pixel(1, 1)));
    EXPECT_FALSE(grid.SetPicture(999, OSP_NO_COLOR));
    ASSERT_TRUE(grid.SetPicture(180, OSP_NO_COLOR));
    EXPECT_EQ(grid.pictureInfo.bmWidth, 38);
    grid.ComputeLayout();
    EXPECT_EQ(grid.rows, 1);
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.gridRect, CRect(20, 21, 99, 59));

    // Left of and above the grid: column 0, row 0, and the first cell inverted.
    qm::test::SendMouse(grid, QEvent::MouseMove, CPoint(2, 2), Qt::NoButton);
    EXPECT_EQ(owner.received.back(), (Received{WM_USER + 0x64, 1, 1}));
    QImage shot = Shot();
    // The picture (white with a yellow square) is inverted in the first cell only.
    EXPECT_EQ(QColor(shot.pixel(20 + 1, 21 + 1)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(20 + 15, 21 + 15)), QColor(55, 55, 255));
    EXPECT_EQ(QColor(shot.pixel(61 + 1, 21 + 1)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(shot.pixel(61 + 15, 21 + 15)), QColor(200, 200, 0));
    EXPECT_EQ(QColor(shot.pixel(61, 21)), QColor(128, 128, 128));  // the grey frame
    qm::test::SendMouse(grid, QEvent::MouseMove, CPoint(119, 79), Qt::NoButton);
    EXPECT_EQ(owner.received.back(), (Received{WM_USER + 0x64, 2, 1}));

    // Press on one cell, release on another: no selection; the same cell selects.
    owner.received.clear();
    qm::test::SendMouse(grid, QEvent::MouseButtonPress, CPoint(30, 30));
    qm::test::SendMouse(grid, QEvent::MouseButtonRelease, CPoint(80, 30));
    EXPECT_TRUE(owner.received.empty());
    qm::test::SendMouse(grid, QEvent::MouseButtonPress, CPoint(80, 30));
    qm::test::SendMouse(grid, QEvent::MouseButtonRelease, CPoint(90, 50));
    EXPECT_EQ(owner.received, (std::vector<Received>{{WM_USER + 0x65, 2, 1}}));

    // Disabled: embossed pictures, no inverted cell.
    grid.Enable(FALSE);
    shot = Shot();
    EXPECT_NE(QColor(shot.pixel(20 + 1, 21 + 1)), QColor(0, 0, 0));
    EXPECT_NE(QColor(shot.pixel(20 + 15, 21 + 15)), QColor(55, 55, 255));
    EXPECT_NE(QColor(shot.pixel(61 + 15, 21 + 15)), QColor(200, 200, 0));
}

}  // namespace grid_size_selection_test
