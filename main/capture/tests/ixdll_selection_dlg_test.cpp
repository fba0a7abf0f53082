// Switching capture plug-ins on and off for this computer by real clicks on
// the list's check boxes; the on/off file is read back by a Python reader.
// QM_UI_DOC_DIR=docs writes docs/enable-disable-ixdlls.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "capture/ixdll_manager.h"
#include "capture/ixdll_selection_dlg.h"
#include "capture_test_support.h"
#include "configuration/program_configuration.h"
#include "platform/ui/ui_application.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer_process.h"

namespace ixdll_selection_dlg_test {
namespace {

using qm::capture::CIXDLLManager;
using qm::capture::CIXDLLSelectionDlg;

// Reads the saved file through a separate Python program instead of the code under test. A file
// without records gives an empty string.
std::string ReadOnOffFile()
{
    const auto result = qm::test::RunCommand({"python3", std::string(QM_TEST_DATA_DIR) + "/on_off_file.py", "read",
                                              theConfiguration.GetCaptureSwitchFilePath().GetString()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// A press and release on the row's check box, where the style draws it.
void ClickCheckBox(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    // Rebuilds the options the view uses to draw the first column, so that the style can tell
    // where the check box lies. A fixed offset would miss it under another style or font.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(tree->topLevelItem(row));
    option.rect.setWidth(tree->columnWidth(0));
    // Without the check indicator flag the style reserves no room for a box. The text and its flag
    // take part in the same layout.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = tree->topLevelItem(row)->text(0);
    const QPoint point = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Position and target both belong to the viewport, the child widget that receives an item
        // view's mouse events. The release reports no button as held, because by then the left
        // button is already up.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

int RowOf(CListCtrl& list, const char* name)
{
    // Rows are found by their text, since the tests do not assume the order in which plug-ins are
    // listed.
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemText(row, 0) == name)
            return row;
    ADD_FAILURE() << name << " is not listed";
    // The test has already failed at this point; row 0 only lets the caller carry on.
    return 0;
}

class IXDLLSelection : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is created.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    qm::test::CaptureRoot root;
};

TEST_F(IXDLLSelection, TicksChangedByClicksAreSavedOnOk)
{
    root.Install("SensorA");
    root.Install("SensorB");
    root.Install("Camera");
    CIXDLLManager manager;
    manager.LoadExtensions();
    // Saved before the dialog opens, so it starts with SensorB off and the other two on.
    manager.GetOnOffList().SetState("SensorB.IXDLL", 0);
    ASSERT_TRUE(manager.GetOnOffList().Save());
    qm::test::DialogScript script;
    CIXDLLSelectionDlg dialog(manager);
    // DoModal returns only once the dialog is closed, so the clicks are queued beforehand and run
    // while it is open.
    script.Add([&](CDialog&) {
        CListCtrl& list = dialog.GetList();
        ASSERT_EQ(list.GetItemCount(), 3);
        // SensorB is switched off and is still listed under its descriptive name, so the user can
        // find it and turn it back on.
        const int sensorA = RowOf(list, "Sensor A"), sensorB = RowOf(list, "Sensor B");
        EXPECT_TRUE(list.GetCheck(sensorA));
        EXPECT_FALSE(list.GetCheck(sensorB));
        EXPECT_EQ(list.GetItemText(sensorA, 1), "IO; DX");
        // One tick is taken away and one is set, so both directions of a change are covered.
        ClickCheckBox(list, sensorA);
        ClickCheckBox(list, sensorB);
        EXPECT_FALSE(list.GetCheck(sensorA));
        EXPECT_TRUE(list.GetCheck(sensorB));
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        // The picture is taken only on request, after the clicks and before OK closes the window,
        // so it shows the changed ticks.
        if (docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/enable-disable-ixdlls.png"));
        }
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The two clicked plug-ins have swapped their states, and the camera, which nobody touched,
    // keeps its 1.
    const std::string file = ReadOnOffFile();
    EXPECT_NE(file.find("0 SensorA.IXDLL\n"), std::string::npos) << file;
    EXPECT_NE(file.find("1 SensorB.IXDLL\n"), std::string::npos) << file;
    EXPECT_NE(file.find("1 Camera.IXDLL\n"), std::string::npos) << file;
    EXPECT_TRUE(manager.GetOnOffList().IsDisabled("SensorA.IXDLL"));
}

TEST_F(IXDLLSelection, CancelChangesNothingAndAnEmptyFolderSaysSo)
{
    root.Install("SensorA");
    {
        CIXDLLManager manager;
        manager.LoadExtensions();
        ASSERT_TRUE(manager.GetOnOffList().Save());
        // Taken after Save, so that after Cancel the file can be compared record for record.
        const std::string before = ReadOnOffFile();
        qm::test::DialogScript script;
        CIXDLLSelectionDlg dialog(manager);
        script.Add([&](CDialog&) {
            // The click changes only the tick in the list. Cancel drops it, so neither the file
            // nor the manager's on/off list may follow.
            ClickCheckBox(dialog.GetList(), 0);
            qm::test::ClickWindow(dialog.GetCancelButton());
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(ReadOnOffFile(), before);
        EXPECT_TRUE(manager.GetOnOffList().IsEnabled("SensorA.IXDLL"));
    }
    // The first manager has gone out of scope by now. The folder is empty, while the on/off file
    // still holds the SensorA record.
    std::filesystem::remove(root.Bin() / "SensorA.IXDLL");
    CIXDLLManager empty;
    empty.LoadExtensions();
    qm::test::DialogScript script;
    CIXDLLSelectionDlg dialog(empty);
    script.Add([&](CDialog&) {
        ASSERT_EQ(dialog.GetList().GetItemCount(), 1);
        EXPECT_EQ(dialog.GetList().GetItemText(0, 0), "<No IXDLLs Found>");
        // The row is only a notice. Its data is kNoEntry, which marks it as belonging to no
        // plug-in, so a click on it followed by OK must not switch anything.
        EXPECT_EQ(dialog.GetList().GetItemData(0), CIXDLLSelectionDlg::kNoEntry);
        ClickCheckBox(dialog.GetList(), 0);
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // OK saves the list as it now stands: the file goes from "1 SensorA.IXDLL" to no records,
    // because that plug-in is no longer installed.
    EXPECT_EQ(ReadOnOffFile(), "");
}

}  // namespace
}  // namespace ixdll_selection_dlg_test
