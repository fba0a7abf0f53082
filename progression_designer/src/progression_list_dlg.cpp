/*
 * Shows the progression files of the program folder in a list and lets the user create, duplicate,
 * edit or delete them, with a chart and a text summary of the selected one. Refresh scans the
 * folder into m_files, and each row carries its index into that array. SelectionChanged follows
 * the index, reads the file into m_current and hands over to ShowSelection, which updates the
 * texts and the chart. Edits are made on a copy in CProgressionDlg, so a cancelled dialog leaves
 * m_current alone. Each command that writes or deletes a file ends in Refresh, which rebuilds the
 * rows and clears the selection.
 */
#include "progression_designer/progression_list_dlg.h"

#include "controls/designer_dialog_helpers.h"

#include <algorithm>

#include "progression_designer/progression_dlg.h"
#include "progression_designer/shot_definition_dlg.h"
#include "progression_designer/stagewright_globals.h"
#include "platform/ui/cursor.h"
#include "utility/folders.h"
#include "utility/folders_scan.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/last_error.h"
#include "utility/translator.h"

using qm::controls::AddDesignerButton;
using qm::controls::ChildRect;
using qm::controls::DialogUnits;
using qm::controls::HandleDesignerListNotify;
using qm::controls::PlaceChild;
using qm::controls::SetUpDesignerButton;
using qm::controls::ShowMaximised;
using qm::controls::SizeClientInUnits;
using qm::controls::TakeProgramBackground;

namespace {

// In pixels, since OnSize applies it to client coordinates. The 5s in CreateControls are dialog
// units, a different measure.
constexpr int kListDlgMargin = 5;
constexpr UINT kProgressionRowPicture = 129;

// The reason of the failed save is the last error the progression left.
void ReportSaveFailure()
{
    // The sentence is built first and then passed as an argument to "%s", so a percent sign in the
    // error text is not read as a format.
    CString text;
    text.Format(OSPTranslateFormat("The new progression could not be saved: %s").GetString(), OSPLastError.GetString());
    OSPMessageBoxWarning(OSPTranslate("Error Saving File"), "%s", text.GetString());
}

}  // namespace

// Builds the summary one line per fact, each after the first led by a line break. Three entries,
// one of them prompted, with adult and deciduous teeth give "Progression contains 3 entries",
// "Progression contains prompted entries" and "Mixed dentition". An empty progression gives an
// empty string, which blanks the summary.
CString DescribeProgressionSummary(const COSPToothProgression& progression)
{
    if (progression.entries.empty())
        return CString();
    CString text;
    text.Format(OSPTranslate("Progression contains %lu entries").GetString(),
                static_cast<unsigned long>(progression.entries.size()));
    if (progression.HasPromptedShots())
        text += "\n" + OSPTranslate("Progression contains prompted entries");
    if (progression.HasContinuousShots())
        text += "\n" + OSPTranslate("Progression contains continuous capture entries");
    // With neither kind of teeth, as when every shot is prompted, no dentition line is added.
    const BOOL adult = progression.HasAdultTeeth(), deciduous = progression.HasDeciduousTeeth();
    if (adult && deciduous)
        text += "\n" + OSPTranslate("Mixed dentition");
    else if (adult)
        text += "\n" + OSPTranslate("Adult dentition specification only");
    else if (deciduous)
        text += "\n" + OSPTranslate("Deciduous dentition specification only");
    return text;
}

CProgressionListDlg::CProgressionListDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    // Caption and style belong to the dialog template, so they have to be set before the window is
    // created from it.
    SetTemplateCaption("Stagewright");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
}

CProgressionListDlg::~CProgressionListDlg() = default;

void CProgressionListDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const auto units = [this](int x, int y, int w, int h) { return DialogUnits(*this, x, y, w, h); };
    m_buttons.Create(child, units(5, 5, 155, 360), this, IDC_BUTTONS);
    // Single selection matters because m_current can hold just one progression. The selection
    // stays visible when the focus moves to another control. There is no sort style here: Refresh
    // finds the place of each row itself.
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  units(165, 5, 325, 175), this, IDC_LIST);
    m_name.Create(kPickText, child, units(165, 185, 320, 10), this, IDC_NAME);
    m_description.Create("", child, units(165, 200, 320, 20), this, IDC_DESCRIPTION);
    m_chart.Create(nullptr, "", child, units(165, 220, 445, 145), this, IDC_CHART);
    m_summary.Create("", child, units(165, 365, 180, 40), this, IDC_SUMMARY);
    m_options.Create("Tooth Control Options", child | WS_TABSTOP, units(400, 365, 205, 40), this, IDC_OPTIONS);
    // Sized last: a size message runs OnSize, whose guard looks at m_list alone, so the other
    // controls it moves must exist by then.
    SizeClientInUnits(*this, 611, 410);
}

BOOL CProgressionListDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetUpDesignerButton(m_options, 24005, OSPTranslate("Changes the characteristics of the tooth control."));
    AddDesignerButton(m_buttons, ID_CREATE, 1085, "Create New Progression", "Creates a new progression.", TRUE);
    // Duplicate, Edit and Delete start disabled and are switched by SelectionChanged, as they need
    // a selected row. Create and Close are available throughout.
    AddDesignerButton(m_buttons, ID_DUPLICATE, 24013, "Duplicate Selected Progression",
                      "Creates a new progression based on the currently selected progression.", FALSE);
    AddDesignerButton(m_buttons, ID_EDIT, 1082, "Edit Selected Progression",
                      "Edits the currently selected progression.", FALSE);
    AddDesignerButton(m_buttons, ID_DELETE, 13015, "Delete Selected Progression",
                      "Deletes the currently selected progression.", FALSE);
    m_buttons.AddSeparator(5, 0);
    AddDesignerButton(m_buttons, IDCANCEL, 147, "Close", "Closes this application", TRUE);
    TakeProgramBackground(m_buttons.background);

    TakeProgramBackground(m_chart.background);
    // The program's own definition: this chart lives as long as the program.
    m_chart.SetTeethDefinition(&theStagewrightTeethDefinition());
    // The chart is given the address of m_current once. Later code changes the object in place and
    // then invalidates the chart, so m_current must not be replaced by another object while the
    // window exists.
    m_chart.SetProgression(&m_current);
    m_chart.SetSelection(&m_chartSelection, false);
    m_chart.owner = this;
    // This dialog handles no chart notifications, so their messages are all set to 0.
    for (auto& notification : m_chart.notify)
        notification.message = 0;

    TakeProgramBackground(m_name.background);
    m_name.SetColorAndWeight(kStagewrightNavy, TRUE);
    TakeProgramBackground(m_description.background);
    m_description.SetWordBreak(TRUE);
    m_description.SetColorAndWeight(kStagewrightNavy, FALSE);
    TakeProgramBackground(m_summary.background);
    m_summary.SetColorAndWeight(RGB(0, 0, 0), FALSE);

    m_list.InsertColumn(0, OSPTranslate("Name"));
    m_list.InsertColumn(1, OSPTranslate("Description"));
    m_list.InsertColumn(2, OSPTranslate("Filename"));
    OSPListSetFullRowSelect(&m_list);
    // If the picture cannot be loaded, the list works on without row pictures.
    if (OSPCreateImageList(&m_rowImages, kProgressionRowPicture, 16, 0, kStagewrightGrey))
        m_list.SetImageList(&m_rowImages, LVSIL_SMALL);
    // Comes after the columns and the chart are set up, because it fills and sizes the columns and
    // ends by redrawing the chart.
    Refresh();
    return TRUE;
}

void CProgressionListDlg::PlaceWindow() { ShowMaximised(*this); }

void CProgressionListDlg::OnDestroy()
{
    // Detaches the chart from m_current before the base class takes the window down.
    m_chart.SetProgression(nullptr);
    COCTRLPDialog::OnDestroy();
}

void CProgressionListDlg::Refresh()
{
    CWaitCursor wait;
    // The old rows go first, since their item data are indices into the array that is refilled
    // next.
    m_list.DeleteAllItems();
    OSPFindFiles(GetProgressionFolder(), "*.Progression", m_files, FALSE, TRUE);
    for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
        CString name, description;
        // Files that cannot be read keep their place in the file list but get no row.
        if (!ReadProgressionNames(m_files[i], name, description))
            continue;
        // The rows stay sorted by name, as the list's sorted style kept them.
        int row = 0;
        // Steps past every row whose name is less than or equal to the new one, so equal names
        // keep the order in which the files were found. With rows "Bite" and "Full", another
        // "Bite" goes in at row 1. The comparison is case-sensitive, which puts "Full" before
        // "bite".
        while (row < m_list.GetItemCount() && m_list.GetItemText(row, 0).Compare(name) <= 0)
            ++row;
        row = m_list.InsertItem(row, name);
        m_list.SetItemText(row, 1, description);
        m_list.SetItemText(row, 2, m_files[i]);
        // The index into m_files is stored, not the row, as sorting and skipped files make the two
        // differ. If the files hold "Wings", an unreadable one and "Bite", then "Bite" is row 0
        // with data 2.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    SizeDesignerColumns(m_list);
    // Nothing stays selected after a refresh, so SelectionChanged below disables the row commands
    // and brings back the pick text. A progression that was just saved has to be picked again.
    OSPListDeselectAll(&m_list);
    m_current.Reset();
    SelectionChanged();
}

BOOL CProgressionListDlg::HasSelection() { return OSPListGetSelectedIndex(&m_list) >= 0; }

void CProgressionListDlg::SelectionChanged()
{
    const BOOL selected = HasSelection();
    for (UINT id : {ID_DUPLICATE, ID_EDIT, ID_DELETE})
        m_buttons.EnableButton(id, selected);
    // The default of -1 is passed as an unsigned value and cast back to a signed one, so a missing
    // selection fails the range test below just like an index outside the array.
    const INT_PTR file =
        selected ? static_cast<INT_PTR>(OSPListGetSelectedData(&m_list, static_cast<DWORD_PTR>(-1))) : -1;
    if (file < 0 || file >= m_files.GetSize())
        m_current.Reset();
    else
        m_current.Read(m_files[file]);  // a failure leaves it empty
    ShowSelection();
}

void CProgressionListDlg::ShowSelection()
{
    m_name.SetTextNow(m_current.name.IsEmpty() ? OSPTranslate(kPickText) : m_current.name);
    // The species goes from the chart to the shared value first and only then back through
    // SetSpecies. In this order a species chosen in the chart's menu survives a change of
    // selection.
    theStagewrightSpecies() = m_chart.species;
    m_description.SetTextNow(m_current.description);
    m_summary.SetTextNow(DescribeProgressionSummary(m_current));
    // Adult teeth are hidden in one case only: species 0 with deciduous teeth and no adult ones. A
    // progression naming no teeth shows them, and so does any other species.
    m_chart.showAdult = m_current.HasAdultTeeth() || !m_current.HasDeciduousTeeth() || m_chart.species != 0;
    m_chart.SetSpecies(theStagewrightSpecies());
    m_chart.InvalidateLayout();
    m_chart.Invalidate();
}

// Passes the progression in and out by copy, so the caller's object changes only when the result
// is TRUE. The chart's species is shared before the dialog opens.
BOOL CProgressionListDlg::EditInDialog(COSPToothProgression& progression)
{
    theStagewrightSpecies() = m_chart.species;
    CProgressionDlg dialog(this);
    dialog.m_progression = progression;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    progression = dialog.m_progression;
    return TRUE;
}

void CProgressionListDlg::SaveAsNew(COSPToothProgression& progression)
{
    m_current = progression;
    // A duplicate still carries the file name of its source. Replacing it with a new unique path
    // keeps the save from overwriting the source file.
    m_current.fileName = MakeNewProgressionPath(m_current.name);
    if (!m_current.Save())
        ReportSaveFailure();
    Refresh();
}

void CProgressionListDlg::CreateNew()
{
    COSPToothProgression progression;
    if (EditInDialog(progression))
        SaveAsNew(progression);
}

void CProgressionListDlg::Duplicate()
{
    if (!HasSelection())
        return;
    // m_current matches the selected row, because each selection change reads that row's file into
    // it.
    COSPToothProgression copy(m_current);
    if (EditInDialog(copy))
        SaveAsNew(copy);
}

void CProgressionListDlg::Edit()
{
    // OnNotify calls this too, where no disabled button stands in front, so the selection is
    // tested here.
    if (!HasSelection())
        return;
    COSPToothProgression copy(m_current);
    if (!EditInDialog(copy))
        return;
    // Saved over its own file: a new name keeps the file.
    m_current = copy;
    if (!m_current.Save())
        ReportSaveFailure();
    Refresh();
}

void CProgressionListDlg::Delete()
{
    if (!HasSelection())
        return;
    CString question;
    // The name goes into the question first and the question is then shown through "%s", so a
    // percent sign in a name is harmless to the message box.
    question.Format(OSPTranslateFormat("Are you sure that you want to delete the '%s' progression?").GetString(),
                    m_current.name.GetString());
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Progression?"), "%s", question.GetString()))
        return;
    // A failed deletion is not reported: the refreshed list still shows the file.
    OSPDeleteFile(m_current.fileName);
    Refresh();
}

BOOL CProgressionListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_CREATE: theStagewrightSpecies() = m_chart.species; CreateNew(); return TRUE;
    case ID_DUPLICATE: Duplicate(); return TRUE;
    case ID_EDIT: Edit(); return TRUE;
    case ID_DELETE: Delete(); return TRUE;
    // Opens the chart's menu at the upper right corner of the button. The choices can change what
    // the chart shows, so its layout is worked out again afterwards.
    case IDC_OPTIONS: {
        CRect button;
        m_options.GetWindowRect(button);
        m_chart.ShowContextMenu(button.right, button.top, false, false, false, false);
        m_chart.InvalidateLayout();
        m_chart.Invalidate();
        return TRUE;
    }
    default: break;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CProgressionListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (HandleDesignerListNotify(lParam, IDC_LIST, [this] { SelectionChanged(); }, [this] { Edit(); }))
        return TRUE;
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

void CProgressionListDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Size messages can arrive before the controls exist, and a minimised window has no useful
    // client area. Either would spoil the rectangles, which are computed from the current ones.
    if (!m_list.GetSafeHwnd() || type == SIZE_MINIMIZED || cx <= 0 || cy <= 0)
        return;
    CRect options = ChildRect(*this, m_options);
    // Placed first, as the summary and the chart are measured from it. In a client area of 1000 by
    // 700 a button of 300 by 60 goes to 695, 635; the summary then ends at 690 and the chart at
    // 630.
    options.MoveToXY(cx - kListDlgMargin - options.Width(), cy - kListDlgMargin - options.Height());
    PlaceChild(m_options, options);
    CRect list = ChildRect(*this, m_list);
    list.right = cx - kListDlgMargin;
    PlaceChild(m_list, list);
    CRect summary = ChildRect(*this, m_summary);
    summary.MoveToY(cy - kListDlgMargin - summary.Height());
    // In a narrow window the limit gives a width of zero instead of a negative one. The chart's
    // height is limited in the same way below.
    summary.right = std::max(summary.left, options.left - kListDlgMargin);
    PlaceChild(m_summary, summary);
    CRect chart = ChildRect(*this, m_chart);
    chart.right = cx - kListDlgMargin;
    chart.bottom = std::max(chart.top, options.top - kListDlgMargin);
    PlaceChild(m_chart, chart);
    CRect buttons = ChildRect(*this, m_buttons);
    buttons.bottom = cy - kListDlgMargin;
    PlaceChild(m_buttons, buttons);
    for (COCTRLPColorStatic* text : {&m_name, &m_description}) {
        CRect rect = ChildRect(*this, *text);
        rect.right = cx - kListDlgMargin;
        PlaceChild(*text, rect);
    }
    m_chart.InvalidateLayout();
}
