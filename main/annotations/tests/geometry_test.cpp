// Geometry of the line, pencil and ellipse as tables: scaling, flipping,
// turning and corner drags; device coordinates and pens of outside records
// that overflow int; the kinds' defaults blocks.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include "annotations/install.h"
#include "annotations/label_defaults.h"
#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "testsupport/isolated_folders.h"

namespace {

// Runs line, ellipse, rectangle and pencil labels through scaling, flipping, turning, corner
// drags, drawing and saving of defaults, and compares the results with numbers worked out by hand.
// Most checks need no window: labels are placed directly, given image sizes or pointer positions,
// and asked for their bounds. Drawing goes to a QImage attached to a memory device context, which
// is detached before pixels are read. The last test changes the process-wide defaults and their
// holders, so its steps depend on their order and it restores what it replaced.
std::unique_ptr<COIPImage> Image(int w, int h)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(w, h, 24);
    return image;
}

TEST(Geometry, LineScaleFlipAndRotate)
{
    struct Case {
        const char* name;
        double sx, sy;
        // Used only to carry two points. The right and bottom values are the second end of the
        // line, not an extent.
        CRect start;  // (x1, y1, x2, y2) as points
        CRect end;
        uint32_t penBefore, penAfter;
    };
    // In the first row 41 * 0.5 = 20.5 becomes 20, while the pen's 3 * 0.5 = 1.5 becomes 2. A
    // negative factor on one axis also blocks the other axis. In the last row the pen goes from 4
    // to 8, so it does not follow the vertical factor 3, which would give 12.
    const Case cases[] = {
        {"half", 0.5, 0.5, {10, 20, 30, 41}, {5, 10, 15, 20}, 3, 2},
        {"negative factor changes nothing", -1, 2, {10, 20, 30, 40}, {10, 20, 30, 40}, 3, 3},
        {"zero collapses", 0, 0, {10, 20, 30, 40}, {0, 0, 0, 0}, 3, 0},
        {"double", 2, 3, {1, 2, 4, 5}, {2, 6, 8, 15}, 4, 8},
    };
    for (const Case& c : cases) {
        CLabelLine line;
        line.SetPoints(c.start.left, c.start.top, c.start.right, c.start.bottom);
        line.Common().penSize = c.penBefore;
        line.Scale(c.sx, c.sy);
        CPoint s, e;
        line.GetEndPoints(s, e);
        EXPECT_EQ(CRect(s.x, s.y, e.x, e.y), c.end) << c.name;
        EXPECT_EQ(line.Common().penSize, c.penAfter) << c.name;
    }
    auto source = Image(100, 50);
    auto turned = Image(50, 100);
    // A quarter turn maps (x, y) to (50 - y, x), where 50 is the height of the source and the
    // width of the turned image.
    EXPECT_EQ(CLabelObject::RotatePoint(source.get(), turned.get(), 90, CPoint(0, 0)), CPoint(50, 0));
    CLabelLine line;
    line.SetPoints(10, 5, 40, 25);
    line.Flip(source.get(), TRUE);
    // Mirrored in a width of 100, x = 10 and 40 become 90 and 60; y is untouched.
    EXPECT_EQ(line.GetBounds(), CRect(60, 5, 90, 25));
    line.Flip(source.get(), FALSE);
    EXPECT_EQ(line.GetBounds(), CRect(60, 25, 90, 45));
    line.Rotate(source.get(), turned.get(), 90);
    // With the same mapping, y from 25 to 45 turns into x from 50 - 45 = 5 to 50 - 25 = 25, and
    // the old x range 60 to 90 becomes the y range.
    EXPECT_EQ(line.GetBounds(), CRect(5, 60, 25, 90));
    EXPECT_EQ(line.GetMidPoint(), CPoint(15, 75));

    // The start handle of a selected line swaps its ends.
    CLabelLine picked;
    picked.SetPoints(10, 10, 50, 30);
    picked.SetSelected(TRUE);
    uint32_t handle = 0;
    // This hit test changes the label. The start moves to (50, 30) and the offsets become -40 and
    // -20, so the picked end (10, 10) is now the far end and can be dragged as such.
    EXPECT_TRUE(picked.HitTest(CPoint(11, 9), &handle));
    EXPECT_EQ(handle, kLabelHandleTopRight);
    EXPECT_EQ(picked.Common().x, 50);
    EXPECT_EQ(picked.Type().dx, -40);
    EXPECT_EQ(picked.Type().dy, -20);
    // A level or upright line has an empty box; it is still picked on and
    // close to its segment, and not beyond its ends or a few pixels away.
    struct NearCase {
        CPoint start, end, probe;
        bool hits;
    };
    // The rows fix the reach at 3 pixels: a probe 3 below a level line hits and one 4 below
    // misses. The same holds for a line of zero length, where (12, 11) hits and (14, 10) misses.
    // The slanting line also answers inside its box, although (45, 12) is about 14 pixels from the
    // segment.
    const NearCase nearCases[] = {
        {{10, 10}, {50, 10}, {30, 10}, true},  {{10, 10}, {50, 10}, {30, 13}, true},
        {{10, 10}, {50, 10}, {30, 14}, false}, {{10, 10}, {50, 10}, {55, 10}, false},
        {{20, 5}, {20, 45}, {18, 30}, true},   {{20, 5}, {20, 45}, {20, 49}, false},
        {{10, 10}, {50, 30}, {45, 12}, true},  // inside the box of a slanting line
        {{10, 10}, {10, 10}, {12, 11}, true},  {{10, 10}, {10, 10}, {14, 10}, false},
    };
    for (const NearCase& c : nearCases) {
        CLabelLine line;
        line.SetPoints(c.start.x, c.start.y, c.end.x, c.end.y);
        // These lines are not selected, and a null handle pointer is accepted when the caller only
        // wants a yes or no.
        EXPECT_EQ(line.HitTest(c.probe, nullptr) != FALSE, c.hits)
            << c.start.x << "," << c.start.y << " - " << c.end.x << "," << c.end.y << " at " << c.probe.x << ","
            << c.probe.y;
    }
}

TEST(Geometry, EllipseScaleFlipAndCornerDrags)
{
    auto image = Image(100, 80);
    CLabelEllipse ellipse;
    ellipse.SetBox(10, 10, 30, 20);
    ellipse.Flip(image.get(), TRUE);
    // The box spans x from 10 to 40, and in a width of 100 that mirrors to 60 to 90.
    EXPECT_EQ(ellipse.GetBounds(), CRect(60, 10, 90, 30));
    // The exact results would be 0.6 by 0.2 at most; the size is held at one pixel so that the
    // ellipse does not vanish.
    ellipse.Scale(0.01, 0.01);
    EXPECT_EQ(ellipse.Type().width, 1u);
    EXPECT_EQ(ellipse.Type().height, 1u);

    struct Drag {
        uint32_t handle;
        CPoint to;
        CRect expected;
    };
    // The box starts as (10, 20, 50, 40). Dragging its top-left corner to x = 200 would pass the
    // right edge, so the left edge stops at 50 - 2 = 48 while the top still follows to 5. Each
    // axis is limited separately, and the opposite corner stays fixed.
    const Drag drags[] = {
        {kLabelHandleTopLeft, {200, 5}, {48, 5, 50, 40}},
        {kLabelHandleTopRight, {0, 100}, {10, 38, 12, 40}},
        {kLabelHandleBottomRight, {70, 60}, {10, 20, 70, 60}},
        {kLabelHandleBottomLeft, {0, 0}, {0, 20, 50, 22}},
    };
    for (const Drag& d : drags) {
        CLabelEllipse box;
        box.SetBox(10, 20, 40, 20);
        box.ResizeByHandle(d.handle, 0, 0, d.to.x, d.to.y);
        EXPECT_EQ(box.GetBounds(), d.expected) << d.handle;
    }
}

TEST(Geometry, RectangleCornerDragsStopTwoPixelsShortAndScaleKeepsOnePixel)
{
    struct Drag {
        uint32_t handle;
        CPoint to;
        CRect expected;
    };
    const Drag drags[] = {
        {kLabelHandleTopLeft, {200, 5}, {48, 5, 50, 40}},
        {kLabelHandleTopRight, {0, 100}, {10, 38, 12, 40}},
        {kLabelHandleBottomRight, {70, 60}, {10, 20, 70, 60}},
        {kLabelHandleBottomLeft, {0, 0}, {0, 20, 50, 22}},
    };
    for (const Drag& d : drags) {
        CLabelRectangle box;
        box.SetBox(10, 20, 40, 20);
        box.ResizeByHandle(d.handle, 0, 0, d.to.x, d.to.y);
        EXPECT_EQ(box.GetBounds(), d.expected) << d.handle;
    }
    CLabelRectangle small;
    small.SetBox(10, 10, 5, 5);
    small.Scale(0.1, 0.1);
    // Half a pixel of width and height comes out as 1, while the position 10 * 0.1 gives 1
    // exactly.
    EXPECT_EQ(small.GetBounds(), CRect(1, 1, 2, 2));
    auto image = Image(100, 80);
    CLabelRectangle flipped;
    flipped.SetBox(10, 10, 30, 20);
    flipped.Flip(image.get(), FALSE);
    EXPECT_EQ(flipped.GetBounds(), CRect(10, 50, 40, 70));
}

TEST(Geometry, RectangleSchemesFillAndOutline)
{
    struct Case {
        const char* name;
        uint32_t scheme;
        uint32_t hollow;
        QColor centre;
        QColor edge;
    };
    // On white paper an inverted pixel is black, so the first two rows differ only at the centre.
    // The last row shows that an unhandled scheme number leaves the canvas alone instead of
    // falling back to another scheme.
    const Case cases[] = {
        {"xor outline only", kLabelSchemeXor, 1, Qt::white, Qt::black},
        {"xor filled inverts the area", kLabelSchemeXor, 0, Qt::black, Qt::black},
        {"colour filled", kLabelSchemeColor, 0, QColor(255, 0, 0), QColor(0, 0, 255)},
        {"scheme 2 draws nothing", 2, 0, Qt::white, Qt::white},
    };
    for (const Case& c : cases) {
        QImage canvas(60, 40, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.AttachImage(&canvas);
        CLabelRectangle rectangle;
        rectangle.SetBox(10, 5, 40, 30);
        rectangle.Common().colorScheme = c.scheme;
        rectangle.Common().penSize = 2;
        rectangle.Type().hollow = c.hollow;
        // A COLORREF keeps red in its lowest byte, so this value is pure red, as the centre colour
        // of the third row expects.
        rectangle.Type().fillColor = 0x0000FFu;
        rectangle.Draw(&dc, 0, 0, 1.0);
        dc.DetachImage();
        EXPECT_EQ(canvas.pixelColor(30, 20), c.centre) << c.name;
        EXPECT_EQ(canvas.pixelColor(10, 20), c.edge) << c.name;
        EXPECT_EQ(canvas.pixelColor(2, 2), QColor(Qt::white)) << c.name;
    }
}

TEST(Geometry, PencilKeepsItsPointsThroughCornerDragsAndScalesOnce)
{
    CLabelPencil pencil;
    // The mouse handlers accept a null window here, so a stroke can be recorded without any user
    // interface.
    pencil.OnLButtonDown(nullptr, MK_LBUTTON, 10, 10);
    pencil.OnMouseMove(nullptr, MK_LBUTTON, 20, 30);
    pencil.OnLButtonUp(nullptr, 0, 30, 20);
    ASSERT_EQ(pencil.GetBounds(), CRect(10, 10, 30, 30));
    // Twice as wide through the bottom-right corner: the factors change, the offsets stay.
    pencil.ResizeByHandle(kLabelHandleBottomRight, 0, 0, 50, 30);
    EXPECT_EQ(pencil.GetBounds(), CRect(10, 10, 50, 30));
    // The box grew from 20 to 40 pixels wide, hence 40 / 20. The second point is then seen at 10 +
    // 10 * 2 = 30.
    EXPECT_EQ(pencil.Type().sx, 2.0);
    EXPECT_EQ(pencil.OffsetsX(), (std::vector<int32_t>{0, 10, 20}));
    std::vector<POINT> points;
    ASSERT_EQ(pencil.GetViewPoints(points, 0, 0, 1.0), 3);
    EXPECT_EQ(points[1].x, 30);
    pencil.Scale(0.5, 0.5);
    // The width goes from 40 to 20. Applying 0.5 to both the offsets and the factor would shrink
    // it to 10.
    EXPECT_EQ(pencil.GetBounds(), CRect(5, 5, 25, 15));

    // A click records two identical points.
    CLabelPencil dot;
    dot.OnLButtonDown(nullptr, MK_LBUTTON, 7, 8);
    EXPECT_TRUE(dot.OnLButtonUp(nullptr, 0, 7, 8));
    EXPECT_EQ(dot.GetPointCount(), 2);
    // Points on one vertical keep the horizontal factor on a corner drag.
    dot.ResizeByHandle(kLabelHandleBottomRight, 0, 0, 20, 30);
    // Both points coincide, so the old width and height are 0 and no ratio to the new box exists;
    // both factors stay as they were.
    EXPECT_EQ(dot.Type().sx, 1.0);
    EXPECT_EQ(dot.Type().sy, 1.0);
}

TEST(Geometry, OutsideExtentsAndPensAreHeldWithinTheDeviceLimit)
{
    struct Case {
        double value, zoom;
        int offset, expected;
    };
    // The limit applies to the sum of the scaled value and the offset, so a value one below the
    // limit plus an offset of 1 still gives the limit itself. A NaN contributes nothing and leaves
    // just the offset, 3.
    const Case cases[] = {
        {10, 2.0, 5, 25},
        {4.0e9, 1.0, 0, int(kLabelDeviceLimit)},
        {-4.0e9, 1.0, 0, -int(kLabelDeviceLimit)},
        {double(INT_MAX), 1.0, 100, int(kLabelDeviceLimit)},
        {double(INT_MIN), 1.0, -100, -int(kLabelDeviceLimit)},
        {double(kLabelDeviceLimit) - 1, 1.0, 1, int(kLabelDeviceLimit)},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelDeviceCoordinate(c.value, c.zoom, c.offset), c.expected) << c.value;
    // The width is the stored pen times the zoom, capped at 32767. At zoom 0.1 a pen of 4 gives
    // 0.4, which becomes 0.
    EXPECT_EQ(LabelPenWidth(1.0, 0xFFFFFFFFu), 32767);
    EXPECT_EQ(LabelPenWidth(2.5, 4), 10);
    EXPECT_EQ(LabelPenWidth(0.1, 4), 0);

    // Such records are kept and drawn without a crash.
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.AttachImage(&canvas);
    CLabelEllipse ellipse;
    // The left edge plus the width is far beyond the int range, so the right edge can only be
    // found in a wider type.
    ellipse.SetBox(INT_MAX - 5, -20, 0xFFFFFFF0u, 0xFFFFFFF0u);
    ellipse.Common().penSize = 0xFFFFFFFFu;
    ellipse.Draw(&dc, 0, 0, 3.0);
    CLabelLine line;
    // The ends lie 4294967295 apart on each axis, more than an int difference can express.
    line.SetPoints(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    line.Common().penSize = 0x80000000u;
    line.Draw(&dc, 10, 10, 2.0);
    dc.DetachImage();
    int size = 0;
    EXPECT_TRUE(ellipse.GetRecord(size));
}

TEST(Geometry, DefaultsBlocksAndTheFileThatNeedsEveryHolder)
{
    qm::test::TempFolder folder;
    const std::string path = (folder / "Labels").string();
    qm::annotations::InstallAnnotations();
    EXPECT_EQ(CountLabelDefaultsHolders(), 14);
    // Thirteen of fourteen kinds: the file is neither written nor read.
    SetLabelDefaultsHolder(kDefaultsImplant, LabelDefaultsHolder{});
    EXPECT_EQ(CountLabelDefaultsHolders(), 13);
    EXPECT_FALSE(SaveLabelDefaults(path.c_str()));
    // Must stay ahead of the open call below, which creates a file at this same path.
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_FALSE(LoadLabelDefaults(path.c_str()));
    // Puts the removed holder back, since the registry is shared with other tests in the process.
    qm::annotations::InstallAnnotations();
    // The suffix is joined straight onto the file name, with no separator and without replacing
    // the extension.
    EXPECT_EQ(LabelDefaultsPath("/etc/station/KRM.ini"), CString("/etc/station/KRM.iniLabels"));
    int total = 0;
    for (int bytes : kLabelDefaultsBlockBytes)
        total += bytes;
    EXPECT_EQ(total, 9800);

    // A line block: the style fields come back, the type record is never read.
    const LabelCommonRecord savedCommon = CLabelLine::DefaultCommon();
    const LabelLineRecord savedType = CLabelLine::DefaultType();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    CLabelLine::DefaultCommon().penSize = 9;
    CLabelLine::DefaultCommon().x = 77;
    ASSERT_TRUE(CLabelLine::SaveClassDefaults(fd));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 60);
    // The values are changed after saving so that loading has something to undo: a pen of 9 must
    // return, while x = 0 and dx = 5 must survive because a load restores neither position nor
    // type data.
    CLabelLine::DefaultCommon().penSize = 1;
    CLabelLine::DefaultCommon().x = 0;
    CLabelLine::DefaultType().dx = 5;
    ::lseek(fd, 0, SEEK_SET);
    ASSERT_TRUE(CLabelLine::LoadClassDefaults(fd));
    EXPECT_EQ(CLabelLine::DefaultCommon().penSize, 9u);
    EXPECT_EQ(CLabelLine::DefaultCommon().x, 0);
    EXPECT_EQ(CLabelLine::DefaultType().dx, 5);
    // A short block answers FALSE.
    ::ftruncate(fd, 50);
    ::lseek(fd, 0, SEEK_SET);
    // Only 50 of the 60 bytes are left, and a partly present block counts as a failure.
    EXPECT_FALSE(CLabelLine::LoadClassDefaults(fd));
    ::close(fd);
    CLabelLine::DefaultCommon() = savedCommon;
    CLabelLine::DefaultType() = savedType;
}

}  // namespace
