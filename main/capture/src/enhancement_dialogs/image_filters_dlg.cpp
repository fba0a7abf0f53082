/*
 * Edits a named list of image filters and shows what they do to a sample image. The options menu
 * and the list's context menu both end in RunMenuCommand; an accepted edit, a delete, a move or a
 * reset changes m_filters, then rebuilds the list with FillList and reruns the filters with
 * UpdatePreview. List rows carry the index of their filter as item data, and that index is what
 * selection, menus and dragging pass around. A drag begins in OnNotify, ends in OnLButtonUp and is
 * carried out by DropFilter.
 */
#include "capture/image_filters_dlg.h"

#include <QWidget>

#include "capture/filter_options_dlg.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility_ui/status_window_display.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The "Add New Filter" sub-menu: type ids in menu order, 0 for a line.
constexpr struct {
    // Added to kAddFilterBase, this makes the menu command. RunMenuCommand accepts offsets 1 to
    // 25, so a type above 25 needs that limit raised too.
    int type;
    const char* text;
} kAddItems[] = {
    {1, "Invert Filter"},
    {0, nullptr},
    {7, "Adaptive Normalize Filter"},
    {16, "Brightness Filter"},
    {17, "Contrast Filter"},
    {19, "Dynamic Darken Filter"},
    {18, "Dynamic Lighten Filter"},
    {11, "Equalize Filter"},
    {13, "Gamma Filter"},
    {15, "Level Adjustment Filter"},
    {6, "Normalize Filter"},
    {0, nullptr},
    {4, "Fast Noise Removal Filter"},
    {5, "Noise Removal Filter"},
    {25, "Despeckle Noise Removal Filter"},
    {0, nullptr},
    {3, "Flip Horizontally Filter"},
    {2, "Flip Vertically Filter"},
    {0, nullptr},
    {8, "Rotate 90 Degrees Filter"},
    {10, "Rotate 90 Degrees Counter-Clockwise Filter"},
    {9, "Rotate 180 Degrees Filter"},
    {0, nullptr},
    {23, "Gaussian Blur Filter"},
    {24, "Sharpen Filter (Gaussian)"},
    {12, "Sharpen Filter (Laplace)"},
    {22, "Sharpen Filter (Spacial)"},
    {14, "Smooth Filter"},
    {0, nullptr},
    {21, "Resize"},
    {0, nullptr},
    {20, "Trim Color"},
};

BOOL Ask(const char* caption, const char* question)
{
    return OSPMessageBoxYesNo(OSPTranslate(caption), "%s", OSPTranslate(question).GetString());
}

}  // namespace

CImageFiltersDlg::CImageFiltersDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Image Filters");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

CImageFiltersDlg::~CImageFiltersDlg() = default;

void CImageFiltersDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_nameLabel.Create("Enhancement Name:", child, CRect(10, 10, 150, 30), this, IDC_NAME_LABEL);
    m_name.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, CRect(155, 8, 460, 32), this, IDC_NAME);
    m_listLabel.Create("Filters to be applied:", child, CRect(10, 40, 300, 60), this, IDC_LIST_LABEL);
    // Single selection lets SelectedFilter stop at the first selected row. LVS_SHOWSELALWAYS keeps
    // the row marked when the focus moves to the options button, so the user still sees which
    // filter the menu will act on.
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  CRect(10, 65, 460, 430), this, IDC_FILTERS);
    m_options.Create("Filter Options", child | WS_TABSTOP, CRect(10, 440, 200, 475), this, IDC_OPTIONS);
    m_viewer.Create(CRect(470, 8, 890, 430), this, IDC_VIEWER, child | WS_BORDER);
    m_status.Create("", child, CRect(470, 440, 680, 475), this, IDC_STATUS);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(690, 440, 785, 475), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(795, 440, 890, 475), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 900, 485, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CImageFiltersDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accepts the changes.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Discards the changes.").GetString()));
    m_options.GetWidget()->setToolTip(
        QString::fromUtf8(OSPTranslate("Displays a list of filter options that are available.").GetString()));
    // The columns have to exist before FillList, which writes texts into columns 1 and 2 and sizes
    // all three.
    m_list.InsertColumn(0, OSPTranslate("Macro"));
    m_list.InsertColumn(1, OSPTranslate("Modality Restriction"));
    m_list.InsertColumn(2, OSPTranslate("Parameters"));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    FillList();
    m_name.SetWindowText(m_filters.m_name);
    // Set before the first preview.
    m_viewer.SetAutoFit(TRUE);
    UpdatePreview();
    return TRUE;
}

int CImageFiltersDlg::SelectedFilter() const
{
    // Returns the filter index stored with the row, not the row number, and -1 when nothing is
    // selected.
    const int item = m_list.GetNextItem(-1, LVNI_SELECTED);
    return item >= 0 ? static_cast<int>(m_list.GetItemData(item)) : -1;
}

void CImageFiltersDlg::FillList(int select)
{
    // This drops the selection as well, so callers that want a filter to stay selected pass its
    // index. An index outside the rows leaves nothing selected.
    m_list.DeleteAllItems();
    for (INT_PTR i = 0; i < m_filters.GetSize(); ++i) {
        CString name, parameters;
        m_filters[i]->Describe(name, parameters);
        const int item = m_list.InsertItem(static_cast<int>(i), name);
        m_list.SetItemData(item, static_cast<DWORD_PTR>(i));
        const CString& condition = m_filters[i]->m_conditionText;
        m_list.SetItemText(item, 1, condition.IsEmpty() ? OSPTranslate("None") : condition);
        m_list.SetItemText(item, 2, parameters);
    }
    // Done after the rows are in, because this mode fits a column to its header and its contents.
    for (int column = 0; column < 3; ++column)
        m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    if (select >= 0 && select < m_list.GetItemCount())
        m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CImageFiltersDlg::UpdatePreview()
{
    // The wait cursor and the status text last until this method returns, on the early returns
    // too.
    CWaitCursor wait;
    COSPStatusIndicator status(OSPTranslate("Applying Filters"));
    // The old picture goes first, so with no image, or when the filters give no result, the viewer
    // stays empty instead of showing an outdated preview.
    m_viewer.ClearImage();
    m_result.reset();
    // Counts the calls, including those that have no image to work on.
    ++m_previewCount;
    if (!m_image)
        return;
    // m_result takes over the image returned here, and the next reset frees it.
    m_result.reset(m_filters.ApplyToCopy(m_image, "", "", COSPStatus::GetPositionCallback(status.GetLevel())));
    if (!m_result)
        return;
    // The viewer shows its own copy: the result stays ours to compare and replace.
    if (COIPImage* shown = m_result->Clone(TRUE))
        m_viewer.SetImage(shown, nullptr, TRUE, TRUE);
    m_viewer.ZoomToFit();
}

void CImageFiltersDlg::EditSelectedFilter()
{
    const int index = SelectedFilter();
    if (index < 0 || index >= m_filters.GetSize())
        return;
    // The dialog changes the filter in place, so after a cancel there is nothing to redraw. A kind
    // without options comes back as IDOK at once, which is how adding one still refreshes the
    // preview.
    if (RunFilterOptionsDialog(m_filters[index], this) != IDOK)
        return;
    FillList(index);
    UpdatePreview();
}

void CImageFiltersDlg::AddFilter(int typeId)
{
    // A negative index means that no filter was added.
    const int index = m_filters.AddFilter(typeId);
    if (index < 0)
        return;
    // Selects the new row, which is needed because EditSelectedFilter finds its filter through the
    // list's selection.
    FillList(index);
    EditSelectedFilter();
}

void CImageFiltersDlg::RunMenuCommand(UINT command, int filter)
{
    // Takes back the offset that ShowOptionsMenu added: kAddFilterBase + 16 adds a filter of type
    // 16, the brightness filter.
    if (command > kAddFilterBase && command <= kAddFilterBase + 25) {
        AddFilter(static_cast<int>(command - kAddFilterBase));
        return;
    }
    switch (command) {
    // Editing goes by the list's current selection, while delete and move use the index read
    // before the menu opened.
    case ID_EDIT_FILTER: EditSelectedFilter(); break;
    case ID_DELETE_FILTER:
        if (filter >= 0 && Ask("Delete Filter?", "Are you sure that you want to delete the selected filter?")) {
            m_filters.RemoveFilter(filter);
            FillList();
            UpdatePreview();
        }
        break;
    case ID_DELETE_ALL:
        if (Ask("Delete All Filters?", "Are you sure that you want to delete all of the filters?")) {
            m_filters.RemoveAllFilters();
            FillList();
            UpdatePreview();
        }
        break;
    case ID_MOVE_UP:
    case ID_MOVE_DOWN:
        if (filter >= 0) {
            // The move returns the filter's new index, so the same filter stays selected and can
            // be moved again.
            const INT_PTR moved =
                command == ID_MOVE_UP ? m_filters.MoveFilterUp(filter) : m_filters.MoveFilterDown(filter);
            FillList(static_cast<int>(moved));
            UpdatePreview();
        }
        break;
    case ID_RESET:
        if (Ask("Reset To Defaults?",
                "Are you sure that you want to reset the filter list to the default operations?")) {
            // The name edit keeps its text until the user types.
            m_filters.ResetToDefault();
            FillList();
            UpdatePreview();
        }
        break;
    default: break;
    }
}

void CImageFiltersDlg::ShowOptionsMenu()
{
    // Read once, so the greyed entries and the command that follows refer to the same filter.
    const int filter = SelectedFilter();
    const UINT greyed = filter >= 0 ? MF_STRING : MF_STRING | MF_GRAYED;
    CMenu add;
    add.CreatePopupMenu();
    for (const auto& item : kAddItems) {
        if (item.type == 0)
            add.AppendMenu(MF_SEPARATOR);
        else
            add.AppendMenu(MF_STRING, kAddFilterBase + static_cast<UINT>(item.type), OSPTranslate(item.text));
    }
    CMenu menu;
    menu.CreatePopupMenu();
    // Detach hands the sub-menu over to the main menu, which destroys it along with itself.
    // Without it, both CMenu objects would try to destroy the same handle.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(add.Detach()), OSPTranslate("&Add New Filter"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(greyed, ID_EDIT_FILTER, OSPTranslate("&Edit Selected Filter"));
    menu.AppendMenu(greyed, ID_DELETE_FILTER, OSPTranslate("&Delete Selected Filter"));
    menu.AppendMenu(MF_STRING, ID_DELETE_ALL, OSPTranslate("&Delete All Filters"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(greyed, ID_MOVE_UP, OSPTranslate("Move &Up"));
    menu.AppendMenu(greyed, ID_MOVE_DOWN, OSPTranslate("Move &Down"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_RESET, OSPTranslate("&Reset To Defaults"));
    CRect rect;
    m_options.GetWindowRect(&rect);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it as a command, with 0
    // for a menu closed without a choice. The menu opens at the button's upper right corner.
    const UINT choice = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, rect.right, rect.top, this);
    RunMenuCommand(choice, filter);
}

void CImageFiltersDlg::ShowFilterMenu(int filter)
{
    // No entry is greyed here, because OnNotify opens this menu only with a filter selected.
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_EDIT_FILTER, OSPTranslate("&Edit Filter"));
    menu.AppendMenu(MF_STRING, ID_DELETE_FILTER, OSPTranslate("&Delete Filter"));
    menu.AppendMenu(MF_STRING, ID_DELETE_ALL, OSPTranslate("&Delete All Filters"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_MOVE_UP, OSPTranslate("Move &Up"));
    menu.AppendMenu(MF_STRING, ID_MOVE_DOWN, OSPTranslate("Move &Down"));
    CPoint point;
    // The cursor position is in screen coordinates, as TrackPopupMenu expects.
    GetCursorPos(&point);
    RunMenuCommand(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, this), filter);
}

BOOL CImageFiltersDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_OPTIONS && code == BN_CLICKED) {
        ShowOptionsMenu();
        return TRUE;
    }
    if (id == IDC_NAME && code == EN_CHANGE) {
        CString text;
        m_name.GetWindowText(text);
        // A name made of blanks becomes empty, so OnOK refuses it. The edit itself is not
        // rewritten, which would disturb the user's typing.
        text.Trim();
        m_filters.m_name = text;
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CImageFiltersDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_FILTERS) {
        if (header->code == NM_DBLCLK) {
            EditSelectedFilter();
            return TRUE;
        }
        if (header->code == NM_RCLICK) {
            const int filter = SelectedFilter();
            if (filter >= 0)
                ShowFilterMenu(filter);
            return TRUE;
        }
        if (header->code == LVN_BEGINDRAG) {
            const auto* item = reinterpret_cast<const NMLISTVIEW*>(header);
            // m_dragSource is -1 or lower while no drag is running, so a second start during a
            // drag is ignored.
            if (m_dragSource < 0 && item->iItem >= 0 && item->iItem < m_list.GetItemCount()) {
                m_dragSource = static_cast<int>(m_list.GetItemData(item->iItem));
                // The mouse is over the list at this point; the capture makes the button release
                // arrive at this dialog's OnLButtonUp.
                SetCapture();
            }
            return TRUE;
        }
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

void CImageFiltersDlg::OnLButtonUp(UINT flags, CPoint point)
{
    // Without a drag this is an ordinary click, left to the base class.
    if (m_dragSource < 0) {
        COCTRLPDialog::OnLButtonUp(flags, point);
        return;
    }
    const int source = m_dragSource;
    // Cleared before the drop is handled, so the next drag can start.
    m_dragSource = -1;
    ReleaseCapture();
    CPoint at = point;
    // The point is relative to the dialog but the row rectangles are relative to the list, so it
    // is converted by way of the screen.
    ClientToScreen(&at);
    m_list.ScreenToClient(&at);
    int row = -1;
    for (int i = 0; i < m_list.GetItemCount() && row < 0; ++i) {
        CRect rect;
        if (m_list.GetItemRect(i, &rect) && rect.PtInRect(at))
            row = i;
    }
    // A release outside the rows passes -1, which DropFilter takes as the end of the list.
    DropFilter(source, row < 0 ? -1 : static_cast<int>(m_list.GetItemData(row)));
}

void CImageFiltersDlg::DropFilter(int from, int target)
{
    // Dropping a filter on itself changes nothing and saves a new preview run.
    if (from < 0 || from >= m_filters.GetSize() || from == target)
        return;
    if (target < 0 || target >= m_filters.GetSize())
        target = static_cast<int>(m_filters.GetSize());
    else if (from < target)
        --target;  // the dragged filter is taken out first
    // The filter lands just before the one it was dropped on. With A B C D, dragging A onto C
    // lowers the target from 2 to 1 and gives B A C D; dragging D onto B keeps target 1 and gives
    // A D B C.
    const INT_PTR moved = m_filters.MoveFilter(from, target);
    FillList(static_cast<int>(moved));
    UpdatePreview();
}

void CImageFiltersDlg::OnOK()
{
    const char* problem = nullptr;
    // One problem is reported at a time, the empty list first, and the dialog stays open until
    // both are settled.
    if (m_filters.GetSize() == 0)
        problem = "You must specify at least one filter for this enhancement";
    else if (m_filters.m_name.IsEmpty())
        problem = "You must specify a name for this enhancement";
    if (problem) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Filter Specified"), "%s", OSPTranslate(problem).GetString());
        return;
    }
    COCTRLPDialog::OnOK();
}

void CImageFiltersDlg::OnDestroy()
{
    // The viewer lets go of its image before the base class handles the destruction.
    m_viewer.ClearImage();
    COCTRLPDialog::OnDestroy();
}
