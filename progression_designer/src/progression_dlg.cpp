/*
 * Edits the shots of one progression in m_progression, which the list and the chart both show.
 * Adding, editing, deleting or moving a shot changes m_progression.entries first and then calls
 * FillShotList, which rebuilds the rows and refreshes the chart. Each row carries its shot's index
 * as item data, so the selection is read back as an index into entries. UpdateSelection turns that
 * selection into button states and a highlight flag on the shot, which the chart draws. Clicks on
 * the chart come back as kChartShot messages and go through the same list selection.
 */
#include "progression_designer/progression_dlg.h"

#include "controls/designer_dialog_helpers.h"

#include <algorithm>

#include "progression_designer/shot_definition_dlg.h"
#include "progression_designer/stagewright_globals.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

using qm::controls::AddDesignerButton;
using qm::controls::ChildRect;
using qm::controls::DialogUnits;
using qm::controls::HandleDesignerListNotify;
using qm::controls::PlaceChild;
using qm::controls::PlaceOkCancel;
using qm::controls::SetUpDesignerButton;
using qm::controls::ShowMaximised;
using qm::controls::SizeClientInUnits;
using qm::controls::TakeProgramBackground;

namespace {

// Gap in pixels that OnSize keeps between controls and to the window's edges.
constexpr int kMargin = 5;
constexpr UINT kShotRowPicture = 24014;
// Flag bit on a shot that UpdateSelection moves to the selected one; the chart draws it because
// highlightFlagged is set.
constexpr uint32_t kHighlighted = 1;

CString Trimmed(const CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    return text;
}

}  // namespace

void SizeDesignerColumns(CListCtrl& list) { OSPListAutoSizeColumns(&list, 30, 16); }

// m_definition is this dialog's own copy, so the pointer handed to the chart in OnInitDialog stays
// good for the dialog's life. The thick frame and the maximise box let the window change size,
// which OnSize answers by laying the controls out again.
CProgressionDlg::CProgressionDlg(CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_definition(theStagewrightTeethDefinition())
{
    SetTemplateCaption("Progression");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
}

CProgressionDlg::~CProgressionDlg() = default;

CString CProgressionDlg::OrientationText(uint32_t orientation)
{
    // The value is the index into this table, so 2 gives "Down"; 5 and above fall outside it and
    // give "Unknown".
    static const char* const kTexts[] = {"N/A", "Up", "Down", "Left", "Right"};
    return OSPTranslate(orientation < 5 ? kTexts[orientation] : "Unknown");
}

void CProgressionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const auto units = [this](int x, int y, int w, int h) { return DialogUnits(*this, x, y, w, h); };
    m_buttons.Create(child, units(5, 5, 155, 330), this, IDC_BUTTONS);
    m_nameLabel.Create("Progression Name:", child, units(165, 5, 95, 8), this, IDC_NAME_LABEL);
    m_name.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(165, 15, 155, 14), this, IDC_NAME);
    m_descriptionLabel.Create("Progression Description:", child, units(335, 5, 95, 8), this,
                              IDC_DESCRIPTION_LABEL);
    // ES_WANTRETURN makes Enter start a new line in the description instead of pressing the
    // dialog's default button.
    m_description.Create(child | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN,
                         units(335, 15, 215, 35), this, IDC_DESCRIPTION);
    m_chart.Create(nullptr, "", child, units(170, 60, 370, 90), this, IDC_CHART);
    m_shots.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                   units(170, 155, 380, 160), this, IDC_SHOTS);
    m_options.Create("Tooth Control Options", child | WS_TABSTOP, units(170, 320, 205, 40), this, IDC_OPTIONS);
    m_ok.Create("OK", child | WS_TABSTOP, units(385, 320, 135, 40), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, units(525, 320, 135, 40), this, IDCANCEL);
    // Comes last so that a size message it causes finds every child control already created.
    SizeClientInUnits(*this, 666, 370);
}

BOOL CProgressionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetUpDesignerButton(m_ok, 146, "Accept the current settings.");
    SetUpDesignerButton(m_cancel, 147, "Discards the current settings.");
    SetUpDesignerButton(m_options, 24005, OSPTranslate("Changes the characteristics of the tooth control."));

    AddDesignerButton(m_buttons, ID_ADD, 1085, "Add New Shot", "Adds a new shot to the progression.", TRUE);
    AddDesignerButton(m_buttons, ID_EDIT, 1082, "Edit Selected Shot", "Edits the currently selected shot.", FALSE);
    AddDesignerButton(m_buttons, ID_DELETE, 13015, "Delete Selected Shot", "Deletes the currently selected shot.",
                      FALSE);
    m_buttons.AddSeparator(5, 0);
    AddDesignerButton(m_buttons, ID_UP, 24016, "Move Selected Shot Up",
                      "Moves the selected shot up in the progression.", FALSE);
    AddDesignerButton(m_buttons, ID_DOWN, 24015, "Move Selected Shot Down",
                      "Moves the selected shot down in the progression.", FALSE);
    TakeProgramBackground(m_buttons.background);

    TakeProgramBackground(m_chart.background);
    m_chart.SetTeethDefinition(&m_definition);
    // The chart gets a pointer, not a copy, so changes to the shots reach it without setting the
    // progression again; it only has to be laid out and repainted.
    m_chart.SetProgression(&m_progression);
    m_chart.SetSelection(&m_chartSelection, false);
    m_chart.showAdult = TRUE;
    m_chart.highlightFlagged = TRUE;
    m_chart.owner = this;
    // Every notification is silenced first, which leaves just the two set below. Both send
    // kChartShot and differ in the wParam, 0 or 1, that OnChartShot tells them apart by.
    for (auto& notification : m_chart.notify)
        notification.message = 0;
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyLeftButton] = {kChartShot, 0};
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyStep] = {kChartShot, 1};
    MapMessage(kChartShot, [this](WPARAM what, LPARAM index) -> LRESULT {
        OnChartShot(what, index);
        return 0;
    });

    m_shots.InsertColumn(0, OSPTranslate("Shot Number"));
    m_shots.InsertColumn(1, OSPTranslate("Capture Type"));
    m_shots.InsertColumn(2, OSPTranslate("Sensor Orientation"));
    OSPListSetFullRowSelect(&m_shots);
    // When the image list can't be created, the rows simply go without pictures.
    if (OSPCreateImageList(&m_shotImages, kShotRowPicture, 16, 0, kStagewrightGrey))
        m_shots.SetImageList(&m_shotImages, LVSIL_SMALL);

    for (COCTRLPColorStatic* label : {&m_nameLabel, &m_descriptionLabel}) {
        TakeProgramBackground(label->background);
        label->SetColorAndWeight(kStagewrightNavy, TRUE);
    }
    // Needs the columns and the chart's progression set up above, since it fills the one and
    // refreshes the other.
    FillShotList(FALSE, -1);
    m_name.SetWindowText(m_progression.name);
    m_description.SetWindowText(m_progression.description);
    return TRUE;
}

void CProgressionDlg::PlaceWindow() { ShowMaximised(*this); }

void CProgressionDlg::OnDestroy()
{
    // The chart still points to m_progression, so it lets go of it before the window is torn down.
    m_chart.SetProgression(nullptr);
    COCTRLPDialog::OnDestroy();
}

// Rebuilds every row from m_progression, then refreshes the chart, the buttons and the highlight.
// With select set, index is the shot to select and scroll into view; otherwise the rebuilt list
// has no selection.
void CProgressionDlg::FillShotList(BOOL select, int index)
{
    m_shots.DeleteAllItems();
    for (size_t i = 0; i < m_progression.entries.size(); ++i) {
        const _OSPToothProgressionEntry& shot = m_progression.entries[i];
        CString number;
        number.Format(OSPTranslate("Shot %lu").GetString(), static_cast<unsigned long>(i + 1));
        const int row = m_shots.InsertItem(static_cast<int>(i), number);
        m_shots.SetItemText(row, 1, COSPToothProgression::DescribeShot(&shot));
        m_shots.SetItemText(row, 2, OrientationText(shot.sensorOrientation));
        // The text counts from 1 and the data from 0: the row "Shot 3" holds 2.
        m_shots.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    if (m_progression.entries.empty()) {
        const int row = m_shots.InsertItem(0, OSPTranslate(kNoShotsText));
        // The placeholder row holds -1, so SelectedShot reports no shot even when the user selects
        // it, and the shot buttons stay disabled.
        m_shots.SetItemData(row, static_cast<DWORD_PTR>(-1));
    }
    if (select) {
        OSPListSelectByData(&m_shots, static_cast<DWORD_PTR>(index));
        const int row = OSPListFindByData(&m_shots, static_cast<DWORD_PTR>(index));
        if (row >= 0)
            m_shots.EnsureVisible(row, FALSE);
    }
    SizeDesignerColumns(m_shots);
    // Adult teeth are hidden only when the progression has deciduous teeth, no adult ones, and the
    // chart's species is 0. An empty progression therefore shows adult teeth.
    m_chart.showAdult =
        m_progression.HasAdultTeeth() || !m_progression.HasDeciduousTeeth() || m_chart.species != 0;
    m_chart.SetSpecies(theStagewrightSpecies());
    m_chart.InvalidateLayout();
    m_chart.Invalidate();
    UpdateSelection();
}

int CProgressionDlg::SelectedShot()
{
    // -1 is also the answer when no row is selected. The range check below lets callers index
    // entries with any result that isn't negative.
    const DWORD_PTR data = OSPListGetSelectedData(&m_shots, static_cast<DWORD_PTR>(-1));
    const int index = static_cast<int>(static_cast<intptr_t>(data));
    return index >= 0 && static_cast<size_t>(index) < m_progression.entries.size() ? index : -1;
}

void CProgressionDlg::UpdateSelection()
{
    const int shot = SelectedShot();
    for (UINT id : {ID_EDIT, ID_DELETE, ID_UP, ID_DOWN})
        m_buttons.EnableButton(id, shot >= 0);
    // The old mark is cleared before the new one is set, so the highlight moves rather than adding
    // up.
    m_progression.ClearShotFlags(kHighlighted);
    m_progression.SetShotFlags(shot, kHighlighted, TRUE);
    m_chart.Invalidate();
}

// A click selects the shot's row, and the highlight follows from that. A double click doesn't use
// its index: EditShot works on whichever shot the list has selected.
void CProgressionDlg::OnChartShot(WPARAM what, LPARAM index)
{
    if (what == 0) {
        OSPListSelectByData(&m_shots, static_cast<DWORD_PTR>(index));
        UpdateSelection();
    } else if (what == 1) {
        EditShot();
    }
}

void CProgressionDlg::AddShot()
{
    // Stores the species shown now, as it may have been changed on this chart. FillShotList reads
    // the same value back after OK.
    theStagewrightSpecies() = m_chart.species;
    CShotDefinitionDlg dialog(this);
    // The new shot goes at the end, so its index is the present count: with three shots it is 3.
    // Cancel returns before entries is touched.
    dialog.m_shotIndex = static_cast<UINT>(m_progression.entries.size());
    if (dialog.DoModal() != IDOK)
        return;
    m_progression.entries.push_back(dialog.m_shot);
    FillShotList(TRUE, static_cast<int>(m_progression.entries.size()) - 1);
}

void CProgressionDlg::EditShot()
{
    const int shot = SelectedShot();
    if (shot < 0)
        return;
    theStagewrightSpecies() = m_chart.species;
    CShotDefinitionDlg dialog(this);
    dialog.m_shotIndex = static_cast<UINT>(shot);
    // The dialog works on a copy, which replaces the entry only after OK.
    dialog.m_shot = m_progression.entries[static_cast<size_t>(shot)];
    if (dialog.DoModal() != IDOK)
        return;
    m_progression.entries[static_cast<size_t>(shot)] = dialog.m_shot;
    FillShotList(TRUE, shot);
}

void CProgressionDlg::DeleteShot()
{
    const int shot = SelectedShot();
    if (shot < 0)
        return;
    const CString description = COSPToothProgression::DescribeShot(&m_progression.entries[static_cast<size_t>(shot)]);
    CString question;
    question.Format(OSPTranslateFormat("Are you sure that you want to delete shot #%lu: %s").GetString(),
                    static_cast<unsigned long>(shot + 1), description.GetString());
    // The question is passed as an argument to "%s", so a percent sign in the shot's description
    // isn't taken as a format.
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Shot"), "%s", question.GetString()))
        return;
    m_progression.entries.erase(m_progression.entries.begin() + shot);
    // Nothing is selected afterwards, so deleting another shot needs a fresh selection.
    FillShotList(FALSE, -1);
}

void CProgressionDlg::MoveShot(BOOL up)
{
    const int shot = SelectedShot();
    if (shot < 0)
        return;
    // The index the move returns becomes the selection, so the highlight follows the shot and the
    // button can be pressed repeatedly.
    FillShotList(TRUE, up ? m_progression.MoveShotUp(shot) : m_progression.MoveShotDown(shot));
}

BOOL CProgressionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_ADD: AddShot(); return TRUE;
    case ID_EDIT: EditShot(); return TRUE;
    case ID_DELETE: DeleteShot(); return TRUE;
    case ID_UP: MoveShot(TRUE); return TRUE;
    case ID_DOWN: MoveShot(FALSE); return TRUE;
    case IDC_OPTIONS: {
        CRect button;
        m_options.GetWindowRect(button);
        // GetWindowRect gives screen coordinates, so the menu opens at the button's top right
        // corner.
        m_chart.ShowContextMenu(button.right, button.top, false, false, false, false);
        m_chart.Invalidate();
        return TRUE;
    }
    default: break;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CProgressionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (HandleDesignerListNotify(lParam, IDC_SHOTS, [this] { UpdateSelection(); }, [this] { EditShot(); }))
        return TRUE;
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

// Stores the trimmed texts, then checks the name, the shots and the number of type 4 shots in that
// order and reports only the first problem. A failed check leaves the dialog open; a name of
// nothing but spaces counts as empty.
void CProgressionDlg::OnOK()
{
    m_progression.name = Trimmed(m_name);
    m_progression.description = Trimmed(m_description);
    const char* problem = nullptr;
    if (m_progression.name.IsEmpty())
        problem = "You must specify a name for this progression.";
    else if (m_progression.entries.empty())
        problem = "You must have at least one shot specified for this progression.";
    else if (m_progression.CountShotsOfType(4) >= 2)
        problem = "You may only have one 'Prompt For Shots' entry in a progression.  Please remove the extra shots "
                  "before continuing.";
    if (problem != nullptr) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Specification"), "%s", OSPTranslate(problem).GetString());
        return;
    }
    EndDialog(IDOK);
}

void CProgressionDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Sizes that arrive before the list exists, or while minimised, would give a useless layout
    // and are passed over.
    if (!m_shots.GetSafeHwnd() || type == SIZE_MINIMIZED || cx <= 0 || cy <= 0)
        return;
    const CRect ok = PlaceOkCancel(*this, m_ok, m_cancel, cx, cy, kMargin);
    CRect options = ChildRect(*this, m_options);
    options.MoveToY(cy - kMargin - options.Height());
    PlaceChild(m_options, options);
    CRect buttons = ChildRect(*this, m_buttons);
    buttons.bottom = cy - kMargin;
    PlaceChild(m_buttons, buttons);
    CRect description = ChildRect(*this, m_description);
    description.right = cx - kMargin;
    PlaceChild(m_description, description);
    // The list and the chart share the space between the description and the OK button. With the
    // description ending at 100 and OK starting at 500, middle is 300: the list takes 105 to 299
    // and the chart 301 to 495.
    const int middle = (description.bottom + ok.top) / 2;
    CRect shots = ChildRect(*this, m_shots);
    shots.top = description.bottom + kMargin;
    shots.right = cx - kMargin;
    // In a very low window the bottom would land above the top; the list then gets height 0
    // instead of a negative one. The chart is treated alike below.
    shots.bottom = std::max(shots.top, middle - 1);
    PlaceChild(m_shots, shots);
    CRect chart = ChildRect(*this, m_chart);
    chart.top = middle + 1;
    chart.right = cx - kMargin;
    chart.bottom = std::max(chart.top, ok.top - kMargin);
    PlaceChild(m_chart, chart);
    m_chart.InvalidateLayout();
}
