// The label manager over a live window: notifications by serial, the active
// label leaving the list, frozen and hidden labels, editing switched off,
// and the labels and calibration of an image dataset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_pencil.h"
#include "dicom_adapters/image_type.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"

namespace {

using annotations_test::LabelWindow;

// Plays the application's main window and logs the label notifications it receives, in order, as
// pairs of message and serial. Every message still goes on to CWnd.
class MessageLog : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Relies on the label messages having consecutive numbers between these two. One numbered
        // outside the range would not be logged.
        if (message >= kLabelStatusTextMessage && message <= kLabelAddedMessage)
            posted.push_back({message, static_cast<uint32_t>(lParam)});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<UINT, uint32_t>> posted;
};

// Puts a line straight into the manager without going through the tool. The manager takes charge
// of it, so the returned pointer must not be deleted while the label is in the list.
CLabelLine* AddLine(CLabelManager& manager, int x1, int y1, int x2, int y2)
{
    auto* line = new CLabelLine;
    line->SetPoints(x1, y1, x2, y2);
    manager.AddLabel(line);
    return line;
}

TEST(LabelManager, NotificationsCarrySerialsThatStopResolvingOnceTheLabelIsGone)
{
    MessageLog main;
    ASSERT_TRUE(main.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The manager's notifications go to the application's main window, so the log has to be
    // installed before the first mouse event.
    AfxSetMainWnd(&main);
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    oipCurrentTool.SetTool(kLabelToolLine);
    window.Manager().OnLButtonDown(&window, MK_LBUTTON, 10, 10);
    window.Manager().OnMouseMove(&window, MK_LBUTTON, 30, 40);
    window.Manager().OnLButtonUp(&window, 0, 50, 60);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    CLabelObject* line = window.Manager().Labels().front();
    const uint32_t serial = line->GetSerial();
    // The messages arrive through the event loop, not during the mouse calls, so the loop has to
    // run until all three are in or the time is up.
    ASSERT_TRUE(qm::test::RunUntil([&] { return main.posted.size() >= 3; }, 5000));
    // main is a local, so the global pointer must not outlive it. The deletion below is therefore
    // not logged either.
    AfxSetMainWnd(nullptr);
    EXPECT_EQ(main.posted[0], std::make_pair(kLabelAddedMessage, serial));
    EXPECT_EQ(main.posted[1], std::make_pair(kLabelSelectedMessage, serial));
    EXPECT_EQ(main.posted[2], std::make_pair(kLabelChangedMessage, serial));
    EXPECT_EQ(FindLabelBySerial(serial), line);
    window.Manager().DeleteAllLabels(TRUE);
    window.Undo().ClearAll();
    // Checked after both the list and the undo stack have been emptied. A receiver that handles a
    // notification late gets null for a label that is gone, not a stale pointer.
    EXPECT_EQ(FindLabelBySerial(serial), nullptr);
    // Finishing a label goes back to the select tool by default; the test that clears this setting
    // is further down.
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolSelect);
}

TEST(LabelManager, ActiveLabelIsForgottenWhenItLeavesTheList)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    oipCurrentTool.SetTool(kLabelToolSelect);
    CLabelManagerImg& manager = window.Manager();
    CLabelLine* line = AddLine(manager, 10, 10, 60, 40);
    // At x = 30 the line from (10, 10) to (60, 40) passes through y = 22, so this press is two
    // pixels off and still has to pick it.
    manager.OnLButtonDown(&window, MK_LBUTTON, 30, 20);
    ASSERT_EQ(manager.GetActive(), line);
    // Deleted while the button is still down, then the undo stack goes.
    manager.OnKeyDown(&window, VK_DELETE, 1, 0);
    EXPECT_EQ(manager.GetActive(), nullptr);
    window.Undo().ClearAll();
    // The rest of the drag arrives after the label is gone. With no active label these calls must
    // do nothing.
    manager.OnMouseMove(&window, MK_LBUTTON, 35, 25);
    manager.OnLButtonUp(&window, 0, 35, 25);
    EXPECT_EQ(manager.GetCount(), 0);

    CLabelLine* other = AddLine(manager, 10, 10, 60, 40);
    manager.OnLButtonDown(&window, MK_LBUTTON, 30, 20);
    manager.OnLButtonUp(&window, 0, 30, 20);
    ASSERT_EQ(manager.GetActive(), other);
    ASSERT_TRUE(manager.RemoveLabel(other));
    EXPECT_EQ(manager.GetActive(), nullptr);
    // RemoveLabel takes the label out of the list without destroying it, so the test has to free
    // it.
    DeleteLabelObject(other);
}

TEST(LabelManager, DragMovesResizesAndRecordsTheEdit)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    oipCurrentTool.SetTool(kLabelToolSelect);
    CLabelManagerImg& manager = window.Manager();
    auto* ellipse = new CLabelEllipse;
    // Position, then size: the box runs from (20, 20) to (60, 50).
    ellipse->SetBox(20, 20, 40, 30);
    manager.AddLabel(ellipse);
    manager.OnLButtonDown(&window, MK_LBUTTON, 30, 30);
    manager.OnMouseMove(&window, MK_LBUTTON, 40, 35);
    // The release point counts, not the last move. From (30, 30) to (45, 40) is 15 across and 10
    // down, which takes the box to (35, 30, 75, 60).
    manager.OnLButtonUp(&window, 0, 45, 40);
    EXPECT_EQ(ellipse->GetBounds(), CRect(35, 30, 75, 60));
    EXPECT_EQ(window.Undo().GetUndoDescription(), CString("Label Edit Position"));
    // The bottom-right handle of the selected ellipse, dragged past the left edge.
    manager.OnLButtonDown(&window, MK_LBUTTON, 75, 60);
    manager.OnMouseMove(&window, MK_LBUTTON, 10, 70);
    manager.OnLButtonUp(&window, 0, 10, 70);
    // The left edge stays at 35 and the width stops at 2 instead of turning over, so the right
    // edge is 37 although the pointer went to 10. The bottom edge simply follows to 70.
    EXPECT_EQ(ellipse->GetBounds(), CRect(35, 30, 37, 70));
    EXPECT_EQ(window.Undo().GetUndoDescription(), CString("Label Edit Scale"));
    EXPECT_TRUE(manager.IsModified());
    // Steps come back in reverse order: first the resize, then the move.
    ASSERT_TRUE(window.Undo().Undo(&window));
    EXPECT_EQ(ellipse->GetBounds(), CRect(35, 30, 75, 60));
    ASSERT_TRUE(window.Undo().Undo(&window));
    EXPECT_EQ(ellipse->GetBounds(), CRect(20, 20, 60, 50));
}

TEST(LabelManager, FrozenHiddenAndSwitchedOffLabels)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    CLabelManagerImg& manager = window.Manager();
    oipCurrentTool.SetTool(kLabelToolSelect);
    CLabelLine* frozen = AddLine(manager, 10, 10, 60, 40);
    frozen->Common().freeze = 1;
    // A frozen label can still be selected, but it can be neither dragged nor deleted, and the
    // attempts leave no undo step.
    manager.OnLButtonDown(&window, MK_LBUTTON, 30, 20);
    manager.OnMouseMove(&window, MK_LBUTTON, 50, 50);
    manager.OnLButtonUp(&window, 0, 50, 50);
    EXPECT_TRUE(frozen->IsSelected());
    EXPECT_EQ(frozen->GetBounds(), CRect(10, 10, 60, 40));
    manager.OnKeyDown(&window, VK_DELETE, 1, 0);
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(window.Undo().GetUndoCount(), 0);

    // With the line kind hidden the line tool shows the message and makes nothing.
    std::vector<std::string> shown;
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    manager.SetHiddenKinds(kLabelKindLine);
    oipCurrentTool.SetTool(kLabelToolLine);
    manager.OnLButtonDown(&window, MK_LBUTTON, 100, 100);
    manager.OnMouseMove(&window, MK_LBUTTON, 150, 150);
    manager.OnLButtonUp(&window, 0, 150, 150);
    qm::platform::ui::SetMessageBoxHook(nullptr);
    // One message for the whole drag: the press shows it, and the move and release add nothing.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("These label types are currently hidden"), std::string::npos);
    EXPECT_EQ(manager.GetCount(), 1);
    std::vector<CLabelObject*> visible;
    EXPECT_EQ(manager.GetVisibleLabels(visible), 0);
    manager.SetAllKindsHidden(FALSE);

    // Editing off (the pen): a press on the selected label's handle draws a
    // new label instead of taking the label up, the tool stays chosen, the
    // keys leave the selected label alone, the select tool picks nothing
    // and the cursor is the tool's.
    ASSERT_TRUE(frozen->IsSelected());
    // Unfrozen first, so that from here on the editing switch alone protects the line.
    frozen->Common().freeze = 0;
    manager.SetEditingEnabled(FALSE);
    oipCurrentTool.SetTool(kLabelToolPencil);
    EXPECT_FALSE(manager.OnSetCursor(CPoint(10, 10)));
    manager.OnLButtonDown(&window, MK_LBUTTON, 10, 10);
    manager.OnMouseMove(&window, MK_LBUTTON, 30, 60);
    manager.OnMouseMove(&window, MK_LBUTTON, 80, 90);
    manager.OnLButtonUp(&window, 0, 80, 90);
    ASSERT_EQ(manager.GetCount(), 2);
    // The newest label is at the front of the list, ahead of the older line.
    auto* pencil = dynamic_cast<CLabelPencil*>(manager.Labels().front());
    ASSERT_NE(pencil, nullptr);
    // The press, two moves and the release give one point each, even though the release repeats
    // the last position.
    EXPECT_EQ(pencil->GetPointCount(), 4);
    EXPECT_EQ(frozen->GetBounds(), CRect(10, 10, 60, 40)) << "the line under the pen keeps its shape";
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolPencil) << "the pen goes on drawing";
    manager.OnKeyDown(&window, VK_DELETE, 1, 0);
    EXPECT_EQ(manager.GetCount(), 2) << "Delete edits nothing while editing is off";
    oipCurrentTool.SetTool(kLabelToolSelect);
    manager.OnLButtonDown(&window, MK_LBUTTON, 30, 20);
    manager.OnMouseMove(&window, MK_LBUTTON, 50, 50);
    manager.OnLButtonUp(&window, 0, 50, 50);
    EXPECT_EQ(frozen->GetBounds(), CRect(10, 10, 60, 40)) << "nothing is moved";
    manager.SetEditingEnabled(TRUE);
    manager.SelectLabel(frozen);
    EXPECT_TRUE(manager.OnSetCursor(CPoint(10, 10)));
    // Brings the count back to one, so the 2 expected below means that the next drag made a line.
    manager.DeleteLabel(pencil);
    oipCurrentTool.SetTool(kLabelToolLine);

    // A drag with returnToSelectTool cleared keeps the line tool.
    manager.SetReturnToSelectTool(FALSE);
    manager.OnLButtonDown(&window, MK_LBUTTON, 100, 100);
    manager.OnMouseMove(&window, MK_LBUTTON, 150, 150);
    manager.OnLButtonUp(&window, 0, 150, 150);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolLine);
    // A click without moving makes no line.
    manager.OnLButtonDown(&window, MK_LBUTTON, 200, 200);
    manager.OnLButtonUp(&window, 0, 200, 200);
    EXPECT_EQ(manager.GetCount(), 2);
    oipCurrentTool.SetTool(kLabelToolSelect);
}

TEST(LabelManager, ImageDatasetLabelsAndCalibration)
{
    struct Case {
        const char* name;
        bool present;
        // What goes into the dataset and what the manager must report after loading. stored is
        // ignored when present is false. A missing, zero, negative or non-finite scale falls back
        // to 1.0.
        double stored;
        double used;
    };
    const Case cases[] = {
        {"absent", false, 0, 1.0},
        {"zero", true, 0.0, 1.0},
        {"negative", true, -2.0, 1.0},
        {"not a number", true, std::numeric_limits<double>::quiet_NaN(), 1.0},
        {"infinite", true, std::numeric_limits<double>::infinity(), 1.0},
        {"usable", true, 0.125, 0.125},
    };
    CLabelManagerImg source;
    AddLine(source, 1, 2, 30, 40);
    UINT size = 0;
    const auto blob = source.SaveLabels(size);
    for (const Case& c : cases) {
        Ko::Dicom::Dataset dataset;
        ASSERT_TRUE(SetImageLabelData(dataset, blob.get(), size));
        if (c.present) {
            ASSERT_TRUE(SetImageCalibrationScale(dataset, c.stored));
        }
        CLabelManagerImg manager;
        // Set to values that loading must replace. Otherwise a manager that ignored the dataset
        // could pass with its own starting state.
        manager.SetModified(TRUE);
        manager.SetCalibration(7.0);
        ASSERT_TRUE(LoadImageLabels(dataset, manager)) << c.name;
        // Exact comparison is fine here, since 1.0 and 0.125 are both exact in binary.
        EXPECT_EQ(manager.GetCalibration(), c.used) << c.name;
        EXPECT_EQ(manager.GetCount(), 1) << c.name;
        EXPECT_FALSE(manager.IsModified()) << c.name;
    }
    CLabelManagerImg manager;
    // The cast gives the null a pointer type, which selects the overload taking a dataset pointer.
    // Loading from no dataset must report failure.
    EXPECT_FALSE(LoadImageLabels(static_cast<const Ko::Dicom::Dataset*>(nullptr), manager));
}

}  // namespace
