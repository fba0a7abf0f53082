/*
 * Edits one capture script step through three drop-down boxes, working on its own copy in m_step.
 * Each box starts with a dash entry of value 0, and the real entries carry their position in a
 * parallel vector plus one. The fill methods build box and vector together and preselect what the
 * step already holds; OnOK turns the selected value back into a vector index. The dialog closes
 * with IDOK only after the step has been validated.
 */
#include "capture/capture_script_step_dlg.h"

#include <QWidget>

#include "capture/ixdll_manager.h"
#include "capture/progression_manager.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/modality_tables.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

constexpr COLORREF kCaptureScriptStepDlgTransparent = 0xFF00FF;
constexpr COLORREF kCaptureScriptStepDlgButtonFace = RGB(0xC0, 0xC0, 0xC0);
constexpr UINT kModalityPicture = 239;
constexpr UINT kCaptureScriptStepDlgExtensionPicture = 321;
constexpr UINT kProgressionPicture = 13052;
constexpr const char* kDentalCodes[] = {"XC", "OT", "DX", "IO", "PX", "CR", "ES", "CT"};

void Colour(COCTRLPComboBoxEntryDualTextBase* entry)
{
    // The entry is passed on straight from the add calls, so a null result is accepted and simply
    // stays uncoloured.
    if (!entry)
        return;
    entry->SetFirstColor(CCaptureScriptStepDlg::kEntryColor);
    entry->SetSecondColor(CCaptureScriptStepDlg::kEntryColor);
}

// Shifted by one so that 0 remains free for the dash: index 0 gets the value 1. OnOK subtracts the
// one again.
DWORD ValueOf(size_t index) { return static_cast<DWORD>(index + 1); }

}  // namespace

CCaptureScriptStepDlg::CCaptureScriptStepDlg(const CCaptureScriptEntry& step, CWnd* parent)
    : COCTRLPDialog(IDD, parent)
{
    // Has to be filled before OnInitDialog, where the fill methods compare their entries with it
    // to find the selection.
    m_step.CopyFrom(step);
    SetTemplateCaption("Capture Script Step");
}

void CCaptureScriptStepDlg::CreateControls()
{
    const CRect any(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD box = child | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
    m_modalityLabel.Create("Modality:", child, any, this, IDC_MODALITY_LABEL);
    m_modality.Create(box, any, this, IDC_MODALITY);
    m_progressionLabel.Create("Progression:", child, any, this, IDC_PROGRESSION_LABEL);
    m_progression.Create(box, any, this, IDC_PROGRESSION);
    m_extensionLabel.Create("IXDLL:", child, any, this, IDC_EXTENSION_LABEL);
    m_extension.Create(box, any, this, IDC_EXTENSION);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, any, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, any, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_modalityLabel, 0, 0);
    layout.Add(&m_modality, 0, 1);
    layout.Add(&m_progressionLabel, 1, 0);
    layout.Add(&m_progression, 1, 1);
    layout.Add(&m_extensionLabel, 2, 0);
    layout.Add(&m_extension, 2, 1);
    layout.SetColumnStretch(1, 1);
    // Row 3 holds no control and takes up the spare height, which keeps the boxes together at the
    // top and the buttons at the bottom.
    layout.SetRowStretch(3, 1);
    layout.AddButtonRow(4, {&m_ok, &m_cancel});
}

BOOL CCaptureScriptStepDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    StyleHelpButton(&m_ok, 146, kCaptureScriptStepDlgButtonFace, nullptr, FALSE, kCaptureScriptStepDlgTransparent);
    m_ok.SetHelpText(OSPTranslate("Accepts the changes."));
    StyleHelpButton(&m_cancel, 147, kCaptureScriptStepDlgButtonFace, nullptr, FALSE, kCaptureScriptStepDlgTransparent);
    m_cancel.SetHelpText(OSPTranslate("Discards the changes."));
    for (COCTRLPButtonWithHelp* button : {&m_ok, &m_cancel})
        button->GetWidget()->setMinimumSize(130, 48);
    FillModalities();
    FillExtensions();
    FillProgressions();
    SetWindowPos(nullptr, 0, 0, 480, 230, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Adds the entry for "nothing chosen" with the value 0. It has to come first, because the fill
// methods treat position 0 as the dash. The two-line form matches the entries of the extension and
// progression boxes.
void CCaptureScriptStepDlg::AddDash(COCTRLPComboBox& box, bool twoLines)
{
    if (twoLines)
        box.AddDualMultipleLineEntry(nullptr, "-", " ", 0, kCaptureScriptStepDlgTransparent, 0, 0, 0.8);
    else
        box.AddDualSingleLineEntry(nullptr, "-", " ", 0, kCaptureScriptStepDlgTransparent, 0, 0);
}

// Replaces the contents of codes with the modalities allowed by the configured restriction. The
// order here does not matter to the box, since FillModalities sorts the entries.
void CCaptureScriptStepDlg::GetOfferedModalityCodes(CStringArray& codes)
{
    codes.RemoveAll();
    const auto dental = [&codes] {
        for (const char* code : kDentalCodes)
            codes.Add(code);
    };
    switch (theConfiguration.m_worklistModalityChoice) {
    case 0: {
        KRMModalityEntryArray all;
        ListModalities(all, false, false);
        for (INT_PTR i = 0; i < all.GetSize(); ++i)
            codes.Add(all[i]->code);
        break;
    }
    case 2:
        codes.Copy(theConfiguration.m_worklistModalities);
        // An empty list of chosen modalities falls back to the dental codes, so the box still has
        // something to offer.
        if (codes.IsEmpty())
            dental();
        break;
    case 3:
        GetIXDLLManager().GetAllSupportedModalities(codes, TRUE, TRUE);
        break;
    default:  // "DENTAL", and a restriction not chosen yet
        dental();
        break;
    }
}

void CCaptureScriptStepDlg::FillModalities()
{
    CStringArray codes;
    GetOfferedModalityCodes(codes);
    const bool descriptionsFirst = theConfiguration.m_descriptiveModalityNames != 0;
    KRMModalityEntryArray entries;
    // The codes become table entries first, because the sort needs the descriptions as well when
    // these are shown in front.
    for (INT_PTR i = 0; i < codes.GetSize(); ++i)
        AddModalityEntry(entries, codes[i], false, descriptionsFirst);
    SortModalityEntries(entries, descriptionsFirst);

    AddDash(m_modality, false);
    m_modalities.clear();
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const KRMModalityEntry* entry = entries[i];
        const CString description = OSPTranslate(entry->description);
        const char* first = descriptionsFirst ? description.GetString() : entry->code;
        const char* second = descriptionsFirst ? entry->code : description.GetString();
        // The value comes from the vector's size before the push below, so the two lines have to
        // stay in this order for value and index to match.
        Colour(m_modality.AddDualSingleLineEntry(nullptr, first, second, kModalityPicture, kCaptureScriptStepDlgTransparent,
                                                 ValueOf(m_modalities.size()), 0));
        m_modalities.push_back(entry);
    }
    // The step stores the code, which is the first text or, with descriptions in front, the second
    // one. Both are therefore searched, and the dash is selected if neither matches.
    int index = m_modality.SelectByText(0, m_step.m_modality);
    if (index < 0)
        index = m_modality.SelectBySecondText(0, m_step.m_modality);
    if (index < 0)
        m_modality.SetCurSel(0);
}

void CCaptureScriptStepDlg::FillExtensions()
{
    AddDash(m_extension, true);
    m_extensions.clear();
    int selected = 0;
    CIXDLLManager& manager = GetIXDLLManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        CIXDLLObject* extension = manager.GetAt(i);
        // Skipped extensions get no place in the vector, so its index can differ from the
        // manager's. If the second of three is switched off, the third is stored at index 1 with
        // the value 2.
        if (manager.IsSwitchedOff(*extension))
            continue;
        Colour(m_extension.AddDualMultipleLineEntry(nullptr, extension->GetDescriptiveName(), " ",
                                                    kCaptureScriptStepDlgExtensionPicture, kCaptureScriptStepDlgTransparent, ValueOf(m_extensions.size()),
                                                    0, 0.8));
        m_extensions.push_back(extension);
        // Position 0 is the dash, so the vector's size after the push is also the position in the
        // box. The test for 0 keeps the first match, and without a match the dash is selected.
        if (selected == 0 && extension->GetFileTitle().CompareNoCase(m_step.m_extension) == 0)
            selected = static_cast<int>(m_extensions.size());
    }
    m_extension.SetCurSel(selected);
}

void CCaptureScriptStepDlg::FillProgressions()
{
    AddDash(m_progression, true);
    std::vector<COSPToothProgression*> sorted;
    // The sorting is done on a separate list of pointers; the progressions themselves are not
    // copied, and the vector refers to the same objects.
    GetProgressionManager().GetSortedCopy(sorted);
    m_progressions.clear();
    int selected = 0;
    for (COSPToothProgression* progression : sorted) {
        // Sensor orientation maps are left out before a value is given, which keeps the values
        // free of gaps.
        if (CProgressionManager::IsSensorOrientationMap(progression))
            continue;
        Colour(m_progression.AddDualMultipleLineEntry(nullptr, progression->name, "", kProgressionPicture,
                                                      kCaptureScriptStepDlgTransparent, ValueOf(m_progressions.size()), 0, 0.8));
        m_progressions.push_back(progression);
        // The step holds a bare file name, so the folder is removed before the comparison, which
        // ignores case.
        if (selected == 0 && OSPGetFileName(progression->fileName).CompareNoCase(m_step.m_progression) == 0)
            selected = static_cast<int>(m_progressions.size());
    }
    m_progression.SetCurSel(selected);
}

void CCaptureScriptStepDlg::OnOK()
{
    // Yields the selected entry's value, or 0 for the dash and for a value outside the vector.
    // With five entries, 3 is accepted and leads to index 2, while 6 becomes 0.
    const auto chosen = [](const COCTRLPComboBox& box, size_t count) -> long {
        const long value = box.GetSelectedEntryValue(0, 0);
        return value >= 1 && static_cast<size_t>(value) <= count ? value : 0;
    };
    if (const long value = chosen(m_modality, m_modalities.size()))
        m_step.m_modality = m_modalities[static_cast<size_t>(value - 1)]->code;
    // The file title is stored, not the descriptive name shown in the box, because FillExtensions
    // compares titles and Validate looks for the file.
    if (const long value = chosen(m_extension, m_extensions.size()))
        m_step.m_extension = m_extensions[static_cast<size_t>(value - 1)]->GetFileTitle();
    // Only the name without its folder is kept, matching the lookup in the bin folder during
    // validation.
    if (const long value = chosen(m_progression, m_progressions.size()))
        m_step.m_progression = OSPGetFileName(m_progressions[static_cast<size_t>(value - 1)]->fileName);
    CString message;
    // After a refusal the dialog stays open with the new choices already in m_step. The calling
    // dialog takes m_step over only on IDOK, so a later cancel still discards them.
    if (!m_step.Validate(message)) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Script Step"),
                             OSPTranslate("The script entry does not appear to be valid.\n\n%s").GetString(),
                             message.GetString());
        return;
    }
    COCTRLPDialog::OnOK();
}

}  // namespace qm::capture
