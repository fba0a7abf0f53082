/*
 * Checks rectangle arithmetic by comparing both the returned flag and the resulting coordinates.
 * The same r receives several results in a row, so a stale value left by one call would show up in
 * the next comparison.
 */
#include "platform/geometry.h"

#include <gtest/gtest.h>

TEST(CRect, IntersectAndUnionFollowWin32)
{
    CRect r;
    const CRect a(0, 0, 10, 10), b(5, 5, 20, 20), far(30, 30, 40, 40);
    EXPECT_TRUE(r.IntersectRect(&a, &b));
    EXPECT_EQ(r, CRect(5, 5, 10, 10));
    EXPECT_FALSE(r.IntersectRect(&a, &far));
    EXPECT_TRUE(r.IsRectNull());
    EXPECT_TRUE(r.UnionRect(&a, &far));
    EXPECT_EQ(r, CRect(0, 0, 40, 40));
    // The union skips an empty operand: the result is b, (5, 5, 20, 20), and isn't stretched to
    // the origin.
    const CRect empty;
    EXPECT_TRUE(r.UnionRect(&empty, &b));
    EXPECT_EQ(r, b);
}

TEST(CRect, PointsAndMoves)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));  // right edge is outside
    r.MoveToXY(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 20, 40));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(-1, -2, 21, 42));
    CRect n(5, 5, 1, 1);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(1, 1, 5, 5));
    EXPECT_EQ(CPoint(3, 4) - CPoint(1, 1), CSize(2, 3));
}
