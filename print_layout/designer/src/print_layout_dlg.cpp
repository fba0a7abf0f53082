/*
 * Edits one print layout, m_layout, which the caller fills before DoModal and copies back after
 * IDOK. The layout control works on m_layout through its address and reports through
 * kLayoutNotify, where 0 brings the buttons up to date and 1 opens the tile editor. Background,
 * orientation and line choices go into m_layout as soon as they change, while name and description
 * are taken over in OnOK. Tiles are edited in separate dialogs on copies, after which
 * LayoutChanged repaints the control and updates the buttons.
 */
#include "plotwright/print_layout_dlg.h"

#include <algorithm>
#include <memory>

#include "controls/designer_dialog_helpers.h"
#include "plotwright/image_tile_dlg.h"
#include "plotwright/text_tile_dlg.h"
#include "utility_ui/message_box.h"
#include "controls/teeth_selection_functions.h"
#include "utility/translator.h"

namespace plotwright {

using qm::controls::AddDesignerButton;
using qm::controls::ChildRect;
using qm::controls::DialogUnits;
using qm::controls::kDesignerNavy;
using qm::controls::PlaceChild;
using qm::controls::PlaceOkCancel;
using qm::controls::SetUpDesignerButton;
using qm::controls::ShowMaximised;
using qm::controls::SizeClientInUnits;
using qm::controls::TakeProgramBackground;

namespace {

constexpr int kLayoutDlgMargin = 5;
constexpr int kNewTileSize = 25;
// An item's position here is its index into kColours, so both arrays need the same length and
// order, with "None" first.
const char* const kColourItems[] = {"None", "White", "Light Gray", "Gray", "Dark Gray", "Black"};
// Each grey has three equal bytes, so the blue, green, red order of a COLORREF makes no difference
// to these constants.
const COLORREF kColours[] = {OSP_NO_COLOR, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
constexpr int kColourCount = static_cast<int>(sizeof(kColours) / sizeof(kColours[0]));
// The spelling of the item is the system's own.
const char* const kOrientationItems[] = {"Portait", "Landscape"};

CString Trimmed(const CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    return text;
}

void Fill(CComboBox& combo, const char* const* items, int count)
{
    combo.ResetContent();
    for (int i = 0; i < count; ++i)
        combo.AddString(OSPTranslate(items[i]));
}

}  // namespace

CPrintLayoutDlg::CPrintLayoutDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Print Image Layout");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
}

CPrintLayoutDlg::~CPrintLayoutDlg() = default;

// Index 0 and values out of range, such as the -1 of a combo box without a selection, mean no
// colour. Index 3 gives 0x808080.
COLORREF CPrintLayoutDlg::ColourOfIndex(int index)
{
    return index > 0 && index < kColourCount ? kColours[index] : OSP_NO_COLOR;
}

// Reverses ColourOfIndex: 0x404040 gives 4. The search skips entry 0 and falls back to it, so a
// colour that is not offered is shown as "None", yet stays in the layout until the user makes a
// new choice.
int CPrintLayoutDlg::IndexOfColour(COLORREF colour)
{
    for (int i = 1; i < kColourCount; ++i)
        if (kColours[i] == colour)
            return i;
    return 0;
}

void CPrintLayoutDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // CBS_SORT is left out on purpose of the index mapping: the items must stay in the order in
    // which Fill adds them, because the handlers work with positions.
    const DWORD list = child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const auto units = [this](int x, int y, int w, int h) { return DialogUnits(*this, x, y, w, h); };
    m_buttons.Create(child, units(5, 5, 155, 395), this, IDC_BUTTONS);
    m_nameLabel.Create("Print Layout Name:", child, units(165, 5, 150, 8), this, IDC_NAME_LABEL);
    m_name.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(165, 15, 150, 14), this, IDC_NAME);
    m_descriptionLabel.Create("Print Layout Description:", child, units(325, 5, 150, 8), this,
                              IDC_DESCRIPTION_LABEL);
    m_description.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(325, 15, 281, 14), this,
                         IDC_DESCRIPTION);
    m_backgroundLabel.Create("Background Color:", child, units(165, 35, 120, 8), this, IDC_BACKGROUND_LABEL);
    // A combo box's height includes its open list, which is why 100 units may reach over the
    // layout control that starts at 65.
    m_background.Create(list, units(165, 45, 120, 100), this, IDC_BACKGROUND);
    m_orientationLabel.Create("Orientation:", child, units(295, 35, 100, 8), this, IDC_ORIENTATION_LABEL);
    m_orientation.Create(list, units(295, 45, 100, 60), this, IDC_ORIENTATION);
    m_linesLabel.Create("Text Association Lines:", child, units(405, 35, 120, 8), this, IDC_LINES_LABEL);
    m_lines.Create(list, units(405, 45, 120, 100), this, IDC_LINES);
    m_layoutControl.Create(this, units(165, 65, 441, 300), IDC_LAYOUT);
    m_ok.Create("OK", child | WS_TABSTOP, units(446, 370, 78, 30), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, units(528, 370, 78, 30), this, IDCANCEL);
    SizeClientInUnits(*this, 611, 405);
}

BOOL CPrintLayoutDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetUpDesignerButton(m_ok, 146, "Accept the current settings.");
    SetUpDesignerButton(m_cancel, 147, "Discards the current settings.");

    AddDesignerButton(m_buttons, ID_ADD_IMAGE_TILE, 1085, "Add New Image Tile", "Adds a new image tile to the layout.",
                      TRUE);
    AddDesignerButton(m_buttons, ID_ADD_TEXT_TILE, 1085, "Add New Text Tile",
                      "Adds a new text tile to the layout.  If no image tile is selected, a non-referenced text "
                      "tile will be created.  If an image tile is selected, the new text tile will reference that "
                      "image tile.",
                      TRUE);
    AddDesignerButton(m_buttons, ID_EDIT_TILE, 1082, "Edit Selected Tile", "Edits the currently selected tile.", FALSE);
    AddDesignerButton(m_buttons, ID_DELETE_TILES, 13015, "Delete Selected Tile(s)",
                      "Deletes the currently selected tile or tiles.", FALSE);
    TakeProgramBackground(m_buttons.background);

    // The control gets the address and not a copy, so changes made in it are at once in m_layout,
    // and changes made here need only a repaint.
    m_layoutControl.SetLayout(&m_layout);
    m_layoutControl.SetSelectOnly(FALSE);
    m_layoutControl.SetDisplayOptions(FALSE, FALSE);
    m_layoutControl.SetNotifyWindow(this);
    // Both notifications use the same message; the second argument, 0 or 1, is what OnLayoutNotify
    // receives to tell them apart.
    m_layoutControl.SetNotify(kLayoutNotify, 0);
    m_layoutControl.SetDoubleClickNotify(kLayoutNotify, 1);
    MapMessage(kLayoutNotify, [this](WPARAM what, LPARAM) -> LRESULT {
        OnLayoutNotify(what);
        return 0;
    });

    for (COCTRLPColorStatic* title :
         {&m_linesLabel, &m_orientationLabel, &m_backgroundLabel, &m_nameLabel, &m_descriptionLabel}) {
        TakeProgramBackground(title->background);
        title->SetColorAndWeight(kDesignerNavy, TRUE);
    }
    // Gives the edit and delete buttons their first state, and the text tile button the wording
    // that fits the current selection.
    OnLayoutNotify(0);

    m_name.SetWindowText(m_layout.m_name);
    m_description.SetWindowText(m_layout.m_description);
    Fill(m_orientation, kOrientationItems, 2);
    m_orientation.SetCurSel(m_layout.m_orientation == 1 ? 1 : 0);
    Fill(m_background, kColourItems, kColourCount);
    m_background.SetCurSel(IndexOfColour(m_layout.m_background));
    Fill(m_lines, kColourItems, kColourCount);
    // Lines that are switched off show as "None", even though m_associationColor still holds a
    // colour.
    m_lines.SetCurSel(m_layout.m_associationLines ? IndexOfColour(m_layout.m_associationColor) : 0);
    return TRUE;
}

void CPrintLayoutDlg::PlaceWindow() { ShowMaximised(*this); }

void CPrintLayoutDlg::OnDestroy()
{
    // Cuts the control's link to m_layout, a member of this dialog, before the windows are
    // destroyed.
    m_layoutControl.SetLayout(nullptr);
    COCTRLPDialog::OnDestroy();
}

// To be called after tiles were added, edited or deleted: the picture is then out of date, and the
// number of selected tiles may have changed too.
void CPrintLayoutDlg::LayoutChanged()
{
    m_layoutControl.Invalidate();
    OnLayoutNotify(0);
}

void CPrintLayoutDlg::OnBackgroundChanged()
{
    m_layout.m_background = ColourOfIndex(m_background.GetCurSel());
    m_layoutControl.Invalidate();
}

void CPrintLayoutDlg::OnOrientationChanged()
{
    m_layout.m_orientation = m_orientation.GetCurSel() == 1 ? 1 : 0;
    m_layoutControl.Invalidate();
}

// Splits one choice into a flag and a colour. "Gray", index 3, stores 1 and 0x808080; "None",
// index 0, stores 0 and 0xC0C0C0.
void CPrintLayoutDlg::OnLinesChanged()
{
    const int index = m_lines.GetCurSel();
    m_layout.m_associationLines = index > 0 ? 1 : 0;
    // "None" keeps the usual grey for when the lines are switched on again.
    m_layout.m_associationColor = index == 0 || index == 2 ? 0xC0C0C0 : ColourOfIndex(index);
    m_layoutControl.Invalidate();
}

void CPrintLayoutDlg::OnLayoutNotify(WPARAM what)
{
    // Returns without touching the buttons, because an edit ends in LayoutChanged, which calls
    // this method again with 0.
    if (what == 1) {
        OnEditTile();
        return;
    }
    const int selected = m_layout.CountSelected();
    m_buttons.EnableButton(ID_EDIT_TILE, selected == 1);
    m_buttons.EnableButton(ID_DELETE_TILES, selected > 0);
    // Follows the same condition as OnAddTextTile, which attaches the new tile to the first
    // selected image tile, so the button says what a click will do.
    m_buttons.SetButtonText(ID_ADD_TEXT_TILE, OSPTranslate(m_layout.CountSelectedImageTiles() > 0
                                                               ? "Add New Image Referenced Text Tile"
                                                               : "Add New Standalone Text Tile"));
}

// A selected image tile serves as the model for the new one, including its size. Without one, the
// tile starts with the dialog's own defaults and a square of kNewTileSize.
void CPrintLayoutDlg::OnAddImageTile()
{
    CImageTileDlg dialog(this);
    const COPPPrintImageLayoutImageTile* model = m_layout.GetFirstSelectedImageTile();
    CRect place = m_layout.GetNewTileRect(kNewTileSize, kNewTileSize);
    if (model != nullptr) {
        // Everything of the selected tile but its identifier: the new tile keeps its own.
        const ULONGLONG id = dialog.m_tile.m_id;
        dialog.m_tile = *model;
        dialog.m_tile.m_id = id;
        // The model stays selected in the layout; its copied flag would make the new tile count as
        // selected too.
        dialog.m_tile.m_selected = 0;
        // With teeth the instance number starts at 1. Otherwise the layout supplies the next
        // number for the model's modality and group, so that the copy does not repeat the model's
        // number.
        dialog.m_tile.m_instance = OSPTeethSelectionHasTeeth(&model->m_teeth)
                                       ? 1
                                       : m_layout.GetNextInstanceNumber(model->GetPrimaryModality(),
                                                                        static_cast<int>(model->m_group));
        // Asked for again because the place depends on the size, which is now the model's.
        place = m_layout.GetNewTileRect(model->m_rect.Width(), model->m_rect.Height());
    }
    dialog.m_tile.m_rect = place;
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog and its tile end with this method, so the layout is given a clone.
    m_layout.m_tiles.Add(dialog.m_tile.Clone());
    LayoutChanged();
}

void CPrintLayoutDlg::OnAddTextTile()
{
    CTextTileDlg dialog(this);
    dialog.m_tile.m_rect = m_layout.GetNewTileRect(kNewTileSize, kNewTileSize);
    if (const COPPPrintImageLayoutImageTile* image = m_layout.GetFirstSelectedImageTile()) {
        // The tile keeps the link as an identifier. The pointer beside it serves the dialog only
        // and must stay valid until DoModal returns; m_layout is not changed in the meantime.
        dialog.m_tile.m_reference = image->m_id;
        dialog.m_referencedImageTile = image;
    }
    if (dialog.DoModal() != IDOK)
        return;
    m_layout.m_tiles.Add(dialog.m_tile.Clone());
    LayoutChanged();
}

// Reached from the button, which needs exactly one selected tile, and from a double click, which
// does not check the count. The first selected tile is the one edited.
void CPrintLayoutDlg::OnEditTile()
{
    COPPPrintImageLayoutTileBase* tile = m_layout.GetFirstSelected();
    if (tile == nullptr)
        return;
    // The type field decides the cast, so it must agree with the object's real class. The result
    // is assigned to the existing object, which keeps its address and its place in m_tiles.
    if (tile->m_type == COPPPrintImageLayoutTileBase::TypeImage) {
        auto* image = static_cast<COPPPrintImageLayoutImageTile*>(tile);
        CImageTileDlg dialog(this);
        dialog.m_tile = *image;
        if (dialog.DoModal() == IDOK)
            *image = dialog.m_tile;
    } else if (tile->m_type == COPPPrintImageLayoutTileBase::TypeText) {
        auto* text = static_cast<COPPPrintImageLayoutTextTile*>(tile);
        CTextTileDlg dialog(this);
        dialog.m_tile = *text;
        if (dialog.DoModal() == IDOK)
            *text = dialog.m_tile;
    }
    LayoutChanged();
}

void CPrintLayoutDlg::OnDeleteTiles()
{
    if (m_layout.CountSelected() == 0)
        return;
    // The fixed text is passed as an argument to "%s", so a percent sign in it would not be taken
    // for a format.
    if (!OSPMessageBoxYesNo("Delete Selected Tiles?", "%s", "Are you sure that you want to delete currently selected tiles?"))
        return;
    m_layout.DeleteSelected();
    LayoutChanged();
}

// Closes the dialog only when the layout has a name and at least one tile. Either early return
// leaves it open with the user's entries.
void CPrintLayoutDlg::OnOK()
{
    const CString name = Trimmed(m_name);
    const CString description = Trimmed(m_description);
    m_layout.m_name = name;
    m_layout.m_description = description;
    // The name was trimmed before, so one made up of blanks is refused as well.
    if (name.IsEmpty()) {
        OSPMessageBoxWarning("Invalid Specification", "%s", "You must specify a name for this print layout.");
        return;
    }
    if (m_layout.m_tiles.GetSize() == 0) {
        OSPMessageBoxWarning("Invalid Specification", "%s",
                             "You must have at least one shot specified for this print layout.");
        return;
    }
    COCTRLPDialog::OnOK();
}

BOOL CPrintLayoutDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A changed combo box is known by the code in the high word. Button clicks carry the code 0
    // and so go to the second switch.
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        switch (id) {
        case IDC_BACKGROUND: OnBackgroundChanged(); return TRUE;
        case IDC_ORIENTATION: OnOrientationChanged(); return TRUE;
        case IDC_LINES: OnLinesChanged(); return TRUE;
        default: break;
        }
    }
    switch (id) {
    case ID_ADD_IMAGE_TILE: OnAddImageTile(); return TRUE;
    case ID_ADD_TEXT_TILE: OnAddTextTile(); return TRUE;
    case ID_EDIT_TILE: OnEditTile(); return TRUE;
    case ID_DELETE_TILES: OnDeleteTiles(); return TRUE;
    default: break;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

void CPrintLayoutDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Sizes can arrive before the controls exist, and a minimised window gives nothing to lay out.
    if (!m_layoutControl.GetSafeHwnd() || type == SIZE_MINIMIZED || cx <= 0 || cy <= 0)
        return;
    // The buttons are placed first because the layout control ends above them: if OK starts at
    // 700, the control's bottom edge is 695.
    const CRect ok = PlaceOkCancel(*this, m_ok, m_cancel, cx, cy, kLayoutDlgMargin);
    CRect buttons = ChildRect(*this, m_buttons);
    buttons.bottom = std::max(buttons.top, static_cast<LONG>(cy - kLayoutDlgMargin));
    PlaceChild(m_buttons, buttons);
    CRect description = ChildRect(*this, m_description);
    description.right = std::max(description.left, static_cast<LONG>(cx - kLayoutDlgMargin));
    PlaceChild(m_description, description);
    CRect layout = ChildRect(*this, m_layoutControl);
    layout.right = std::max(layout.left, static_cast<LONG>(cx - kLayoutDlgMargin));
    layout.bottom = std::max(layout.top, ok.top - kLayoutDlgMargin);
    PlaceChild(m_layoutControl, layout);
}

}  // namespace plotwright
