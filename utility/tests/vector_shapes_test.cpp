// Plane and space geometry, vector shape lists (against an independent
// writer of the stored form) and connector geometry.
#include "utility/vector_shapes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"
#include "utility/connectors.h"
#include "utility/plane_geometry.h"

namespace vector_shapes_test {

namespace fs = std::filesystem;
constexpr double kPi = 3.141592653589793;

// Written gets the stored bytes of one named case from the script, and Load turns such bytes into
// a list, so a test can go from case name to list in one expression.
class VectorShapesTest : public ::testing::Test {
protected:
    qm::test::TempFolder m_folder{"qm-shapes"};

    // If the script leaves no file, the stream does not open and the result is an empty string,
    // with the failed command already reported.
    std::string Written(const char* kind) const
    {
        const fs::path output = m_folder / (std::string(kind) + ".bin");
        const std::string command = std::string("python3 '") + QM_TEST_DATA_DIR + "/vector_shapes.py' " + kind + " '" +
                                    output.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Takes ownership of the list that the static Load returns. A null result means the bytes were
    // refused; used, when given, receives the number of bytes read.
    static std::unique_ptr<COSPVectorObjectList> Load(const std::string& bytes, unsigned int* used = nullptr)
    {
        return std::unique_ptr<COSPVectorObjectList>(COSPVectorObjectList::Load(
            reinterpret_cast<const BYTE*>(bytes.data()), static_cast<unsigned int>(bytes.size()), used));
    }
};

// The third argument is the common origin, subtracted from the other two: (3,1) and (-1,1) about
// (1,1) become (2,0) and (-2,0), which is pi. With y pointing up the angle runs clockwise from the
// first vector to the second, so x axis to y axis is 3*pi/2 and not pi/2. A vector without length
// gives pi/2.
TEST(PlaneGeometryTest, AnglesFollowTheCrossProductConvention)
{
    EXPECT_NEAR(OSPAngleBetweenVectors({1, 0}, {0, 1}, {0, 0}), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(OSPAngleBetweenVectors({1, 0}, {0, -1}, {0, 0}), kPi / 2, 1e-12);
    EXPECT_NEAR(OSPAngleBetweenVectors({5, 5}, {5, 5}, {5, 5}), kPi / 2, 1e-12);  // no length
    EXPECT_NEAR(OSPAngleBetweenVectors({3, 1}, {-1, 1}, {1, 1}), kPi, 1e-12);
    EXPECT_NEAR(OSPAngleBetweenPoints({11, 10}, {10, 11}, {10, 10}), 3 * kPi / 2, 1e-6);
    EXPECT_NEAR(OSPAngleBetweenPoints({11, 10}, {12, 10}, {10, 10}), 0.0, 1e-6);
}

// Integer points are turned about the centre, then 0.5 is added and the fraction cut off. That
// rounds positive offsets to the nearest number but moves negative ones toward zero.
TEST(PlaneGeometryTest, RotationsRoundAndTruncateTowardZero)
{
    POINT p{10, 0};
    OSPRotatePoint(kPi / 2, p, {0, 0});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 10);
    // x = trunc(-17 * 0.1 + 0.5) = trunc(-1.2) = -1, toward zero.
    POINT q{-17, 0};
    // The sine is about 0.995, so y = trunc(-16.91 + 0.5) = -16, where rounding to nearest would
    // give -17.
    OSPRotatePoint(std::acos(0.1), q, {0, 0});
    EXPECT_EQ(q.x, -1);
    EXPECT_EQ(q.y, -16);
    POINT r{7, 3};
    OSPRotatePoint(kPi, r, {5, 5});
    EXPECT_EQ(CPoint(r), CPoint(4, 7));  // x: 5 + trunc(-2 + 0.5) = 4

    // Even at angle 0 the y value changes sign: OSPRotateVector also flips the axis, unlike the
    // two point rotations.
    COSPRealPoint v(3, 4);
    OSPRotateVector(0, v);
    EXPECT_NEAR(v.x, 3, 1e-5);
    EXPECT_NEAR(v.y, -4, 1e-5);
    COSPRealPoint w(1, 0);
    // Relative to (1,1) the point is (0,-1); a quarter turn makes it (1,0), so the result is
    // (2,1), without rounding.
    OSPRotateRealPoint(kPi / 2, w, {1, 1});
    EXPECT_NEAR(w.x, 2, 1e-12);
    EXPECT_NEAR(w.y, 1, 1e-12);
}

TEST(PlaneGeometryTest, SpaceLines)
{
    // The fields are origin x, y, z, direction x, y, z and weight. The second line starts at
    // (5,3,0) and runs along y, so it meets the x axis at parameter 5.
    const tagOSPLine3D xAxis{0, 0, 0, 1, 0, 0, 1};
    const tagOSPLine3D vertical{5, 3, 0, 0, 1, 0, 1};
    EXPECT_DOUBLE_EQ(OSPClosestLineParameter(xAxis, vertical), 5.0);
    // Parallel lines have no single closest point, also when they run in opposite directions;
    // DBL_MAX is the answer that callers must test for.
    EXPECT_EQ(OSPClosestLineParameter(xAxis, {0, 7, 0, -2, 0, 0, 1}), DBL_MAX);

    // A factor of 1.2 lengthens that end by 0.2 of the length 10. The line then runs from -2 to
    // 12, which makes the direction 14, and parameter 1 is the new end point.
    const tagOSPLine3D longer = OSPLineFromPoints({0, 0}, {10, 0}, 1.2, 1.2);
    EXPECT_DOUBLE_EQ(longer.originX, -2);
    EXPECT_DOUBLE_EQ(longer.directionX, 14);
    EXPECT_DOUBLE_EQ(longer.weight, 1.0);
    const OSPPoint3D end = OSPLinePointAt(longer, 1);
    EXPECT_DOUBLE_EQ(end.x, 12);
    // Factors of 1 leave the line as it was.
    const tagOSPLine3D same = OSPExtendLine(vertical, 1, 1);
    EXPECT_DOUBLE_EQ(same.originY, 3);
    EXPECT_DOUBLE_EQ(same.directionY, 1);
}

// The script's list holds shapes of 3, 4 and 0 points followed by 3 extra bytes. Loading stops at
// the end of the list, and saving gives back exactly the bytes that were used.
TEST_F(VectorShapesTest, StoredListOfTheIndependentWriterLoadsAndSavesBack)
{
    const std::string bytes = Written("good");
    unsigned int used = 0;
    std::unique_ptr<COSPVectorObjectList> list = Load(bytes, &used);
    ASSERT_TRUE(list);
    EXPECT_EQ(used, bytes.size() - 3);  // the trailing bytes are not read
    ASSERT_EQ(list->GetCount(), 3);
    ASSERT_EQ(list->GetAt(0)->GetPoints().size(), 3u);
    EXPECT_EQ(list->GetAt(0)->GetPoints()[2], COSPRealPoint(5.25, -7.75));
    EXPECT_EQ(list->GetAt(1)->GetPoints().size(), 4u);
    EXPECT_TRUE(list->GetAt(2)->IsEmpty());
    // One shape without points does not make the whole list empty.
    EXPECT_FALSE(list->IsEmpty());

    unsigned int size = 0;
    // Save returns an array that the caller must free and puts its length in size.
    std::unique_ptr<BYTE[]> saved(list->Save(size));
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(saved.get()), size), bytes.substr(0, bytes.size() - 3));

    // A list of no shapes is valid and loads as an object, so an empty list and a refused one stay
    // distinct.
    std::unique_ptr<COSPVectorObjectList> empty = Load(Written("empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_TRUE(empty->IsEmpty());
}

TEST_F(VectorShapesTest, DamagedOrHostileListsAreRefused)
{
    for (const char* kind : {"nan", "infinite", "many-shapes", "many-points", "short", "wrong-magic"})
        EXPECT_FALSE(Load(Written(kind))) << kind;
    const std::string good = Written("good");
    EXPECT_FALSE(Load(good.substr(0, 7)));
    // Four bytes less removes the 3 extra bytes and one byte of the list itself. The last shape
    // has no points, so its count is what ends the data.
    EXPECT_FALSE(Load(good.substr(0, good.size() - 4)));  // the last shape's count cut short
    EXPECT_EQ(COSPVectorObjectList::Load(nullptr, 100), nullptr);
}

TEST_F(VectorShapesTest, BoundsNormaliseAndFit)
{
    COSPVectorObjectList list;
    // Points added through this pointer show up in the list's bounds: it refers to the list's own
    // entry, not to a copy.
    COSPVectorObjectEntry* shape = list.AddEntry();
    shape->AddPoint(0, 0);
    shape->AddPoint(10, 4);
    // Moves the centre to the origin and divides both axes by half the larger extent, here 5, so
    // 10 x 4 becomes 2 x 0.8 with its proportions kept.
    list.Normalize();
    OSPShapeBounds b = list.GetBounds();
    EXPECT_DOUBLE_EQ(b.minX, -1);
    EXPECT_DOUBLE_EQ(b.maxX, 1);
    EXPECT_DOUBLE_EQ(b.minY, -0.4);
    EXPECT_DOUBLE_EQ(b.maxY, 0.4);

    // Unlike Normalize, this scales each axis on its own: x by 50 and y by 62.5, so proportions
    // may change.
    list.FitToSize(100, 50);
    b = list.GetBounds();
    EXPECT_DOUBLE_EQ(b.Width(), 100);
    EXPECT_DOUBLE_EQ(b.Height(), 50);
    EXPECT_EQ(list.GetSize().cx, 100);

    COSPVectorObjectEntry* second = list.AddEntry();
    second->AddPoint(POINT{200, -300});
    b = list.GetBounds();
    EXPECT_DOUBLE_EQ(b.maxX, 200);
    EXPECT_DOUBLE_EQ(b.minY, -300);
    // Negating swaps the roles of the limits: the old maxX of 200 becomes a minX of -200, and the
    // old minY of -300 a maxY of 300.
    list.NegateX();
    list.NegateY();
    EXPECT_DOUBLE_EQ(list.GetBounds().minX, -200);
    EXPECT_DOUBLE_EQ(list.GetBounds().maxY, 300);
    list.Center();
    b = list.GetBounds();
    EXPECT_DOUBLE_EQ(b.minX + b.maxX, 0);
    EXPECT_DOUBLE_EQ(b.minY + b.maxY, 0);

    COSPVectorObjectList copy;
    copy.Copy(list);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetAt(1)->GetPoints(), list.GetAt(1)->GetPoints());
    COSPVectorObjectList none;
    // With no points to measure, the bounds are zero and not some extreme start value.
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_DOUBLE_EQ(none.GetBounds().maxX, 0);
}

TEST_F(VectorShapesTest, DrawingTransformsAndBuffer)
{
    COSPVectorObjectList list;
    COSPVectorObjectEntry* shape = list.AddEntry();
    shape->AddPoint(2, 1);
    shape->AddPoint(6, 1);
    shape->AddPoint(6, 3);
    // The bounds (4 x 2) centred in a 100 x 100 rectangle at (10, 20).
    const OSPShapeTransform fitted = list.GetFittedTransform(CRect(10, 20, 110, 120));
    // The smaller of 100 / 4 and 100 / 2, so that both axes fit.
    EXPECT_DOUBLE_EQ(fitted.scale, 25);
    // The left limit 2 scales to 50, which is taken off so that the shape starts at the
    // rectangle's left edge. In y the scaled height of 50 leaves 50 spare, half of it above the
    // shape.
    EXPECT_DOUBLE_EQ(fitted.xOffset, 10 - 50);
    EXPECT_DOUBLE_EQ(fitted.yOffset, 25 + 20 - 25);
    const POINT* buffer = shape->FillDrawingBuffer(fitted.scale, fitted.xOffset, fitted.yOffset);
    ASSERT_NE(buffer, nullptr);
    // A buffer point is coordinate * scale + offset: 2 * 25 - 40 = 10 and 1 * 25 + 20 = 45.
    EXPECT_EQ(CPoint(buffer[0]), CPoint(10, 45));
    EXPECT_EQ(CPoint(buffer[2]), CPoint(110, 95));
    EXPECT_EQ(shape->GetBufferCapacity(), 3);

    // Truncation toward zero, and a buffer that only grows.
    shape->FillDrawingBuffer(-0.9, 0, 0);
    // (2,1) * -0.9 is (-1.8, -0.9), which is cut to (-1, 0); rounding down would give (-2, -1).
    EXPECT_EQ(CPoint(shape->GetDrawingBuffer()[0]), CPoint(-1, 0));
    COSPVectorObjectEntry small;
    small.AddPoint(1, 1);
    small.FillDrawingBuffer(1, 0, 0);
    small.AddPoint(2, 2);
    small.AddPoint(3, 3);
    small.FillDrawingBuffer(1, 0, 0);
    // The first fill needed room for one point only; filling again after two more were added must
    // enlarge the buffer to 3.
    EXPECT_EQ(small.GetBufferCapacity(), 3);

    list.Center();  // bounds -2..2 x -1..1
    const OSPShapeTransform centred = list.GetCenteredTransform(CRect(0, 0, 101, 41));
    // 41 / 2 keeps its fraction in the scale, while the offsets are the rectangle's centre in
    // whole pixels: 50 and 20, not 50.5 and 20.5.
    EXPECT_DOUBLE_EQ(centred.scale, 20.5);
    EXPECT_DOUBLE_EQ(centred.xOffset, 50);
    EXPECT_DOUBLE_EQ(centred.yOffset, 20);
}

// The side codes are 1 above, 2 below, 3 left, 4 right and 0 for a point inside or on the border.
// Left and right win over above and below, so (50,50) gives 3.
TEST(ConnectorTest, SidesAnchorsAndBars)
{
    const RECT rect{100, 100, 200, 160};
    const struct {
        POINT point;
        int side;
    } sides[] = {{{50, 50}, 3}, {{250, 50}, 4}, {{150, 50}, 1}, {{150, 170}, 2}, {{100, 160}, 0}, {{150, 130}, 0}};
    for (const auto& c : sides)
        EXPECT_EQ(OSPPointSideOfRect(c.point, rect), c.side) << c.point.x << "," << c.point.y;

    POINT centre{}, e1{}, e2{};
    // A point inside the rectangle faces no side, so there is no bar to place.
    EXPECT_FALSE(OSPConnectorPoints({150, 130}, rect, centre, &e1, &e2, FALSE, 4, 0));
    ASSERT_TRUE(OSPConnectorPoints({150, 20}, rect, centre, &e1, &e2, TRUE, 5, 2));
    EXPECT_EQ(CPoint(centre), CPoint(150, 100 - 5));  // gap 2 + half of 5 (3)
    // The ends are drawn in by the same rounded half width of 3: 100 + 3 and 200 - 3.
    EXPECT_EQ(CPoint(e1), CPoint(103, 95));
    EXPECT_EQ(CPoint(e2), CPoint(197, 95));
    // Either end pointer may be null. With FALSE the bar is centred on the edge itself, x = 200;
    // with TRUE, as in the last call, it moves out by half its width, 160 + 2.
    ASSERT_TRUE(OSPConnectorPoints({300, 130}, rect, centre, nullptr, &e2, FALSE, 4, 0));
    EXPECT_EQ(CPoint(centre), CPoint(200, 130));
    EXPECT_EQ(CPoint(e2), CPoint(200, 158));
    ASSERT_TRUE(OSPConnectorPoints({0, 130}, rect, centre, &e1, nullptr, FALSE, 4, 0));
    EXPECT_EQ(CPoint(e1), CPoint(100, 102));
    ASSERT_TRUE(OSPConnectorPoints({150, 300}, rect, centre, nullptr, nullptr, TRUE, 4, 0));
    EXPECT_EQ(CPoint(centre), CPoint(150, 162));

    // The anchor lies on the source rectangle. If the two overlap on one axis, it is the middle of
    // the side facing the target; if on neither, it is the corner nearest to the target.
    const RECT target{100, 100, 200, 200};
    const struct {
        RECT source;
        POINT anchor;
    } anchors[] = {
        {{250, 250, 300, 280}, {250, 250}},  // below right: top-left corner
        {{0, 250, 50, 280}, {50, 250}},      // below left: top-right corner
        {{300, 120, 340, 140}, {300, 130}},  // right, overlapping vertically: middle of the left side
        {{0, 120, 40, 140}, {40, 130}},      // left: middle of the right side
        {{120, 0, 180, 40}, {150, 40}},      // above, overlapping horizontally: middle of the bottom
        {{120, 250, 180, 290}, {150, 250}},  // below, overlapping: middle of the top
        {{0, 0, 50, 40}, {50, 40}},          // above left: bottom-right corner
        {{250, 0, 300, 40}, {250, 40}},      // above right: bottom-left corner
    };
    for (const auto& c : anchors) {
        const POINT anchor = OSPConnectorAnchor(c.source, target);
        EXPECT_EQ(CPoint(anchor), CPoint(c.anchor)) << c.source.left << "," << c.source.top;
    }
}

}  // namespace vector_shapes_test
