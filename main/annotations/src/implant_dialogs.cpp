/*
 * Runs two modal dialogs: one edits the style and magnification of an implant label, the other
 * picks an implant from the loaded library. The properties dialog works on copies of the label's
 * values and implant, so a cancel leaves the label as it was. In the selection dialog a choice
 * flows from manufacturer to family to implant list, through two remembered strings that outlive
 * the dialog. List buttons are numbered by library index, and the picked one ends up in
 * chosenIndex. Both dialogs convert magnification between factor and percent text with the same
 * two functions.
 */
#include "annotations/implant_dialogs.h"

#include <cstdlib>
#include <string>

#include "annotations/implant_library.h"
#include "annotations/label_properties.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Starting rectangle for controls that are handed to a CDialogLayout after creation.
const CRect kImplantDialogsAny(0, 0, 10, 10);
constexpr DWORD kImplantDialogsChild = WS_CHILD | WS_VISIBLE;

// The current factor is written into the edit part last, since it may be a typed value that
// matches none of the five presets.
void FillMagnifications(CComboBox& box, double current)
{
    box.ResetContent();
    for (int i = 0; i < 5; ++i) {
        const int item = box.AddString(FormatImplantMagnification(kImplantMagnifications[i]));
        box.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    box.SetWindowText(FormatImplantMagnification(current));
}

// A Windows multi-line edit control needs CR LF to break a line, while GetDescription separates
// its lines with a bare LF.
CString EditLineBreaks(const CString& text)
{
    std::string out;
    for (const char* p = text.GetString(); *p != '\0'; ++p) {
        if (*p == '\n')
            out += "\r\n";
        else
            out += *p;
    }
    return CString(out.c_str());
}

}  // namespace

// Rounds to a whole percent: 1.5 gives "150%" and 0.333 gives "33%", which parses back as 0.33.
CString FormatImplantMagnification(double factor)
{
    CString text;
    text.Format("%0.0lf%%", factor * 100);
    return text;
}

// atol stops at the first character that is not part of a whole number, so the percent sign needs
// no stripping: "150%" gives 150 and then 1.5. Null, empty, non-numeric, zero and negative input
// all fall back to 1.0, so callers receive a positive factor.
double ParseImplantMagnification(const char* text)
{
    const double factor = double(std::atol(text != nullptr ? text : "")) / 100.0;
    return factor > 0 ? factor : 1.0;
}

// ---- Implant Properties ----------------------------------------------------

CLabelImplantDlg::CLabelImplantDlg() : CLabelStyleDlg(612, {"Implant Properties", "Implant Sample View", true, false})
{
}

// row is passed by reference and moves on by three: entering with 4 puts the magnification on row
// 4, the information label on 5 and the text on 6, and leaves 7 for whatever is laid out next.
void CLabelImplantDlg::CreateExtraControls(CDialogLayout& layout, int& row)
{
    m_magnificationLabel.Create("Magnification Factor:", kImplantDialogsChild, kImplantDialogsAny, this, 2161);
    m_magnification.Create(kImplantDialogsChild | WS_TABSTOP | CBS_DROPDOWN, kImplantDialogsAny, this, kMagnification);
    m_informationLabel.Create("Implant Information:", kImplantDialogsChild, kImplantDialogsAny, this, 2162);
    m_information.Create(kImplantDialogsChild | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL, kImplantDialogsAny, this, kInformation);
    layout.Add(&m_magnificationLabel, row, 0);
    layout.Add(&m_magnification, row++, 1, 1, 2);
    layout.Add(&m_informationLabel, row++, 0, 1, 3);
    layout.Add(&m_information, row++, 0, 1, 3);
    m_information.SetMinimumTrackSize(260, 70);
}

BOOL CLabelImplantDlg::OnInitDialog()
{
    // The base call has to come first, because the lines below need the magnification and
    // information controls to exist.
    CLabelStyleDlg::OnInitDialog();
    FillMagnifications(m_magnification, factor);
    m_information.SetWindowText(EditLineBreaks(sample.GetDescription()));
    return TRUE;
}

void CLabelImplantDlg::OnOK()
{
    CString text;
    m_magnification.GetWindowText(text);
    // The typed text is taken over before the base class handles OK, while the combo box can still
    // be read.
    factor = ParseImplantMagnification(text);
    CLabelStyleDlg::OnOK();
}

// The current dialog values are pushed into the sample on each draw, so the preview follows the
// controls without a separate update step. The filled flag is stored inverted, as noFill.
void CLabelImplantDlg::DrawSamples(CDC& dc, const CRect& client)
{
    values.GiveCommon(sample.Common());
    sample.Type().noFill = values.filled ? 0 : 1;
    sample.Type().fillColor = values.fillColor;
    CRect inset = client;
    inset.DeflateRect(5, 5);
    sample.DrawInRect(&dc, inset.left, inset.top, inset.right, inset.bottom);
}

// Returns TRUE when the label was changed. Values travel from the label into the dialog, and back
// again after the dialog closes with anything but cancel.
BOOL RunImplantProperties(CLabelImplant& label, const COIPImage* image)
{
    CLabelImplantDlg dialog;
    LabelStyleValues& v = dialog.values;
    v.TakeCommon(label.Common());
    v.filled = label.Type().noFill == 0;
    v.fillColor = label.Type().fillColor;
    v.watermarksAllowed = LabelImageAllowsWatermarks(image);
    dialog.factor = label.Type().factor;
    if (const CImplantObject* implant = label.GetImplant()) {
        // The sample gets its own deep copy, because release() gives the pointer away and the
        // label must keep the implant it already has.
        auto copy = std::make_unique<CImplantObject>();
        copy->CopyFrom(*implant);
        dialog.sample.SetImplant(copy.release(), 1.0);
    }
    if (dialog.DoModal() == IDCANCEL)
        return FALSE;
    v.GiveCommon(label.Common());
    label.Type().noFill = v.filled ? 0 : 1;
    label.Type().fillColor = v.fillColor;
    label.CopyToDefaults();
    // The factor is set after CopyToDefaults, so the label still holds its previous factor while
    // the defaults are taken. UpdateHandles follows once the new factor is in place.
    label.Type().factor = dialog.factor;
    label.UpdateHandles();
    return TRUE;
}

// ---- Select Implant --------------------------------------------------------

CSelectImplantDlg::CSelectImplantDlg(CWnd* parent) : CDialog(611, parent)
{
    SetTemplateCaption("Select Implant");
}

// A label and its combo box share a row, so row advances with the second of them. That puts the
// prompt on row 0, manufacturer on 1, family on 2, the list on 3, magnification on 4 and the
// buttons on 5. The list's row alone is given stretch.
void CSelectImplantDlg::CreateControls()
{
    m_prompt.Create("Select the implant to add to the image:", kImplantDialogsChild, kImplantDialogsAny, this, kPrompt);
    m_manufacturerLabel.Create("Manufaturer:", kImplantDialogsChild, kImplantDialogsAny, this, 2162);
    m_manufacturers.Create(kImplantDialogsChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, kImplantDialogsAny, this, kManufacturers);
    m_familyLabel.Create("Family:", kImplantDialogsChild, kImplantDialogsAny, this, 2163);
    m_families.Create(kImplantDialogsChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, kImplantDialogsAny, this, kFamilies);
    m_list.Create(kImplantDialogsChild | WS_BORDER | WS_TABSTOP, CRect(0, 0, 300, 260), this, kImplants);
    m_update.Create("Update List", kImplantDialogsChild | WS_TABSTOP, kImplantDialogsAny, this, kUpdateList);
    m_magnificationLabel.Create("Magnification Factor:", kImplantDialogsChild, kImplantDialogsAny, this, 2161);
    m_magnification.Create(kImplantDialogsChild | WS_TABSTOP | CBS_DROPDOWN, kImplantDialogsAny, this, kMagnification);
    m_cancel.Create("Cancel", kImplantDialogsChild | WS_TABSTOP, kImplantDialogsAny, this, IDCANCEL);
    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_prompt, row++, 0, 1, 2);
    layout.Add(&m_manufacturerLabel, row, 0);
    layout.Add(&m_manufacturers, row++, 1);
    layout.Add(&m_familyLabel, row, 0);
    layout.Add(&m_families, row++, 1);
    layout.Add(&m_list, row, 0, 1, 2);
    layout.SetRowStretch(row++, 1);
    layout.Add(&m_magnificationLabel, row, 0);
    layout.Add(&m_magnification, row++, 1);
    layout.SetColumnStretch(1, 1);
    layout.AddButtonRow(row, {&m_update, &m_cancel});
    m_list.SetMinimumTrackSize(320, 280);
    m_manufacturers.SetMinimumTrackSize(200, 24);
}

BOOL CSelectImplantDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate("Select Implant"));
    // Makes the list report to this dialog with kButtonMessage, which OnWndMsg handles, instead of
    // through OnCommand. This is set before FillManufacturers puts the first buttons in.
    m_list.notifyByCommand = FALSE;
    m_list.notifyWindow = GetSafeHwnd();
    m_list.notifyMessage = kButtonMessage;
    m_list.showSecondLine = FALSE;
    FillMagnifications(m_magnification, factor);
    FillManufacturers();
    return TRUE;
}

// GetCurSel is negative when nothing is selected; the result is then an empty string.
CString CSelectImplantDlg::SelectedText(CComboBox& box)
{
    CString text;
    const int item = box.GetCurSel();
    if (item >= 0)
        box.GetLBText(item, text);
    return text;
}

// Rebuilds the manufacturer box and then, through FillFamilies and FillImplants, everything that
// depends on it. The remembered manufacturer is selected again if it is still in the library,
// otherwise the first entry.
void CSelectImplantDlg::FillManufacturers()
{
    CStringArray manufacturers;
    GetImplantManufacturers(manufacturers);
    m_manufacturers.ResetContent();
    for (INT_PTR i = 0; i < manufacturers.GetSize(); ++i) {
        const int item = m_manufacturers.AddString(manufacturers[i]);
        m_manufacturers.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    // The box sorts its entries, so positions differ from the order in the array and the
    // remembered name has to be searched by text. Case is ignored, as it is when
    // GetImplantManufacturers merges names.
    int chosen = -1;
    for (int i = 0; i < m_manufacturers.GetCount() && chosen < 0; ++i) {
        CString text;
        m_manufacturers.GetLBText(i, text);
        if (text.CompareNoCase(RememberedImplantManufacturer()) == 0)
            chosen = i;
    }
    m_manufacturers.SetCurSel(chosen >= 0 ? chosen : (m_manufacturers.GetCount() > 0 ? 0 : -1));
    // Stores what is really selected, which may be another spelling, the first entry or, with an
    // empty library, an empty string. FillFamilies reads this value, so it must be set before that
    // call.
    RememberedImplantManufacturer() = SelectedText(m_manufacturers);
    FillFamilies();
}

// Expects the remembered manufacturer to be up to date. Unlike the manufacturer, the remembered
// family must match exactly, including case, to be selected again.
void CSelectImplantDlg::FillFamilies()
{
    CStringArray families;
    GetImplantFamilies(RememberedImplantManufacturer(), families);
    m_families.ResetContent();
    for (INT_PTR i = 0; i < families.GetSize(); ++i) {
        const int item = m_families.AddString(families[i]);
        m_families.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    int chosen = -1;
    for (int i = 0; i < m_families.GetCount() && chosen < 0; ++i) {
        CString text;
        m_families.GetLBText(i, text);
        if (text == RememberedImplantFamily())
            chosen = i;
    }
    m_families.SetCurSel(chosen >= 0 ? chosen : (m_families.GetCount() > 0 ? 0 : -1));
    RememberedImplantFamily() = SelectedText(m_families);
    FillImplants();
}

// Shows the library entries whose manufacturer and family both match the remembered strings,
// ignoring case.
void CSelectImplantDlg::FillImplants()
{
    CWaitCursor wait;
    // Painting stays off while the buttons are replaced, so a long list is not redrawn for each
    // one; Redraw at the end shows the result.
    m_list.SuspendPainting(TRUE);
    m_list.RemoveAllButtons();
    for (int i = 0; i < GetImplantCount(); ++i) {
        const CImplantObject* implant = GetImplantEntry(i);
        if (implant->manufacturer.CompareNoCase(RememberedImplantManufacturer()) != 0 ||
            implant->productFamily.CompareNoCase(RememberedImplantFamily()) != 0)
            continue;
        // The library index serves as button id, so ids have gaps where other implants were
        // skipped. OnWndMsg relies on this numbering.
        const UINT id = static_cast<UINT>(i);
        m_list.AddButton(id, 0, implant->name, implant->GetDescription(), 0, TRUE, 0x00FF0000, 0x00800000, nullptr,
                         nullptr, 0xFFFFFFFF);
        if (auto picture = implant->CreateThumbnail(48))
            m_list.SetButtonImage(id, std::move(picture), 0xFFFFFFFF);
    }
    m_list.SuspendPainting(FALSE);
    m_list.Redraw();
}

BOOL CSelectImplantDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kManufacturers && code == CBN_SELCHANGE) {
        RememberedImplantManufacturer() = SelectedText(m_manufacturers);
        FillFamilies();
        return TRUE;
    }
    if (id == kFamilies && code == CBN_SELCHANGE) {
        RememberedImplantFamily() = SelectedText(m_families);
        FillImplants();
        return TRUE;
    }
    if (id == kUpdateList && code == BN_CLICKED) {
        // Reloading destroys the old entries and can renumber them, so the list must be refilled
        // at once or its button ids would refer to the wrong implants.
        LoadImplantLibrary();
        FillManufacturers();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CSelectImplantDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == kButtonMessage) {
        // lParam is taken as the button id, which FillImplants made equal to the library index.
        chosenIndex = static_cast<int>(lParam);
        CString text;
        m_magnification.GetWindowText(text);
        // Read before EndDialog, while the combo box still has its window. Picking an implant is
        // what accepts the dialog; it has no OK button.
        factor = ParseImplantMagnification(text);
        EndDialog(IDOK);
        if (result != nullptr)
            *result = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
