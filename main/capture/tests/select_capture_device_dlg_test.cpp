// The capture device choice over real plug-ins, by real clicks.
#include <gtest/gtest.h>

#include "../../databases/tests/login_test_support.h"
#include "capture/select_capture_device_dlg.h"
#include "capture_test_support.h"
#include "controls/tree_control.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"

namespace select_capture_device_dlg_test {
namespace {

using qm::capture::CIXDLLManager;
using qm::capture::CSelectCaptureDeviceDlg;

// Runs the modal device choice against plug-ins that the fixture installs anew for each test.
// Where the dialog is expected to show, a test queues a handler in a DialogScript before calling
// DoModal, and the handler checks the lists and clicks while the dialog is up. PointOfRow and
// FindRow turn a row's text into a point to click. The outcome is read after DoModal returns, from
// its result and m_chosen.
CPoint PointOfRow(COCTRLPTreeViewCtrl& list, HTREEITEM row)
{
    COCTRLPTreeCtrl& body = list.GetBodyTree();
    // Positions are asked for next, so the layout has to be current first.
    body.EnsureLayout();
    CRect client;
    body.GetClientRect(client);
    // Walks down column 40 until the row is hit, so y is the first pixel line that belongs to it;
    // two more pixels move the point off the edge. A row whose first hit is y = 20 gives (40, 22).
    for (int y = 0; y < client.bottom; ++y)
        if (body.HitTest(40, y, nullptr) == row)
            return CPoint(40, y + 2);
    // Reached when no visible pixel belongs to the row. The failure is recorded without stopping,
    // so the caller still gets a point.
    ADD_FAILURE() << "row not on the list";
    return CPoint(0, 0);
}

// Looks through two levels only, groups and their children. A group's own text is compared before
// its children's, the match is exact, and the first one wins; nullptr means no row has the text.
HTREEITEM FindRow(COCTRLPTreeViewCtrl& tree, const char* text)
{
    for (HTREEITEM group = tree.GetChildItem(TVI_ROOT); group; group = tree.GetNextSiblingItem(group)) {
        if (tree.GetItemText(group) == text)
            return group;
        for (HTREEITEM item = tree.GetChildItem(group); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text)
                return item;
    }
    return nullptr;
}

class SelectCaptureDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to exist before a test makes a dialog.
        qm::platform::ui::EnsureApplication();
        root.Install("SensorA");
        root.Install("SensorB");
        root.Install("Camera");
    }
    qm::test::CaptureRoot root;
};

TEST_F(SelectCaptureDevice, AClickOnAPlugInChoosesItAGroupRowDoesNot)
{
    // No LoadExtensions call is made here: the counts in the handler show that the lists are
    // filled without the test asking for a scan.
    CIXDLLManager manager;
    qm::test::DialogScript script;
    CSelectCaptureDeviceDlg dialog(manager);
    dialog.m_targetModality = "IO";
    // Queued before DoModal, which does not return until the dialog has ended.
    script.Add([&](CDialog&) {
        EXPECT_EQ(dialog.GetCompliant().size(), 2u);
        EXPECT_EQ(dialog.GetOthers().size(), 1u);  // the camera
        EXPECT_EQ(dialog.GetPromptText(), "Select the device that you wish to capture from.\nTarget Modality: IO");
        COCTRLPTreeViewCtrl& tree = dialog.GetCompliantTree();
        // One group for both sensors ("Intraoral Sensors" and "intraoral sensors").
        int groups = 0;
        for (HTREEITEM group = tree.GetChildItem(TVI_ROOT); group; group = tree.GetNextSiblingItem(group))
            ++groups;
        EXPECT_EQ(groups, 1);
        HTREEITEM group = tree.GetChildItem(TVI_ROOT);
        // An ASSERT inside the handler leaves the handler only, not the test body.
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(tree.GetChildCount(group), 2);
        qm::test::Click(tree.GetBodyTree(), PointOfRow(tree, group));
        // The condition is never true, so the event loop runs for the full 100 ms. A dialog that
        // wrongly ended on the group click would have had time to close before the next check.
        qm::test::RunUntil([] { return false; }, 100);
        EXPECT_TRUE(dialog.IsWindowVisible());
        tree.Expand(group, FALSE);
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs) {
            dialog.GetOtherTree().Expand(dialog.GetOtherTree().GetChildItem(TVI_ROOT), FALSE);
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/select-capture-device.png"));
        }
        HTREEITEM sensor = FindRow(tree, "Sensor B");
        ASSERT_NE(sensor, nullptr);
        qm::test::Click(tree.GetBodyTree(), PointOfRow(tree, sensor));
        // The end may come through the event loop after the click has returned, hence the wait of
        // at most 2000 ms.
        EXPECT_TRUE(qm::test::RunUntil([&] { return dialog.HasEnded() != FALSE; }, 2000));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(dialog.m_chosen, nullptr);
    EXPECT_EQ(dialog.m_chosen->GetFileTitle(), "SensorB.IXDLL");
}

TEST_F(SelectCaptureDevice, OnePossiblePlugInIsChosenWithoutShowing)
{
    const struct {
        const char* modality;
        const char* switchedOff;
        const char* chosen;
    } cases[] = {
        {"XC", nullptr, "Camera.IXDLL"},         // one compliant, others exist
        {"PX", nullptr, "SensorB.IXDLL"},
        {"CT", "SensorA.IXDLL|SensorB.IXDLL", "Camera.IXDLL"},  // no compliant, one other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modality);
        CIXDLLManager manager;
        manager.LoadExtensions();
        // The text in switchedOff serves as a flag only; the names that are turned off are the
        // ones written in the two calls.
        if (c.switchedOff) {
            manager.GetOnOffList().SetState("SensorA.IXDLL", 0);
            manager.GetOnOffList().SetState("SensorB.IXDLL", 0);
            ASSERT_TRUE(manager.GetOnOffList().Save());
        }
        CSelectCaptureDeviceDlg dialog(manager);
        dialog.m_targetModality = c.modality;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_NE(dialog.m_chosen, nullptr);
        EXPECT_EQ(dialog.m_chosen->GetFileTitle(), c.chosen);
        // The off states were saved, so they are turned back on and saved again; otherwise they
        // would outlast this case.
        manager.GetOnOffList().EnableAll();
        manager.GetOnOffList().Save();
    }
}

TEST_F(SelectCaptureDevice, NoPlugInWarnsAndCancels)
{
    // Made after the fixture's root, which holds three plug-ins, and before the manager. The
    // expected warning appears only if this empty root is the one in force.
    qm::test::CaptureRoot empty;
    CIXDLLManager manager;
    CSelectCaptureDeviceDlg dialog(manager);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_chosen, nullptr);
    EXPECT_EQ(empty.BoxesWithCaption("No Imaging Extensions Found"), 1);
}

TEST_F(SelectCaptureDevice, WithoutATargetEveryPlugInIsCompliantAndCancelChoosesNothing)
{
    CIXDLLManager manager;
    qm::test::DialogScript script;
    CSelectCaptureDeviceDlg dialog(manager);
    script.Add([&](CDialog&) {
        // Both lists hold all three plug-ins here, so they overlap: 3 + 3 entries stand for three
        // files.
        EXPECT_EQ(dialog.GetCompliant().size(), 3u);
        EXPECT_EQ(dialog.GetOthers().size(), 3u);  // none says yes to the empty modality
        EXPECT_EQ(dialog.GetPromptText(), "Select the device that you wish to capture from.");
        qm::test::ClickWindow(dialog.GetCancelButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_chosen, nullptr);
}

}  // namespace
}  // namespace select_capture_device_dlg_test
