// Drawing of vector shapes, connectors, pattern frames and window layouts.
#include <gtest/gtest.h>

#include <set>

#include "background_test_support.h"
#include "utility_ui/connector_draw.h"
#include "utility/tile_layout.h"
#include "utility_ui/tracker_draw.h"
#include "utility/vector_shapes.h"

namespace shape_draw_test {

using namespace drawing_test;

constexpr COLORREF kPaper = RGB(250, 250, 250);
constexpr COLORREF kInk = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Pen and brush of one colour selected for the life of the object.
struct Ink {
    explicit Ink(CDC& dc) : dc(dc), pen(PS_SOLID, 1, kInk), brush(kInk)
    {
        oldPen = dc.SelectObject(&pen);
        oldBrush = dc.SelectObject(&brush);
    }
    ~Ink()
    {
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
    CDC& dc;
    CPen pen;
    CBrush brush;
    CPen* oldPen;
    CBrush* oldBrush;
};

std::unique_ptr<COSPVectorObjectList> Square()
{
    auto list = std::make_unique<COSPVectorObjectList>();
    COSPVectorObjectEntry* entry = list->AddEntry();
    entry->AddPoint(0, 0);
    entry->AddPoint(10, 0);
    entry->AddPoint(10, 10);
    entry->AddPoint(0, 10);
    return list;
}

void ExpectSquareFrom10To30(const Canvas& canvas)
{
    EXPECT_EQ(canvas.At(20, 10), kInk);
    EXPECT_EQ(canvas.At(11, 1), kInk);
    EXPECT_EQ(canvas.At(5, 10), kPaper);
    EXPECT_EQ(canvas.At(35, 10), kPaper);
}

TEST(ShapeDrawing, FittedAndCenteredShapesFillTheirPlace)
{
    qm::platform::ui::EnsureApplication();
    auto list = Square();
    {
        Canvas canvas(40, 20, kPaper);
        Ink ink(canvas.dc);
        // Scale min(40 / 10, 20 / 10) = 2, centred: x from 10 to 30.
        list->DrawFitted(&canvas.dc, CRect(0, 0, 40, 20), FALSE);
        ExpectSquareFrom10To30(canvas);
    }
    {
        Canvas canvas(40, 20, kPaper);
        Ink ink(canvas.dc);
        list->DrawFitted(&canvas.dc, CRect(0, 0, 40, 20), TRUE);  // the same points again
        ExpectSquareFrom10To30(canvas);
    }
    list->Center();
    {
        Canvas canvas(40, 20, kPaper);
        Ink ink(canvas.dc);
        list->DrawCentered(&canvas.dc, CRect(0, 0, 40, 20), FALSE);
        ExpectSquareFrom10To30(canvas);
    }
    {
        Canvas canvas(40, 20, kPaper);
        Ink ink(canvas.dc);
        list->Draw(&canvas.dc, 1, 0, 0);  // centred on the origin: only a corner shows
        EXPECT_EQ(canvas.At(2, 2), kInk);
        EXPECT_EQ(canvas.At(8, 2), kPaper);
    }
}

TEST(ShapeDrawing, EmptyShapesAndMissingContextsDrawNothing)
{
    qm::platform::ui::EnsureApplication();
    COSPVectorObjectList list;
    list.AddEntry();
    Canvas canvas(10, 10, kPaper);
    Ink ink(canvas.dc);
    list.Draw(&canvas.dc, 1, 0, 0);
    list.DrawFitted(&canvas.dc, CRect(0, 0, 10, 10), TRUE);
    list.Draw(nullptr, 1, 0, 0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(canvas.At(x, x), kPaper);
}

TEST(ConnectorDrawing, LineToTheBarAlongTheFacingSide)
{
    qm::platform::ui::EnsureApplication();
    const CRect box(20, 20, 60, 40);
    {
        Canvas canvas(80, 60, kPaper);
        OSPDrawPointToRectConnector(&canvas.dc, CPoint(40, 5), box, 3, kRed, FALSE);
        EXPECT_EQ(canvas.At(40, 10), kRed);  // the line down from the point
        EXPECT_EQ(canvas.At(25, 20), kRed);  // the bar on the top side
        EXPECT_EQ(canvas.At(55, 20), kRed);
        EXPECT_EQ(canvas.At(40, 30), kPaper);
        EXPECT_EQ(canvas.At(10, 20), kPaper);
    }
    {
        // Away: the bar moves out by half the pen width, clear of the box.
        Canvas canvas(80, 60, kPaper);
        OSPDrawPointToRectConnector(&canvas.dc, CPoint(40, 5), box, 3, kRed, TRUE);
        EXPECT_EQ(canvas.At(25, 18), kRed);
        EXPECT_EQ(canvas.At(25, 21), kPaper);
    }
    {
        Canvas canvas(80, 60, kPaper);
        OSPDrawPointToRectConnector(&canvas.dc, CPoint(30, 30), box, 3, kRed, FALSE);
        for (int x = 0; x < 80; x += 5)
            for (int y = 0; y < 60; y += 5)
                ASSERT_EQ(canvas.At(x, y), kPaper);
    }
    {
        // From a box above and left of the target: its bottom-right corner
        // to a bar on the target's left side.
        Canvas canvas(80, 80, kPaper);
        OSPDrawRectToRectConnector(&canvas.dc, CRect(0, 0, 10, 10), CRect(50, 50, 70, 70), 1, kGreen, FALSE);
        EXPECT_EQ(canvas.At(50, 55), kGreen);
        EXPECT_EQ(canvas.At(50, 65), kGreen);
        EXPECT_EQ(canvas.At(60, 60), kPaper);
        EXPECT_EQ(canvas.At(10, 10), kGreen);
    }
}

TEST(PatternFrame, StripedOnePixelFrameThatMarches)
{
    qm::platform::ui::EnsureApplication();
    COSPPatternFrame frame;
    ASSERT_TRUE(frame.Create(kRed, kGreen));
    Canvas canvas(20, 20, kPaper);
    canvas.dc.SetTextColor(kInk);
    frame.DrawFrame(&canvas.dc, CRect(2, 2, 18, 18));
    EXPECT_EQ(canvas.dc.GetTextColor(), kInk);
    std::set<COLORREF> edge;
    for (int x = 2; x < 18; ++x) {
        edge.insert(canvas.At(x, 2));
        edge.insert(canvas.At(x, 17));
    }
    EXPECT_EQ(edge, (std::set<COLORREF>{kRed, kGreen}));
    EXPECT_EQ(canvas.At(3, 3), kPaper);
    EXPECT_EQ(canvas.At(1, 2), kPaper);

    // Moving the brush origin one row shifts the stripes along the edge.
    Canvas moved(20, 20, kPaper);
    frame.m_offsetY = 1;
    frame.DrawFrame(&moved.dc, CRect(2, 2, 18, 18));
    bool differs = false;
    for (int x = 2; x < 18; ++x)
        differs = differs || moved.At(x, 2) != canvas.At(x, 2);
    EXPECT_TRUE(differs);

    frame.Free();
    Canvas none(20, 20, kPaper);
    frame.DrawFrame(&none.dc, CRect(2, 2, 18, 18));
    EXPECT_EQ(none.At(2, 2), kPaper);
}

TEST(TileLayoutInWindow, UsesTheClientArea)
{
    auto top = MakeTopLevel(CRect(0, 0, 500, 400));
    auto view = MakeChild(top.get(), CRect(10, 10, 410, 310));
    COSPGridLayout layout;
    layout.LayoutInWindow(view.get(), 5);
    ASSERT_EQ(layout.GetCellCount(), 5);
    EXPECT_EQ(layout.GetColumns(), 3);
    EXPECT_EQ(layout.GetCell(0), CRect(0, 0, 133, 150));
    layout.SetCellWidthForWindow(view.get(), 4);
    EXPECT_EQ(layout.GetCellWidth(), 100);
    layout.SetCellWidthForWindow(nullptr, 4);
    EXPECT_EQ(layout.GetCellWidth(), 0);
    layout.LayoutInWindow(nullptr, 5);
    EXPECT_EQ(layout.GetCellCount(), 0);
}

}  // namespace shape_draw_test
