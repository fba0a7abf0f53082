// Labels drawn by real mouse events on the stand-in viewer window: the
// geometry of each kind under the modifier keys, and the saved blob equal
// to the Python struct peer's bytes for the same values.
#include <gtest/gtest.h>

#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_measurement.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "blob_support.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;

// One row of the table below: a drag and the label it must leave. The rows fill these fields by
// position, so a new or moved field has to be matched in each row.
struct DragCase {
    const char* name;
    int tool;
    Qt::KeyboardModifiers keys;
    CPoint from;
    CPoint to;
    // Given as left, top, right, bottom with the smaller values first, whichever way the drag ran:
    // a rectangle dragged from (40, 30) to (10, 10) still expects {10, 10, 40, 30}.
    CRect bounds;      // of the finished label
    // Signed, so it tells the direction that the bounds lose. It is compared only when the label
    // is a CLabelLine; the other rows leave it at zero.
    CPoint endOffset;  // lines: (dx, dy)
};

TEST(MouseLabels, DragsMakeTheExpectedGeometry)
{
    // Shift on a line keeps the longer axis: (30, 20) becomes (30, 0), and the tie (20, 20) keeps
    // the vertical. Ctrl on an ellipse or rectangle uses the shorter side, toward the pointer:
    // from (100, 100) to (130, 20) the sides are 30 and 80, so the box is 30 by 30, up and right.
    // Shift there mirrors the drag about the press, so (50, 50) to (80, 70) spans 20 to 80 and 30
    // to 70.
    const DragCase cases[] = {
        {"line", kLabelToolLine, Qt::NoModifier, {10, 10}, {40, 30}, {10, 10, 40, 30}, {30, 20}},
        {"line with Shift goes horizontal", kLabelToolLine, Qt::ShiftModifier, {10, 10}, {40, 30}, {10, 10, 40, 10},
         {30, 0}},
        {"line with Shift on a tie goes vertical", kLabelToolLine, Qt::ShiftModifier, {10, 10}, {30, 30},
         {10, 10, 10, 30}, {0, 20}},
        {"line with Ctrl straight up", kLabelToolLine, Qt::ControlModifier, {50, 50}, {50, 40}, {50, 40, 60, 50},
         {10, -10}},
        {"ellipse", kLabelToolEllipse, Qt::NoModifier, {10, 10}, {40, 30}, {10, 10, 40, 30}, {}},
        {"ellipse with Shift is centred", kLabelToolEllipse, Qt::ShiftModifier, {50, 50}, {80, 70}, {20, 30, 80, 70},
         {}},
        {"ellipse with Ctrl up and right", kLabelToolEllipse, Qt::ControlModifier, {100, 100}, {130, 20},
         {100, 70, 130, 100}, {}},
        {"ellipse with Ctrl down and left", kLabelToolEllipse, Qt::ControlModifier, {100, 100}, {60, 180},
         {60, 100, 100, 140}, {}},
        {"pencil", kLabelToolPencil, Qt::NoModifier, {10, 30}, {50, 10}, {10, 10, 50, 30}, {}},
        {"rectangle", kLabelToolRectangle, Qt::NoModifier, {40, 30}, {10, 10}, {10, 10, 40, 30}, {}},
        {"rectangle with Ctrl is a square toward the pointer", kLabelToolRectangle, Qt::ControlModifier, {100, 100},
         {150, 20}, {100, 50, 150, 100}, {}},
        {"rectangle with Shift is centred on the press", kLabelToolRectangle, Qt::ShiftModifier, {100, 100},
         {130, 120}, {70, 80, 130, 120}, {}},
        {"rectangle with Ctrl and Shift is a centred square", kLabelToolRectangle,
         Qt::ControlModifier | Qt::ShiftModifier, {100, 100}, {130, 160}, {70, 70, 130, 130}, {}},
    };
    for (const DragCase& c : cases) {
        // A fresh window for each row, so that the label count and the undo count below come from
        // this one drag.
        LabelWindow window;
        ASSERT_TRUE(window.Make());
        // Needed in each pass: the current tool is shared by all windows, and finishing a label
        // switches it back to the select tool, as checked below.
        oipCurrentTool.SetTool(c.tool);
        qm::test::Drag(window, c.from, c.to, Qt::LeftButton, c.keys);
        // Stops the test here if nothing was drawn, because front() on an empty list is undefined.
        ASSERT_EQ(window.Manager().GetCount(), 1) << c.name;
        CLabelObject* label = window.Manager().Labels().front();
        EXPECT_EQ(label->GetBounds(), c.bounds) << c.name;
        EXPECT_TRUE(label->IsSelected()) << c.name;
        EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolSelect) << c.name;
        if (auto* line = dynamic_cast<CLabelLine*>(label)) {
            EXPECT_EQ(CPoint(line->Type().dx, line->Type().dy), c.endOffset) << c.name;
        }
        if (auto* pencil = dynamic_cast<CLabelPencil*>(label)) {
            // The press, four moves and the release, duplicates kept.
            EXPECT_EQ(pencil->GetPointCount(), 6) << c.name;
            // The origin is the top-left of the recorded points, not the press: the drag starts at
            // (10, 30) and runs up to (50, 10), which gives (10, 10).
            EXPECT_EQ(pencil->Common().x, 10);
            EXPECT_EQ(pencil->Common().y, 10);
        }
        // The whole drag is one undo step, however many mouse moves it took.
        EXPECT_EQ(window.Undo().GetUndoCount(), 1) << c.name;
        if (c.tool == kLabelToolRectangle) {
            EXPECT_NE(dynamic_cast<CLabelRectangle*>(label), nullptr) << c.name;
        }
    }
}

// A click made with the measuring tool and then left is not carried over:
// the next tool's press starts its own label, and a measurement begun later
// starts at its own first click.
TEST(MouseLabels, APressOfAnEarlierToolIsNotAPointOfTheNextToolsLabel)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    oipCurrentTool.SetTool(kLabelToolMeasurement);
    qm::test::Click(window, {10, 10});
    // One click leaves the measurement unfinished, which is the state the next tool has to cope
    // with.
    ASSERT_NE(window.Manager().GetConstructing(), nullptr) << "the measurement has its first point";

    oipCurrentTool.SetTool(kLabelToolRectangle);
    qm::test::Drag(window, {40, 30}, {100, 80});
    // A count of one shows that the abandoned measurement did not end up in the list beside the
    // rectangle.
    ASSERT_EQ(window.Manager().GetCount(), 1);
    EXPECT_NE(dynamic_cast<CLabelRectangle*>(window.Manager().Labels().front()), nullptr);
    EXPECT_EQ(window.Manager().Labels().front()->GetBounds(), CRect(40, 30, 100, 80));
    EXPECT_EQ(window.Manager().GetConstructing(), nullptr);

    oipCurrentTool.SetTool(kLabelToolMeasurement);
    qm::test::Click(window, {20, 120});
    // The double click supplies the last point and finishes the measurement, so the label runs
    // from (20, 120) to (120, 120).
    qm::test::DoubleClick(window, {120, 120});
    ASSERT_EQ(window.Manager().GetCount(), 2);
    // New labels go to the head of the list, so front() is now the measurement and no longer the
    // rectangle.
    auto* measurement = dynamic_cast<CLabelMeasurement*>(window.Manager().Labels().front());
    ASSERT_NE(measurement, nullptr);
    // Had the first click at (10, 10) been kept, the left edge would be 10 and the top 10.
    EXPECT_EQ(measurement->GetBounds().left, 20) << "no point of the earlier click";
    EXPECT_EQ(measurement->GetBounds().top, 120);
    EXPECT_EQ(measurement->GetBounds().right, 120);
}

TEST(MouseLabels, ZoomedViewMapsPointsToImagePixels)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    window.m_zoom = 2.0;
    // The origin is subtracted before dividing by the zoom: (40, 30) becomes ((40 - 20) / 2, (30 -
    // 10) / 2) = (10, 10), and (100, 70) becomes (40, 30).
    window.m_origin = CPoint(20, 10);
    oipCurrentTool.SetTool(kLabelToolEllipse);
    qm::test::Drag(window, {40, 30}, {100, 70});
    ASSERT_EQ(window.Manager().GetCount(), 1);
    EXPECT_EQ(window.Manager().Labels().front()->GetBounds(), CRect(10, 10, 40, 30));
    // Moving it by dragging its body with the select tool.
    qm::test::Drag(window, {60, 50}, {80, 70});
    // A move of 20 window pixels is 10 image pixels, so both corners shift by 10 and the size
    // stays 30 by 20. No tool is set for this drag because finishing the ellipse has already
    // brought back the select tool.
    EXPECT_EQ(window.Manager().Labels().front()->GetBounds(), CRect(20, 20, 50, 40));
    EXPECT_EQ(window.Undo().GetUndoDescription(), CString("Label Edit Position"));
}

TEST(MouseLabels, DrawnLabelsSaveToThePeersBytes)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    oipCurrentTool.SetTool(kLabelToolLine);
    qm::test::Drag(window, {10, 10}, {40, 30});
    oipCurrentTool.SetTool(kLabelToolPencil);
    // With two moves the recorded points are (100, 100), (110, 95), (120, 90) and the release at
    // (120, 90) again. Relative to the origin (100, 90) they are the four pairs in the JSON below,
    // including the repeated last one.
    qm::test::Drag(window, {100, 100}, {120, 90}, Qt::LeftButton, Qt::NoModifier, 2);
    oipCurrentTool.SetTool(kLabelToolEllipse);
    qm::test::Drag(window, {200, 150}, {260, 190});
    UINT size = 0;
    const auto saved = window.Manager().SaveLabels(size);
    ASSERT_TRUE(saved);

    // Head first: the ellipse, the pencil (press, two moves, release; its
    // origin is the top-left of the recorded points), then the line.
    qm::test::TempFolder folder;
    const auto expected = annotations_test::PeerBlob(folder.path().string(), R"([
        {"kind":"ellipse","x":200,"y":150,"width":60,"height":40,"hollow":1,"fill":0},
        {"kind":"pencil","x":100,"y":90,"points":[[0,10],[10,5],[20,0],[20,0]]},
        {"kind":"line","x":10,"y":10,"dx":30,"dy":20}])");
    // Tells a peer that produced nothing apart from a real difference in the bytes.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), expected);
}

}  // namespace
