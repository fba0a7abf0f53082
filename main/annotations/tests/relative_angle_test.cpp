// The relative angle label: the crossing and arms worked out from the lines
// of two picked labels (the hand-worked table), picking by real clicks,
// the messages and beeps of the ways picking ends without a label, and a
// picked label deleted while picking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QImage>

#include "annotations/label_angle.h"
#include "annotations/label_bisecting_line.h"
#include "annotations/label_four_point.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_relative_angle.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "platform/ui/dc.h"
#include "platform/ui/message_box.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;

// Counts beeps and collects message boxes while it exists, answering each box with OK. The hooks
// are shared by the whole program and the destructor clears them instead of restoring earlier
// ones, so only one object should be alive at a time. They hold its address, so it must not be
// copied or moved. Declare it before the window, so that it is destroyed after it.
struct Alerts {
    Alerts()
    {
        qm::platform::ui::SetMessageBeepHook([this](UINT) { ++beeps; });
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            // Caption and text are joined, so expected messages such as kNeverIntersect have to
            // begin with the caption.
            messages.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    ~Alerts()
    {
        qm::platform::ui::SetMessageBeepHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
    }
    int beeps = 0;
    std::vector<std::string> messages;
};

const char* kNeverIntersect =
    "Relative Angle Label: The two selected objects never intersect!  The relative angle label could not be created";

TEST(RelativeAngle, CrossingAndArmsOfTwoLineLabels)
{
    // Two lines by their end points and what the second pick returns: 1 when the label is made, -1
    // when the lines do not cross. The arms are offsets from the vertex, not positions.
    struct Case {
        CPoint a1, b1, a2, b2;
        int result;
        CPoint vertex, arm1, arm2;
        const char* text;
    };
    // Each arm runs from the crossing to the middle of its line. In the second row the crossing is
    // at x = 100 + 100 * 200 / 346, rounded to 158; the middles are (100, 100) and (200, 173),
    // which gives (-58, 0) and (42, 73). The text comes from these rounded arms, hence 119.91 and
    // not the 120.03 of the exact lines.
    const Case cases[] = {
        {{100, 100}, {300, 100}, {250, 50}, {250, 250}, 1, {250, 100}, {-50, 0}, {0, 50}, " 90.00\xC2\xB0 "},
        {{0, 100}, {200, 100}, {100, 0}, {300, 346}, 1, {158, 100}, {-58, 0}, {42, 73}, " 119.91\xC2\xB0 "},
        // The lines cross outside both segments.
        {{0, 0}, {100, 0}, {300, 50}, {400, 150}, 1, {250, 0}, {-200, 0}, {100, 100}, " 135.00\xC2\xB0 "},
        {{0, 100}, {200, 100}, {0, 200}, {200, 200}, -1, {}, {}, {}, nullptr},
        // Nearly parallel: the crossing lies beyond 32 bits.
        {{0, 0}, {2000000000, 1}, {0, 1}, {2000000000, 2}, -1, {}, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        // New for each row, so that a message from an earlier row is not counted again.
        Alerts alerts;
        CLabelManagerImg manager;
        auto* first = new CLabelLine;
        first->SetPoints(c.a1.x, c.a1.y, c.b1.x, c.b1.y);
        auto* second = new CLabelLine;
        second->SetPoints(c.a2.x, c.a2.y, c.b2.x, c.b2.y);
        ASSERT_TRUE(manager.AddLabel(first));
        ASSERT_TRUE(manager.AddLabel(second));
        CLabelRelativeAngle angle;
        // The label under test stays on the stack and is not added to the manager; it only needs
        // to know the manager whose labels it picks from.
        angle.SetOwner(&manager);
        // Starts the picking and so comes before the first PickLabel. No window is needed here.
        angle.OnLButtonDown(nullptr, MK_LBUTTON, 0, 0);
        // 0 means the pick was accepted and a second label is still wanted.
        EXPECT_EQ(angle.PickLabel(first, c.a1.x, c.a1.y, TRUE), 0);
        EXPECT_EQ(angle.PickLabel(second, c.a2.x, c.a2.y, TRUE), c.result) << c.a2.x;
        if (c.result == 1) {
            EXPECT_EQ(CPoint(angle.Common().x, angle.Common().y), c.vertex);
            EXPECT_EQ(CPoint(angle.Type().arm1X, angle.Type().arm1Y), c.arm1);
            EXPECT_EQ(CPoint(angle.Type().arm2X, angle.Type().arm2Y), c.arm2);
            EXPECT_EQ(std::string(angle.GetAngleText().GetString()), c.text);
            EXPECT_TRUE(alerts.messages.empty());
        } else {
            ASSERT_EQ(alerts.messages.size(), 1u);
            EXPECT_EQ(alerts.messages[0], kNeverIntersect);
        }
    }
}

// Two slanting lines (exactly level or upright lines have empty bounds and
// so are found under no point).
void DrawTwoLines(LabelWindow& window)
{
    // The tool is set before each line because finishing a label returns to the select tool. The
    // relative angle tool is set last and is still active when the function returns.
    oipCurrentTool.SetTool(kLabelToolLine);
    qm::test::Drag(window, {20, 20}, {220, 120});
    oipCurrentTool.SetTool(kLabelToolLine);
    qm::test::Drag(window, {40, 200}, {200, 40});
    oipCurrentTool.SetTool(kLabelToolRelativeAngle);
}

TEST(RelativeAngle, TwoClicksOnLineLabelsMakeTheLabel)
{
    Alerts alerts;
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    DrawTwoLines(window);
    ASSERT_EQ(window.Manager().GetCount(), 2);
    // The first line's box is (20, 20) to (220, 120) and the second's ends at x = 200, so x = 210
    // can only mean the first. In the same way, y = 190 below lies under the first box.
    qm::test::Click(window, {210, 110});  // on the first line's box only
    // Moving the pointer between the clicks must not count as a pick.
    qm::test::Hover(window, {150, 150});
    qm::test::Click(window, {45, 190});  // the second's
    ASSERT_EQ(window.Manager().GetCount(), 3);
    auto* angle = dynamic_cast<CLabelRelativeAngle*>(window.Manager().Labels().front());
    ASSERT_NE(angle, nullptr);
    // The lines are y = 10 + x / 2 and x + y = 240, crossing at (153.3, 86.7), rounded to (153,
    // 87). Both middles have x = 120, so both arms have x = -33.
    EXPECT_EQ(CPoint(angle->Common().x, angle->Common().y), CPoint(153, 87));
    EXPECT_EQ(CPoint(angle->Type().arm1X, angle->Type().arm1Y), CPoint(-33, -17));
    EXPECT_EQ(CPoint(angle->Type().arm2X, angle->Type().arm2Y), CPoint(-33, 33));
    EXPECT_EQ(std::string(angle->GetAngleText().GetString()), " 72.26\xC2\xB0 ");
    EXPECT_EQ(alerts.beeps, 0);
    EXPECT_TRUE(alerts.messages.empty());
    // It keeps no tie to the lines: deleting one leaves it as it was.
    window.Manager().DeleteLabel(window.Manager().Labels().back());
    EXPECT_EQ(CPoint(angle->Type().arm1X, angle->Type().arm1Y), CPoint(-33, -17));
    oipCurrentTool.SetTool(kLabelToolSelect);
}

TEST(RelativeAngle, WaysPickingEndsWithoutALabel)
{
    // One way to end the picking and its visible results. An ending of -1 does nothing after the
    // first click.
    struct Case {
        const char* name;
        int lines;  // 1: only the first line is drawn
        int ending;  // 0 right click, 1 parallel second line, 2 first line deleted, 3 click beside
        int beeps;
        const char* message;
        int constructing;  // 1: still picking afterwards
    };
    const Case cases[] = {
        {"only one qualifying label", 1, -1, 0,
         "Relative Angle Label: There are not enough qualifying labels (i.e. line labels, four point bisection "
         "labels) in the image in order to make a relative angle label.",
         0},
        {"right click", 2, 0, 1, nullptr, 0},
        {"parallel second line", 2, 1, 0, kNeverIntersect, 0},
        {"first label deleted while picking", 2, 2, 1, nullptr, 0},
        {"a click beside every label beeps and goes on", 2, 3, 1, nullptr, 1},
    };
    for (const Case& c : cases) {
        Alerts alerts;
        LabelWindow window;
        ASSERT_TRUE(window.Make());
        oipCurrentTool.SetTool(kLabelToolLine);
        qm::test::Drag(window, {20, 20}, {220, 120});
        if (c.lines == 2) {
            oipCurrentTool.SetTool(kLabelToolLine);
            // Both second lines leave the point of the first click, (210, 110), to the first line
            // alone.
            if (c.ending == 1)
                qm::test::Drag(window, {20, 140}, {220, 240});  // parallel to the first
            else
                qm::test::Drag(window, {40, 200}, {200, 40});
        }
        // Counted before any ending runs, so the last check can expect exactly one label fewer
        // where the picked line is deleted.
        const int lines = window.Manager().GetCount();
        oipCurrentTool.SetTool(kLabelToolRelativeAngle);
        // Picks the first line where two exist. With a single line the picking is already over
        // after this, with the message about too few labels.
        qm::test::Click(window, {210, 110});
        if (c.ending == 0)
            qm::test::Click(window, {100, 100}, Qt::NoModifier, Qt::RightButton);
        if (c.ending == 1)
            qm::test::Click(window, {210, 230});
        if (c.ending == 2) {
            // New labels go to the front, so back() is the line drawn first, the one just picked.
            // The mouse move that follows gives the picking a further event after its label has
            // gone.
            window.Manager().DeleteLabel(window.Manager().Labels().back());
            qm::test::Hover(window, {60, 60});
        }
        // Outside both boxes, which reach no further than x = 220 and y = 200. This beeps, but the
        // label stays under construction.
        if (c.ending == 3)
            qm::test::Click(window, {230, 230});
        EXPECT_EQ(alerts.beeps, c.beeps) << c.name;
        if (c.message != nullptr) {
            ASSERT_EQ(alerts.messages.size(), 1u) << c.name;
            EXPECT_EQ(alerts.messages[0], c.message) << c.name;
        } else {
            EXPECT_TRUE(alerts.messages.empty()) << c.name;
        }
        EXPECT_EQ(window.Manager().GetConstructing() != nullptr, c.constructing == 1) << c.name;
        // Whatever the ending, no partly built angle may be left among the labels.
        for (const CLabelObject* label : window.Manager().Labels())
            EXPECT_NE(label->GetKind(), kLabelKindRelativeAngle) << c.name;
        EXPECT_EQ(window.Manager().GetCount(), c.ending == 2 ? lines - 1 : lines) << c.name;
        // The current tool outlives the window, and the last row ends while picking is still going
        // on.
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
}

TEST(RelativeAngle, ScreenshotOfTheAngleKindsOnOneImage)
{
    QImage canvas(520, 300, QImage::Format_RGB32);
    canvas.fill(QColor(40, 40, 40));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // The DC paints straight into the canvas, so the image has to exist until DetachImage below.
    dc.AttachImage(&canvas);
    CLabelAngle angle;
    angle.SetPoints(CPoint(40, 130), CPoint(70, 20), CPoint(150, 130));
    CLabelBisectingLine bisecting;
    bisecting.SetPoints(CPoint(230, 80), CPoint(270, 40), CPoint(290, 90));
    CLabelFourPointBisection fourPoint;
    fourPoint.SetPoints(CPoint(330, 30), CPoint(480, 50), CPoint(470, 140), CPoint(340, 120));
    fourPoint.Type().showPerpendicular = 1;
    CLabelManagerImg manager;
    auto* first = new CLabelLine;
    first->SetPoints(40, 200, 240, 280);
    auto* second = new CLabelLine;
    second->SetPoints(60, 290, 220, 170);
    ASSERT_TRUE(manager.AddLabel(first));
    // The relative angle can only be worked out from labels it can pick, so these two lines go
    // into a manager, while the other kinds get their points directly.
    ASSERT_TRUE(manager.AddLabel(second));
    CLabelRelativeAngle relative;
    relative.SetOwner(&manager);
    relative.OnLButtonDown(nullptr, MK_LBUTTON, 0, 0);
    ASSERT_EQ(relative.PickLabel(first, 40, 200, FALSE), 0);
    ASSERT_EQ(relative.PickLabel(second, 60, 290, FALSE), 1);
    // This is also the painting order: the relative angle comes last, so it lies over the two
    // lines it was made from.
    for (CLabelObject* label : std::initializer_list<CLabelObject*>{&angle, &bisecting, &fourPoint, first, second,
                                                                   &relative}) {
        label->Common().penSize = 2;
        label->Draw(&dc, 0, 0, 1.0);
    }
    dc.DetachImage();
    // Only the saving is checked. The picture is not compared with anything, so a change in how
    // the labels look does not fail this test.
    EXPECT_TRUE(canvas.save(QString::fromStdString(std::string(QM_SCREENSHOT_DIR) + "/angle-labels.png")));
}

}  // namespace
