/*
 * Offers modalities in three rows: a search criterion, the setting that limits which modalities
 * are downloaded, and the choice of what to capture with. The first and third build their lists
 * from a restriction number that RestrictedCodes turns into codes. The capture row mixes
 * modalities, capture extensions, progressions and scripts in one combo box; each choosable row
 * stores its kind and an index into the vector for that kind. Its ReadChoice returns a modality
 * text and leaves any chosen object in the shared pending capture choice, which Fill uses to
 * restore the selection and then clears.
 */
#include "pages/field_page_modalities.h"

#include <algorithm>
#include <cstring>

#include "capture/capture_script.h"
#include "capture/capture_scripts.h"
#include "capture/ixdll_manager.h"
#include "capture/ixdll_object.h"
#include "capture/progression_manager.h"
#include "capture/select_modalities_dlg.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/tooth_progression.h"
#include "dicom_adapters/modality_tables.h"
#include "pages/field_page_settings.h"
#include "pages/pending_capture_choice.h"
#include "utility/translator.h"

namespace {

constexpr COLORREF kEntryBlue = RGB(55, 138, 219);
const char* const kDentalModalities[] = {"XC", "OT", "DX", "IO", "PX", "CR", "ES", "CT"};

void FieldPageModalitiesStyleCaption(COCTRLPColorStatic& caption, const COSPBackground& background)
{
    StyleNormalStatic(&caption, FALSE, TRUE);
    caption.background.Assign(background);
}

// Compares whole entries and ignores case: "ct" matches "CT", but "C" does not.
bool Contains(const CStringArray& list, const CString& text)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i].CompareNoCase(text) == 0)
            return true;
    return false;
}

// A negative choice means that none was made and the default applies. With choice -1 and fallback
// 2 the result is 2, while choice 0 stays 0, because 0 is a valid restriction.
int Restriction(int32_t choice, int32_t fallback) { return choice < 0 ? fallback : choice; }

// The codes a restriction offers: 0 every modality; 2 the listed codes; 3
// the modalities of the enabled capture extensions; 1 (or a list that is
// empty) the dental ones.
std::vector<CString> RestrictedCodes(int restriction, const CStringArray& listed)
{
    std::vector<CString> codes;
    if (restriction == 0) {
        for (int i = 0; i < kModalityMainCount; ++i)
            codes.emplace_back(GetModalityEntry(i)->code);
    } else if (restriction == 2 && listed.GetSize() > 0) {
        for (int i = 0; i < listed.GetSize(); ++i)
            codes.push_back(listed[i]);
    } else if (restriction == 3) {
        CStringArray supported;
        qm::capture::GetIXDLLManager().GetAllSupportedModalities(supported, TRUE, TRUE);
        for (int i = 0; i < supported.GetSize(); ++i)
            codes.push_back(supported[i]);
    }
    // Catches restriction 1, any number not handled above, restriction 2 with an empty list, and
    // restriction 3 when the extensions report nothing. The result is therefore never empty.
    if (codes.empty())
        for (const char* code : kDentalModalities)
            codes.emplace_back(code);
    return codes;
}

// CR and DX become "CR; DX". An empty list gives an empty string, which ShowSetting tests for.
CString Joined(const CStringArray& codes)
{
    CString text;
    for (int i = 0; i < codes.GetSize(); ++i) {
        if (i > 0)
            text += "; ";
        text += codes[i];
    }
    return text;
}

}  // namespace

// ---- modality criterion ----

CFieldPage_Modality::CFieldPage_Modality(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_Modality";
}

void CFieldPage_Modality::CreateControls()
{
    SizePage(1);
    m_caption.Create("Modality:", WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                   Units(90, 1, 165, 13), this, IDC_COMBO);
}

BOOL CFieldPage_Modality::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    FieldPageModalitiesStyleCaption(m_caption, background);
    m_combo.SetFirstColor(kEntryBlue);
    m_combo.SetSecondColor(kEntryBlue);
    Fill();
    return TRUE;
}

BOOL CFieldPage_Modality::Refresh()
{
    Fill();
    return TRUE;
}

void CFieldPage_Modality::Fill()
{
    // Read before the reset below, which removes the selection along with the rows.
    const CString kept = GetComboSelectedModality(&m_combo);
    const bool descriptive = theConfiguration.m_descriptiveModalityNames != 0;
    const int restriction =
        Restriction(theConfiguration.m_queryModalityChoice, theConfiguration.m_defaultQueryModalityChoice);
    m_combo.ResetContent();
    AddBlankModalityComboItem(&m_combo);
    // Restriction 3 is turned into 1 here, so this criterion offers the dental codes and not those
    // of the capture extensions. Codes that IsKnownModality rejects are left out.
    for (const CString& code : RestrictedCodes(restriction == 3 ? 1 : restriction, theConfiguration.m_queryModalities))
        if (IsKnownModality(code, false))
            AddModalityComboItem(&m_combo, code, descriptive);
    // This row has no code of its own, so ReadModality recognises it by its label. Both places,
    // and SetModality, must translate the same text or the row would read as blank.
    if (theConfiguration.m_queryModalityRestriction) {
        const int index = m_combo.AddItem(OSPTranslate("All Dental Modalities"), "");
        m_combo.SetItemData64(index, 0, 0);
    }
    // With descriptive names the first text is the description, so an old
    // code finds nothing and the selection goes.
    m_combo.SetCurSel(kept.IsEmpty() ? -1 : m_combo.FindString(0, kept));
}

void CFieldPage_Modality::EnableFields(BOOL, BOOL enable)
{
    m_combo.EnableWindow(enable);
    EnableCaption(m_caption, enable);
}

void CFieldPage_Modality::ClearFields() { m_combo.SetCurSel(0); }

// Has three outcomes: an empty string for no selection or the blank row, the combined dental codes
// for the row that stands for all of them, and otherwise the code of the selected modality.
CString CFieldPage_Modality::ReadModality()
{
    const int selected = m_combo.GetCurSel();
    if (selected < 0)
        return CString();
    CString first;
    m_combo.GetItemText(selected, first);
    const CString code = GetComboSelectedModality(&m_combo);
    if (code.IsEmpty() && first == OSPTranslate("All Dental Modalities"))
        return kAllDentalModalityCodes;
    return code;
}

void CFieldPage_Modality::SetModality(const char* code)
{
    // A null code asks for all dental modalities. If that row is not offered, the selection stays
    // as it was; an empty string is not null and goes to the normal selection below.
    if (!code) {
        const int all = m_combo.FindString(0, OSPTranslate("All Dental Modalities"));
        if (all >= 0)
            m_combo.SetCurSel(all);
        return;
    }
    SelectModalityComboItem(&m_combo, code);
}

// ---- download restrictions ----

CFieldPage_ModalityDownloadRestrictions::CFieldPage_ModalityDownloadRestrictions(CWnd* parent)
    : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_ModalityDownloadRestrictions";
}

void CFieldPage_ModalityDownloadRestrictions::CreateControls()
{
    SizePage(1);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    m_caption.Create("Downloadable Modalities:", visible, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_text.Create("", visible, Units(90, 1, 148, 13), this, IDC_TEXT);
    m_button.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, Units(241, 1, 14, 13), this, IDC_BUTTON);
}

BOOL CFieldPage_ModalityDownloadRestrictions::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    FieldPageModalitiesStyleCaption(m_caption, background);
    FieldPageModalitiesStyleCaption(m_text, background);
    m_button.SetBitmap(234, RGB(192, 192, 192));
    ShowSetting();
    return TRUE;
}

// Reads the configuration and not the text field, so the placeholder for all modalities never
// reaches the caller. An empty result means that no restriction is set.
CString CFieldPage_ModalityDownloadRestrictions::ReadSetting()
{
    return Joined(theConfiguration.m_downloadRestrictionModalities);
}

void CFieldPage_ModalityDownloadRestrictions::ShowSetting()
{
    const CString text = ReadSetting();
    m_text.SetWindowText(text.IsEmpty() ? OSPTranslate("<All Modalities>") : text);
}

void CFieldPage_ModalityDownloadRestrictions::EnableFields(BOOL, BOOL enable)
{
    m_button.EnableWindow(enable);
    EnableCaption(m_text, enable);
    EnableCaption(m_caption, enable);
}

BOOL CFieldPage_ModalityDownloadRestrictions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BUTTON && HIWORD(wParam) == BN_CLICKED) {
        OnChoose();
        return TRUE;
    }
    return CFieldPage_BASE::OnCommand(wParam, lParam);
}

void CFieldPage_ModalityDownloadRestrictions::OnChoose()
{
    // The dialog starts from a copy of the configured list, so cancelling changes nothing.
    // Confirming with nothing selected stores an empty list, which the row then shows as all
    // modalities.
    qm::capture::CSelectModalitiesDlg dialog(this);
    dialog.m_selected.Copy(theConfiguration.m_downloadRestrictionModalities);
    dialog.m_prompt = OSPTranslate("Select the modalities that you want to limit to be downloaded from remote servers.");
    if (dialog.DoModal() != IDOK)
        return;
    CStringArray chosen;
    chosen.Copy(dialog.m_selected);
    // Held in memory; written with the configuration.
    theConfiguration.Change(
        [&](CProgramConfigurationFields& f) { f.m_downloadRestrictionModalities.Copy(chosen); });
    ShowSetting();
}

// ---- capture choice ----

CFieldPage_ModalityProgressionLayout::CFieldPage_ModalityProgressionLayout(CWnd* parent)
    : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_ModalityProgressionLayout";
}

void CFieldPage_ModalityProgressionLayout::CreateControls()
{
    SizePage(1);
    m_caption.Create("Modality / Progression:", WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Units(90, 1, 165, 13), this,
                   IDC_COMBO);
}

BOOL CFieldPage_ModalityProgressionLayout::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    FieldPageModalitiesStyleCaption(m_caption, background);
    Fill();
    return TRUE;
}

BOOL CFieldPage_ModalityProgressionLayout::Refresh()
{
    Fill();
    return TRUE;
}

// Adds one row in the layout of its kind and returns its row number, or -1 if none was added. The
// kind goes into entry value 0 and the index into value 1, where ReadChoice looks for them. The
// index counts within the vector of that kind, not within the combo box.
int CFieldPage_ModalityProgressionLayout::AddObjectEntry(EntryKind kind, const char* first, const char* second,
                                                         UINT bitmap, size_t index)
{
    int row = -1;
    const COLORREF white = RGB(255, 255, 255);
    const auto value = static_cast<DWORD>(index);
    switch (kind) {
    case kModality:
    case kBlank:
        m_combo.AddDualSingleLineEntry(&row, first, second, bitmap, white, kind, value);
        break;
    case kCaptureExtension:
    case kProgression:
        m_combo.AddDualMultipleLineEntry(&row, first, second, bitmap, white, kind, value, 0.8);
        break;
    case kCaptureScript:
        // The fonts are set just when an entry comes back; the row number is reported through the
        // first argument either way.
        if (auto* entry = m_combo.AddTitleDescriptionEntry(&row, first, second, bitmap, white, kind, value)) {
            LOGFONT font{};
            std::strcpy(font.lfFaceName, "MS Shell Dlg");
            // A negative height asks for the character height in pixels: 8 point at 96 dpi is 8 *
            // 96 / 72 = 10.67, rounded to 11.
            font.lfHeight = -11;  // 8 point
            font.lfWeight = 400;
            font.lfQuality = CLEARTYPE_QUALITY;
            entry->SetFirst(first, kEntryBlue, font);
            entry->SetSecond(second, kEntryBlue, font);
        }
        break;
    case kSeparator:
        // AddSeparator reports no row number, so it is taken from the count: the separator is the
        // last entry, and with six entries it is row 5. It carries a kind but no index, and
        // ReadChoice returns an empty string for it.
        if (auto* separator = m_combo.AddSeparator(5)) {
            separator->userValues[0] = kSeparator;
            row = m_combo.GetCount() - 1;
        }
        break;
    }
    return row;
}

// Rebuilds the whole list in the order modalities, extensions, progressions, scripts, with each
// group controlled by a bit of the stored contents, and tries to keep the current choice.
void CFieldPage_ModalityProgressionLayout::Fill()
{
    using namespace qm::capture;
    // Reading the current choice makes it pending; the pending object is
    // what the refilled list selects again.
    const CString keptText = ReadChoice();
    // A copy, holding pointers to the chosen objects and not row numbers, so it stays usable while
    // the list and the vectors are rebuilt in another order.
    const qm::pages::PendingCaptureChoice pending = qm::pages::GetPendingCaptureChoice();
    // What the drop-down list includes and which capture plug-ins it may
    // offer, as the modality and progression preferences stored them.
    const uint32_t contents = static_cast<uint32_t>(theConfiguration.m_captureDropListContents);
    CStringArray limit;
    // Copied inside the read callback, so the loops below work on a local list.
    theConfiguration.Read([&limit](const CProgramConfigurationFields& f) { limit.Copy(f.m_captureExtensionLimit); });
    const bool descriptive = theConfiguration.m_descriptiveModalityNames != 0;

    // The combo box and the four vectors have to be emptied together, because the rows hold
    // indexes into the vectors.
    m_combo.ResetContent();
    m_modalities.clear();
    m_progressions.clear();
    m_extensions.clear();
    m_scripts.clear();
    AddObjectEntry(kBlank, " ", " ", 0, 0);
    int select = -1;
    // Tells whether an earlier group was added, so that no separator directly follows the blank
    // row.
    bool group = false;

    if (contents & qm::pages::kDropDownModalities) {
        const int restriction =
            Restriction(theConfiguration.m_worklistModalityChoice, theConfiguration.m_defaultWorklistModalityChoice);
        KRMModalityEntryArray entries;
        for (const CString& code : RestrictedCodes(restriction, theConfiguration.m_worklistModalities))
            if (IsKnownModality(code, false))
                AddModalityEntry(entries, code, false, false);
        SortModalityEntries(entries, descriptive);
        for (int i = 0; i < entries.GetSize(); ++i) {
            const KRMModalityEntry* entry = entries[i];
            const CString description = OSPTranslate(entry->description);
            // Pushed before the row is added, so that size() - 1 is the index of this code. The
            // other groups follow the same order.
            m_modalities.emplace_back(entry->code);
            const int row = AddObjectEntry(kModality, descriptive ? description.GetString() : entry->code,
                                           descriptive ? entry->code : description.GetString(), 239,
                                           m_modalities.size() - 1);
            // A progression also reads as "IO". Without the test for a pending progression, the IO
            // modality row would be selected in place of the progression the user had chosen.
            if (!pending.progression && select < 0 && !keptText.IsEmpty() && keptText.CompareNoCase(entry->code) == 0)
                select = row;
        }
        group = true;
    }

    CIXDLLManager& extensions = GetIXDLLManager();
    if ((contents & qm::pages::kDropDownCaptureExtensions) && extensions.GetCount() > 0) {
        if (group)
            AddObjectEntry(kSeparator, "", "", 0, 0);
        for (int i = 0; i < extensions.GetCount(); ++i) {
            CIXDLLObject* extension = extensions.GetAt(i);
            if (extensions.IsSwitchedOff(*extension))
                continue;
            // An empty limit admits every extension that is switched on; otherwise its file title
            // has to be listed.
            if (limit.GetSize() > 0 &&
                !Contains(limit, extension->GetFileTitle()))
                continue;
            m_extensions.push_back(extension);
            const int row =
                AddObjectEntry(kCaptureExtension, extension->GetDescriptiveName(), " ", 321, m_extensions.size() - 1);
            if (extension == pending.extension)
                select = row;
        }
        group = true;
    }

    if (contents & qm::pages::kDropDownProgressions) {
        CProgressionManager& progressions = GetProgressionManager();
        // Has to run before the loop, which reads the progressions by position. The selection is
        // not disturbed by a new order, since it is matched by pointer.
        progressions.ApplyRecentOrder();
        if (progressions.GetCount() > 0) {
            if (group)
                AddObjectEntry(kSeparator, "", "", 0, 0);
            for (int i = 0; i < progressions.GetCount(); ++i) {
                COSPToothProgression* progression = progressions.GetAt(i);
                // Skipped maps make the index differ from the manager's position: if the second of
                // three is a map, the third is stored at index 1. That is why the row carries the
                // index of m_progressions and not i.
                if (CProgressionManager::IsSensorOrientationMap(progression))
                    continue;
                m_progressions.push_back(progression);
                const int row =
                    AddObjectEntry(kProgression, progression->name, "IO", 13052, m_progressions.size() - 1);
                if (progression == pending.progression)
                    select = row;
            }
            group = true;
        }
    }

    CCaptureScripts& scripts = GetCaptureScripts();
    if ((contents & qm::pages::kDropDownCaptureScripts) && scripts.GetCount() > 0) {
        if (group)
            AddObjectEntry(kSeparator, "", "", 0, 0);
        for (int i = 0; i < scripts.GetCount(); ++i) {
            CCaptureScript* script = scripts.GetAt(i);
            m_scripts.push_back(script);
            const int row = AddObjectEntry(kCaptureScript, script->m_name, script->m_description, 673,
                                           m_scripts.size() - 1);
            // Matches by object and not by name, so scripts with equal names are told apart.
            if (script == pending.script)
                select = row;
        }
    }
    // Falls back to the blank row when the former choice is no longer offered.
    m_combo.SetCurSel(select < 0 ? 0 : select);
    // ReadChoice filled the pending choice at the start just to carry the selection over. Clearing
    // it keeps a mere refill from counting as a choice; the next ReadChoice sets it again.
    qm::pages::ClearPendingCaptureChoice();
}

void CFieldPage_ModalityProgressionLayout::EnableFields(BOOL, BOOL enable)
{
    m_combo.EnableWindow(enable);
    EnableCaption(m_caption, enable);
}

void CFieldPage_ModalityProgressionLayout::ClearFields() { m_combo.SetCurSel(0); }

// Null is treated as an empty text. A text that is not found selects the blank row, so the
// previous choice never remains.
void CFieldPage_ModalityProgressionLayout::SelectChoice(const char* text)
{
    const int row = m_combo.FindText(0, text ? text : "");
    if (row < 0)
        ClearFields();
    else
        m_combo.SetCurSel(row);
}

// Returns the modality text and, as a side effect, records a chosen progression, extension or
// script. Extensions and scripts return an empty string just like the blank row, so a caller has
// to look at the pending choice to tell them apart.
CString CFieldPage_ModalityProgressionLayout::ReadChoice()
{
    // Cleared before anything else, so that an object from an earlier read does not survive and at
    // most one of the three pointers is set afterwards.
    qm::pages::ClearPendingCaptureChoice();
    const int selected = m_combo.GetCurSel();
    if (selected < 0)
        return CString();
    const auto kind = static_cast<DWORD>(m_combo.GetEntryValue(selected, 0));
    const auto index = static_cast<size_t>(m_combo.GetEntryValue(selected, 1));
    // Has to be a reference: the assignments below must reach the shared object, not a copy.
    qm::pages::PendingCaptureChoice& pending = qm::pages::GetPendingCaptureChoice();
    switch (kind) {
    case kModality:
        return index < m_modalities.size() ? m_modalities[index] : CString();
    case kProgression:
        if (index < m_progressions.size())
            pending.progression = m_progressions[index];
        return "IO";
    case kCaptureExtension:
        if (index < m_extensions.size())
            pending.extension = m_extensions[index];
        return CString();
    case kCaptureScript:
        if (index < m_scripts.size())
            pending.script = m_scripts[index];
        return CString();
    default:
        return CString();
    }
}
