/*
 * Lists the readable layout files and previews the selected one. m_files holds the paths found by
 * the last refresh, each row's item data is an index into it, and m_current is the loaded copy of
 * the selected layout, which the preview draws directly. Create, duplicate and edit run the layout
 * dialog on a copy, save the result and then call RefreshList, so the rows are rebuilt from disk
 * and not patched in place. A refresh ends with no selection and goes through OnListClick, which
 * settles the buttons, m_current and the texts.
 */
#include "plotwright/plotwright_dlg.h"

#include <algorithm>

#include "controls/designer_dialog_helpers.h"
#include "platform/ui/cursor.h"
#include "platform/ui/window_map.h"
#include "plotwright/layouts_folder.h"
#include "plotwright/named_colors.h"
#include "plotwright/print_layout_dlg.h"
#include "utility/file_names.h"
#include "utility/folders.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace plotwright {

using qm::controls::AddDesignerButton;
using qm::controls::ChildRect;
using qm::controls::DialogUnits;
using qm::controls::HandleDesignerListNotify;
using qm::controls::kDesignerGrey;
using qm::controls::kDesignerNavy;
using qm::controls::PlaceChild;
using qm::controls::ShowMaximised;
using qm::controls::SizeClientInUnits;
using qm::controls::TakeProgramBackground;

namespace {

constexpr int kMargin = 5;
constexpr UINT kRowPicture = 129;

// The reason of the failed save is the last error the layout left.
void ReportSaveFailure()
{
    OSPMessageBoxWarning("Error Saving File", "The new print layout could not be saved: %s", OSPLastError.GetString());
}

// Separators go only between entries: modalities A and B give "A; B", and a layout without
// modalities gives an empty cell.
CString JoinModalities(const COPPPrintImageLayout& layout)
{
    CStringArray modalities;
    layout.CollectModalities(modalities);
    CString text;
    for (INT_PTR i = 0; i < modalities.GetSize(); ++i) {
        if (i > 0)
            text += "; ";
        text += modalities[i];
    }
    return text;
}

CString BackgroundName(COLORREF colour)
{
    // OSP_NO_COLOR is handled before the lookup because the name table has no "None" row. The
    // table's names differ from those in the layout dialog: 0xC0C0C0 is chosen there as "Light
    // Gray" and listed here as "Silver".
    return colour == OSP_NO_COLOR ? OSPTranslate("None") : GetColorName(colour);
}

}  // namespace

CPlotwrightDlg::CPlotwrightDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Plotwright");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
}

CPlotwrightDlg::~CPlotwrightDlg() = default;

// The extension must match the search pattern in RefreshList, or a newly saved layout would not be
// listed.
CString CPlotwrightDlg::MakeLayoutPath(const CString& name)
{
    return OSPMakeUniqueFilePath(GetLayoutsFolder(), name, "PIL");
}

// Places the controls for the initial window size. OnSize later moves only right and bottom edges,
// so the left and top positions given here are lasting.
void CPlotwrightDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const auto units = [this](int x, int y, int w, int h) { return DialogUnits(*this, x, y, w, h); };
    m_buttons.Create(child, units(5, 5, 155, 400), this, IDC_BUTTONS);
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  units(165, 5, 441, 175), this, IDC_LIST);
    m_name.Create(kPickText, child, units(165, 185, 441, 10), this, IDC_NAME);
    m_description.Create("", child, units(165, 197, 441, 20), this, IDC_DESCRIPTION);
    m_preview.Create(this, units(165, 220, 441, 185), IDC_PREVIEW);
    // Leaves a margin of 5 units: the right column ends at 165 + 441 = 606 and the lowest controls
    // end at 220 + 185 = 405.
    SizeClientInUnits(*this, 611, 410);
}

BOOL CPlotwrightDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    AddDesignerButton(m_buttons, ID_CREATE, 1085, "Create New Print Layout", "Creates a new print layout.", TRUE);
    // Duplicate, edit and delete start disabled because they need a selected row; OnListClick
    // switches them.
    AddDesignerButton(m_buttons, ID_DUPLICATE, 24013, "Duplicate Selected Print Layout",
                      "Creates a new print layout based on the currently selected print layout.", FALSE);
    AddDesignerButton(m_buttons, ID_EDIT, 1082, "Edit Selected Print Layout",
                      "Edits the currently selected print layout.", FALSE);
    AddDesignerButton(m_buttons, ID_DELETE, 13015, "Delete Selected Print Layout",
                      "Deletes the currently selected print layout.", FALSE);
    m_buttons.AddSeparator(5, 0);
    AddDesignerButton(m_buttons, IDCANCEL, 147, "Close", "Closes this application", TRUE);
    TakeProgramBackground(m_buttons.background);

    TakeProgramBackground(m_name.background);
    m_name.SetColorAndWeight(kDesignerNavy, TRUE);
    TakeProgramBackground(m_description.background);
    m_description.SetWordBreak(TRUE);
    m_description.SetColorAndWeight(kDesignerNavy, FALSE);

    // The order must follow the Column constants that AddRow writes to. A constant added before
    // ColumnCount without a name here would leave a null pointer in the array.
    static const char* const kColumns[ColumnCount] = {"Name",     "Description", "Number Of Tiles", "Modalities",
                                                      "BG Color", "Orientation", "Text Lines",      "Filename"};
    for (int column = 0; column < ColumnCount; ++column)
        m_list.InsertColumn(column, OSPTranslate(kColumns[column]), LVCFMT_LEFT);
    if (OSPCreateImageList(&m_rowImages, kRowPicture, 16, 5, kDesignerGrey))
        m_list.SetImageList(&m_rowImages, LVSIL_SMALL);
    OSPListSetFullRowSelect(&m_list);
    // Tests of the real program find the layouts listed by their names.
    qm::platform::ui::RegisterWindowMapSource(&m_list, "layouts", [this](std::vector<qm::platform::ui::WindowMapEntry>& out) {
        // The rows are read when the callback runs, so the entries follow each refresh of the
        // list.
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            qm::platform::ui::WindowMapEntry entry;
            entry.text = m_list.GetItemText(row, ColumnName);
            m_list.GetItemRect(row, &entry.client);
            entry.selected = OSPListIsItemSelected(&m_list, row);
            out.push_back(entry);
        }
    });

    // The preview only shows: a click may pick a tile, nothing moves.
    m_preview.SetLayout(&m_current);
    m_preview.SetSelectOnly(TRUE);
    m_preview.SetDisplayOptions(FALSE, FALSE);

    // Comes last because it fills the list and updates the buttons, texts and preview, which must
    // all be set up by then.
    RefreshList();
    return TRUE;
}

void CPlotwrightDlg::PlaceWindow() { ShowMaximised(*this); }

void CPlotwrightDlg::OnDestroy()
{
    // The preview was given the address of m_current, so the link is cut before the windows are
    // destroyed.
    m_preview.SetLayout(nullptr);
    COCTRLPDialog::OnDestroy();
}

// The file argument is an index into m_files, not a row number; the row is found here from the
// layout's name.
void CPlotwrightDlg::AddRow(INT_PTR file, const COPPPrintImageLayout& layout)
{
    // The rows stay sorted by name, as the list's sorted style kept them.
    int row = 0;
    // Equal names are passed over, so a duplicate goes after those already listed: with rows A, B,
    // B a further B is inserted at row 3.
    while (row < m_list.GetItemCount() && m_list.GetItemText(row, ColumnName).Compare(layout.m_name) <= 0)
        ++row;
    row = m_list.InsertItem(row, layout.m_name, 0);
    // Ties the row to its path whatever the sorting does. If m_files holds three paths and the
    // second is unreadable, the two rows carry 0 and 2, in the order of their names.
    m_list.SetItemData(row, static_cast<DWORD_PTR>(file));
    CString tiles;
    const int images = layout.CountTiles(COPPPrintImageLayoutTileBase::TypeImage);
    const int texts = layout.CountTiles(COPPPrintImageLayoutTileBase::TypeText);
    // The first figure counts all entries of m_tiles. The casts are needed because %lu in a
    // variable argument list expects exactly an unsigned long.
    tiles.Format(OSPTranslateFormat("%lu (%lu image tiles) (%lu text tiles)").GetString(),
                 static_cast<unsigned long>(layout.m_tiles.GetSize()), static_cast<unsigned long>(images),
                 static_cast<unsigned long>(texts));
    m_list.SetItemText(row, ColumnDescription, layout.m_description);
    m_list.SetItemText(row, ColumnTiles, tiles);
    m_list.SetItemText(row, ColumnModalities, JoinModalities(layout));
    m_list.SetItemText(row, ColumnBackground, BackgroundName(layout.m_background));
    // Only the value 1 means landscape; the layout dialog reads the field the same way.
    m_list.SetItemText(row, ColumnOrientation, OSPTranslate(layout.m_orientation == 1 ? "Landscape" : "Portrait"));
    m_list.SetItemText(row, ColumnTextLines, OSPTranslate(layout.m_associationLines ? "Yes" : "No"));
    m_list.SetItemText(row, ColumnFile, m_files[file]);
}

void CPlotwrightDlg::RefreshList()
{
    CWaitCursor wait;
    // Rows and paths have to be renewed together, since the item data of an old row would point at
    // the wrong entry of the new m_files.
    m_list.DeleteAllItems();
    CString pattern;
    pattern.Format("*.%s", "PIL");
    m_files.RemoveAll();
    OSPFindFiles(GetLayoutsFolder(), pattern, m_files, FALSE, TRUE);
    for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
        COPPPrintImageLayout scratch;
        // Files that cannot be read keep their place in the file list but get no row.
        if (scratch.LoadFromFile(m_files[i]))
            AddRow(i, scratch);
    }
    OSPListAutoSizeColumns(&m_list, 30, 16);
    OSPListDeselectAll(&m_list);
    m_current.Clear();
    UpdateSelectionDisplay();
    // With nothing selected this takes the path without a row: it disables edit, duplicate and
    // delete and leaves m_current empty.
    OnListClick();
}

BOOL CPlotwrightDlg::HasSelection() { return OSPListGetSelectedIndex(&m_list) >= 0; }

// Brings the buttons, m_current and the display into line with the selected row. The layout is
// read from disk on each call, because the refresh keeps only the paths and the cell texts.
void CPlotwrightDlg::OnListClick()
{
    const int row = OSPListGetSelectedIndex(&m_list);
    // A value of -1 stands for no file and fails both checks below, so the index is not used on
    // m_files.
    const INT_PTR file = row >= 0 ? static_cast<INT_PTR>(OSPListGetSelectedData(&m_list, static_cast<DWORD_PTR>(-1))) : -1;
    const BOOL selected = row >= 0 && file >= 0;
    for (UINT id : {ID_EDIT, ID_DUPLICATE, ID_DELETE})
        m_buttons.EnableButton(id, selected);
    if (file >= 0 && file < m_files.GetSize()) {
        // A file changed since the refresh so that it no longer reads leaves
        // nothing current: nothing of another layout is shown or edited.
        if (!m_current.LoadFromFile(m_files[file]))
            m_current.Clear();
    } else {
        m_current.Clear();
    }
    UpdateSelectionDisplay();
}

void CPlotwrightDlg::UpdateSelectionDisplay()
{
    // An empty name brings back the prompt that the control was created with.
    m_name.SetTextNow(m_current.m_name.IsEmpty() ? OSPTranslate(kPickText) : m_current.m_name);
    m_description.SetTextNow(m_current.m_description);
    m_name.Invalidate();
    m_description.Invalidate();
    // The preview reads m_current through a pointer, so it has to be told to repaint whenever the
    // contents change.
    m_preview.Invalidate();
}

// The dialog works on its own copy, which is copied back only after IDOK. After a cancel the
// caller's layout is as it was and the result is FALSE.
BOOL CPlotwrightDlg::RunLayoutDialog(COPPPrintImageLayout& layout)
{
    CPrintLayoutDlg dialog(this);
    dialog.m_layout.CopyFrom(layout);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    layout.CopyFrom(dialog.m_layout);
    return TRUE;
}

void CPlotwrightDlg::SaveAsNew(const COPPPrintImageLayout& layout)
{
    m_current.CopyFrom(layout);
    // Set after CopyFrom, so that the save goes to a new unique file whatever path the copied
    // layout carried.
    m_current.m_path = MakeLayoutPath(m_current.m_name);
    // The failure is reported before the refresh, so that no other file work comes between the
    // failed save and the reading of the last error.
    if (!m_current.Save())
        ReportSaveFailure();
    // Also runs after a failed save; m_current then no longer holds a layout that is not on disk.
    RefreshList();
}

void CPlotwrightDlg::OnCreate()
{
    COPPPrintImageLayout layout;
    if (RunLayoutDialog(layout))
        SaveAsNew(layout);
}

void CPlotwrightDlg::OnDuplicate()
{
    if (!HasSelection())
        return;
    COPPPrintImageLayout copy;
    copy.CopyFrom(m_current);
    if (RunLayoutDialog(copy))
        SaveAsNew(copy);
}

void CPlotwrightDlg::OnEdit()
{
    // Needed besides the disabled button, because OnNotify calls this method straight from the
    // list.
    if (!HasSelection())
        return;
    COPPPrintImageLayout copy;
    copy.CopyFrom(m_current);
    if (!RunLayoutDialog(copy))
        return;
    // Written over its own file: a new name keeps the file name.
    m_current.CopyFrom(copy);
    if (!m_current.Save())
        ReportSaveFailure();
    RefreshList();
}

void CPlotwrightDlg::OnDelete()
{
    const int row = OSPListGetSelectedIndex(&m_list);
    if (row < 0)
        return;
    // The question names m_current, which OnListClick loaded for the selected row. The file to
    // delete is taken from the row's item data.
    if (!OSPMessageBoxYesNo("Delete Print Layout?", "Are you sure that you want to delete the '%s' print layout?",
                            m_current.m_name.GetString()))
        return;
    const INT_PTR file = static_cast<INT_PTR>(m_list.GetItemData(row));
    // A failed deletion is not reported: the refreshed list still shows the file.
    if (file >= 0 && file < m_files.GetSize())
        OSPDeleteFile(m_files[file]);
    RefreshList();
}

// Close has no case here: its IDCANCEL goes on to the base class with the other commands.
BOOL CPlotwrightDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_CREATE: OnCreate(); return TRUE;
    case ID_DUPLICATE: OnDuplicate(); return TRUE;
    case ID_EDIT: OnEdit(); return TRUE;
    case ID_DELETE: OnDelete(); return TRUE;
    default: break;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CPlotwrightDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (HandleDesignerListNotify(lParam, IDC_LIST, [this] { OnListClick(); }, [this] { OnEdit(); }))
        return TRUE;
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

void CPlotwrightDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // A size message can arrive before CreateControls has made the windows, and a minimised window
    // has no useful client area to lay out.
    if (!m_list.GetSafeHwnd() || type == SIZE_MINIMIZED || cx <= 0 || cy <= 0)
        return;
    for (CWnd* control : {static_cast<CWnd*>(&m_list), static_cast<CWnd*>(&m_name),
                          static_cast<CWnd*>(&m_description), static_cast<CWnd*>(&m_preview)}) {
        CRect rect = ChildRect(*this, *control);
        // With a client width of 1000 the right edge goes to 995. In a very narrow window the
        // maximum keeps it at the left edge, so the width never becomes negative.
        rect.right = std::max(rect.left, static_cast<LONG>(cx - kMargin));
        // Only the preview takes up the extra height; the list and the two texts above it keep
        // theirs and so cannot grow over it.
        if (control == &m_preview)
            rect.bottom = std::max(rect.top, static_cast<LONG>(cy - kMargin));
        PlaceChild(*control, rect);
    }
    CRect buttons = ChildRect(*this, m_buttons);
    buttons.bottom = std::max(buttons.top, static_cast<LONG>(cy - kMargin));
    PlaceChild(m_buttons, buttons);
}

}  // namespace plotwright
