// The print layout edit dialog over a real layout file (written by the
// layout tests' struct writer): a tile dragged with the mouse in the running
// dialog, then Cancel or OK; the caller's layout changes only after OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <string>

#include "../../databases/tests/login_test_support.h"
#include "import_export/edit_print_layout_dlg.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace qm::test::edit_print_layout_dlg_test {
namespace {

// Edits a print layout through the running dialog and checks when the caller's object changes. The
// fixture loads a layout of two tiles and remembers the second one's rectangle; DragTextTile moves
// that tile in the dialog's own copy by mouse events sent to the layout control.
// RunEditPrintLayout then copies the result back after OK or leaves the caller's layout alone
// after Cancel. A script must be queued before that call, which returns only once the dialog is
// closed.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class EditPrintLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(HaveTool("python3"), "python3");
        // Writes the layout files into the temporary folder, so no test touches the source tree.
        const auto ran = qm::test::Shell("python3 " + Quote(std::string(QM_SOURCE_DIR) +
                                                            "/print_layout/model/tests/data/pil_files.py") +
                                         " " + Quote(folder.path()));
        ASSERT_EQ(ran.status, 0) << ran.output;
        ASSERT_TRUE(layout.LoadFromFile(CString((folder.path() / "layout_v4.pil").string().c_str())));
        // The tests address the text tile as index 1, so the count is fixed before anything uses
        // it.
        ASSERT_EQ(layout.m_tiles.GetSize(), 2);
        original = layout.m_tiles[1]->m_rect;
    }

    // Draws the control at once and lets queued events run, so the mouse input that follows meets
    // a control that is up to date.
    static void Paint(COCTRLPPrintImageLayout& control)
    {
        control.Invalidate(FALSE);
        control.UpdateWindow();
        Pump();
    }
    // Drags the text tile (the right-most, free to move right) of the running
    // dialog's layout right by 40 layout units; the tile's rectangle in the dialog's
    // copy afterwards.
    static CRect DragTextTile(CEditPrintLayoutDlg& dialog)
    {
        COCTRLPPrintImageLayout& control = dialog.GetLayoutControl();
        Paint(control);
        // A copy, not a reference: the drag changes the tile's own rectangle, and the two are
        // compared at the end.
        const CRect before = dialog.m_layout.m_tiles[1]->m_rect;
        // The start and end are worked out in layout units and turned into pixels, so the drag
        // does not depend on the control's size or scale.
        const CPoint from = dialog.m_layout.LayoutToDevice(before.CenterPoint().x, before.CenterPoint().y);
        const CPoint to = dialog.m_layout.LayoutToDevice(before.CenterPoint().x + 40, before.CenterPoint().y);
        // The click selects the tile first; the press that follows must then begin a move.
        Click(control, from);
        EXPECT_TRUE(dialog.m_layout.m_tiles[1]->m_selected);
        Paint(control);
        // A second press soon after the click would be a double click.
        QThread::msleep(QApplication::doubleClickInterval() + 50);
        SendMouse(control, QEvent::MouseButtonPress, from, Qt::LeftButton);
        EXPECT_EQ(control.GetDragMode(), COCTRLPPrintImageLayout::MoveDrag);
        // Moves in four equal steps, as a hand would: over 80 pixels the pointer stops at 20, 40,
        // 60 and 80 from the start, at the same height.
        for (int i = 1; i <= 4; ++i)
            SendMouse(control, QEvent::MouseMove, CPoint(from.x + (to.x - from.x) * i / 4, from.y), Qt::LeftButton);
        SendMouse(control, QEvent::MouseButtonRelease, to, Qt::LeftButton);
        Pump();
        const CRect after = dialog.m_layout.m_tiles[1]->m_rect;
        // Asks only for a move to the right, not for exactly 40 units, while the unchanged width
        // shows that the tile was moved and not resized.
        EXPECT_GT(after.left, before.left) << "the drag moved nothing";
        EXPECT_EQ(after.Width(), before.Width());
        return after;
    }

    TempFolder folder{"qm-edit-layout"};
    COPPPrintImageLayout layout;
    // Held by value, so it keeps the loaded position whatever happens to the layout.
    CRect original;
};

// Two drags make sure that a second change does not slip through to the caller either. Both act on
// the dialog's copy, so Cancel has nothing to undo.
TEST_F(EditPrintLayoutTest, CancelLeavesTheCallersLayoutHoweverMuchWasMoved)
{
    DialogScript script;
    script.Add([&](CDialog& running) {
        auto& dialog = dynamic_cast<CEditPrintLayoutDlg&>(running);
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(std::string(caption.GetString()), "Print Image Layout");
        DragTextTile(dialog);
        DragTextTile(dialog);
        ClickWindow(dialog.GetCancelButton());
    });
    EXPECT_FALSE(qm::import_export::RunEditPrintLayout(nullptr, layout));
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(layout.m_tiles[1]->m_rect, original);
    EXPECT_EQ(layout.m_tiles.GetSize(), 2);
}

TEST_F(EditPrintLayoutTest, OkHandsTheMovedLayoutBack)
{
    // Declared outside the script because the lambda fills it while the dialog runs and the checks
    // read it after the dialog is gone.
    CRect moved;
    DialogScript script;
    script.Add([&](CDialog& running) {
        auto& dialog = dynamic_cast<CEditPrintLayoutDlg&>(running);
        // The layout control fills the space above and left of the buttons.
        CRect client, control, cancel, ok;
        dialog.GetClientRect(&client);
        dialog.GetLayoutControl().GetWindowRect(&control);
        dialog.GetCancelButton().GetWindowRect(&cancel);
        dialog.GetOkButton().GetWindowRect(&ok);
        dialog.ScreenToClient(&control);
        dialog.ScreenToClient(&cancel);
        dialog.ScreenToClient(&ok);
        // The margins and gaps are all 5 pixels. In a client area 600 wide, Cancel ends at 595; if
        // it starts at 520, OK ends at 515.
        EXPECT_EQ(cancel.right, client.right - 5);
        EXPECT_EQ(cancel.bottom, client.bottom - 5);
        EXPECT_EQ(ok.right, cancel.left - 5);
        EXPECT_EQ(control.left, 5);
        EXPECT_EQ(control.top, 5);
        EXPECT_EQ(control.right, client.right - 5);
        EXPECT_EQ(control.bottom, cancel.top - 5);
        moved = DragTextTile(dialog);
        if (const char* docs = std::getenv("QM_IMPORT_EXPORT_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/edit-print-layout.png"));
        }
        ClickWindow(dialog.GetOkButton());
    });
    EXPECT_TRUE(qm::import_export::RunEditPrintLayout(nullptr, layout));
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(layout.m_tiles.GetSize(), 2);
    // Compares with the rectangle seen in the dialog just before OK, so the caller must get
    // exactly what was on screen.
    EXPECT_EQ(layout.m_tiles[1]->m_rect, moved);
    EXPECT_NE(layout.m_tiles[1]->m_rect, original);
}

}  // namespace
}  // namespace qm::test::edit_print_layout_dlg_test
