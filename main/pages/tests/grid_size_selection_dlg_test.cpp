// The thumbnail rows-and-columns dialog by real mouse moves and clicks: the
// size under the mouse, a pick ending with that size, Cancel, the layout
// and the smallest size kept at the edge being dragged.
#include "pages/grid_size_selection_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/ui_application.h"
#include "testsupport/mouse_events.h"
#include "viewing_test_support.h"

namespace {

// Tests with DoModal pass their mouse actions to WhenShown beforehand, because DoModal returns
// only when the dialog has ended. The layout and sizing tests use Create instead and destroy the
// dialog themselves.
class GridSizeDialog : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }

    // A client point of the picker over the cell (column, row), from 0.
    static CPoint CellPoint(CGridSizeSelectionDlg& dialog, int column, int row)
    {
        COCTRLPGridSizeSelection& picker = dialog.GetPicker();
        // The grid rectangle and the hit test depend on the layout, so it is computed before the
        // search. Searching for a point that hits the cell avoids repeating the picker's cell
        // arithmetic here.
        picker.ComputeLayout();
        CPoint found(-1, -1);
        EXPECT_TRUE(qm::test::FindPoint(picker.gridRect, [&](CPoint p) { return picker.HitTest(p) == CPoint(column, row); },
                                        found));
        return found;
    }
};

TEST_F(GridSizeDialog, HoverShowsTheSizeAndAClickEndsWithIt)
{
    CGridSizeSelectionDlg dialog;
    CString hovered;
    qm::test::WhenShown(dialog, [&] {
        COCTRLPGridSizeSelection& picker = dialog.GetPicker();
        picker.ComputeLayout();
        // Cell (2, 1) needs at least three columns and two rows. On a smaller grid the dialog is
        // ended with IDABORT before returning, as otherwise DoModal would keep waiting and the
        // test would hang.
        if (picker.columns < 3 || picker.rows < 2) {
            ADD_FAILURE() << "picker shows " << picker.columns << " x " << picker.rows;
            dialog.EndDialog(IDABORT);
            return;
        }
        // Cells count from 0 and sizes from 1, so column 2 and row 1 must read as 3 columns x 2
        // rows.
        const CPoint cell = CellPoint(dialog, 2, 1);
        qm::test::SendMouse(picker, QEvent::MouseMove, cell, Qt::NoButton);
        // The text is copied between the move and the click, while the dialog is still open, and
        // compared after it has ended.
        dialog.GetSizeText().GetWindowText(hovered);
        if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/thumbnail-rows-and-columns.png"));
        }
        qm::test::Click(picker, cell);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(hovered, "3 columns x 2 rows");
    EXPECT_EQ(dialog.columns, 3u);
    EXPECT_EQ(dialog.rows, 2u);
}

TEST_F(GridSizeDialog, CancelChangesNothing)
{
    CGridSizeSelectionDlg dialog;
    qm::test::WhenShown(dialog, [&] {
        CRect button;
        dialog.GetCancelButton().GetClientRect(&button);
        qm::test::Click(dialog.GetCancelButton(), button.CenterPoint());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Both sizes are expected at 0 because no cell was picked.
    EXPECT_EQ(dialog.columns, 0u);
    EXPECT_EQ(dialog.rows, 0u);
}

TEST_F(GridSizeDialog, LayoutKeepsCancelAtTheBottomRightAndThePickerAboveIt)
{
    CGridSizeSelectionDlg dialog;
    ASSERT_TRUE(dialog.Create(CGridSizeSelectionDlg::IDD, nullptr));
    dialog.SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    CRect client, cancel, picker, text;
    dialog.GetClientRect(&client);
    dialog.GetCancelButton().GetWindowRect(&cancel);
    dialog.GetPicker().GetWindowRect(&picker);
    dialog.GetSizeText().GetWindowRect(&text);
    // Window rectangles come in screen coordinates and must be converted before they can be
    // compared with the client area.
    dialog.ScreenToClient(&cancel);
    dialog.ScreenToClient(&picker);
    dialog.ScreenToClient(&text);
    // The margin is 5 pixels and the gap above Cancel is 2: in a client area 690 wide, Cancel and
    // the picker both end at 685.
    EXPECT_EQ(cancel.right, client.right - 5);
    EXPECT_EQ(cancel.bottom, client.bottom - 5);
    EXPECT_EQ(picker.TopLeft(), CPoint(5, 5));
    EXPECT_EQ(picker.right, client.right - 5);
    EXPECT_EQ(picker.bottom, cancel.top - 2);
    EXPECT_EQ(text.left, 5);
    EXPECT_EQ(text.top, cancel.top);
    EXPECT_EQ(text.right, cancel.left - 5);
    dialog.DestroyWindow();
}

// A true keep flag means that the proposed left or top edge stays and the opposite edge gives way.
// With false the opposite edge stays, and the left or top is worked out from it.
struct SizingCase {
    UINT side;
    CRect proposed;  // relative to the opening rectangle at 0,0 of size w x h: +/- in pixels
    bool keepLeft, keepTop;
};

TEST_F(GridSizeDialog, DraggingAnEdgeInwardsKeepsTheOpeningSizeAtThatEdge)
{
    CGridSizeSelectionDlg dialog;
    ASSERT_TRUE(dialog.Create(CGridSizeSelectionDlg::IDD, nullptr));
    CRect opening;
    dialog.GetWindowRect(&opening);
    const int w = opening.Width(), h = opening.Height();
    // The rows pull edges in by up to 50 pixels, so a larger opening size keeps the proposed
    // rectangles from turning inside out.
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);
    const SizingCase cases[] = {
        {WMSZ_LEFT, CRect(50, 0, w, h), false, true},          // left edge moved back
        {WMSZ_RIGHT, CRect(0, 0, w - 50, h), true, true},      // right edge moved back
        {WMSZ_TOPRIGHT, CRect(0, 40, w - 50, h), true, false},
        {WMSZ_BOTTOMRIGHT, CRect(0, 0, w - 50, h - 40), true, true},
        {WMSZ_BOTTOMLEFT, CRect(50, 0, w, h - 40), false, true},
        {WMSZ_TOP, CRect(0, 40, w, h), true, false},
        {WMSZ_TOPLEFT, CRect(50, 40, w, h), false, false},
    };
    for (const SizingCase& c : cases) {
        // WM_SIZING hands over a pointer and the dialog corrects the rectangle in place, so a copy
        // is sent and the proposal stays for comparison.
        CRect rect = c.proposed;
        dialog.SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect)));
        EXPECT_EQ(rect.Width(), w) << "side " << c.side;
        EXPECT_EQ(rect.Height(), h) << "side " << c.side;
        // With w = 300, dragging the left edge to 50 proposes 50 to 300. The right edge stays at
        // 300 and the left returns to 300 - 300 = 0.
        EXPECT_EQ(rect.left, c.keepLeft ? c.proposed.left : c.proposed.right - w) << "side " << c.side;
        EXPECT_EQ(rect.top, c.keepTop ? c.proposed.top : c.proposed.bottom - h) << "side " << c.side;
    }
    // The opening size is only a lower limit, so a larger proposal must come back unchanged.
    CRect larger(0, 0, w + 30, h + 20);
    dialog.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(static_cast<RECT*>(&larger)));
    EXPECT_EQ(larger, CRect(0, 0, w + 30, h + 20));
    dialog.DestroyWindow();
}

}  // namespace
