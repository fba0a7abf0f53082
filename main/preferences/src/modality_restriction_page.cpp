/*
 * Offers a choice of modality restriction and a check list that is enabled only while the choice
 * is kSelectedModalities. A derived page supplies the texts and two member pointers, which decide
 * where in the configuration the choice and the modality codes are kept. OnInitDialog loads both,
 * and SaveOptions stores them and can refuse to finish when the list is needed but empty.
 */
#include "preferences/modality_restriction_page.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_units.h"
#include "dicom_adapters/modality_tables.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
// Both values are in dialog units. The list ends at 22 + 110 = 132, and controls of a derived page
// get their room below that through ExtraHeight.
constexpr int kModalityRestrictionPageListTop = 22;
constexpr int kModalityRestrictionPageListHeight = 110;
}  // namespace

CPreferenceModalityRestrictionPage::CPreferenceModalityRestrictionPage(
    UINT templateId, const char* className, ModalityRestrictionPageTexts texts,
    int32_t CProgramConfigurationFields::*restriction, CStringArray CProgramConfigurationFields::*modalities)
    : COCTRLPScrollableOptionsDialog(templateId, nullptr), m_texts(std::move(texts)), m_restriction(restriction),
      m_modalities(modalities)
{
    templateName = className;
}

CPreferenceModalityRestrictionPage::~CPreferenceModalityRestrictionPage() = default;

CRect CPreferenceModalityRestrictionPage::Units(int left, int top, int width, int height)
{
    return qm::controls::DialogUnits(*this, left, top, width, height);
}

int CPreferenceModalityRestrictionPage::ListBottom() const { return kModalityRestrictionPageListTop + kModalityRestrictionPageListHeight; }

void CPreferenceModalityRestrictionPage::CreateControls()
{
    const CRect size = Units(0, 0, 330, ListBottom() + ExtraHeight() + 4);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // The 80 units include the opened drop-down part. CBS_SORT is left out so that an entry's
    // index equals its place in m_texts.choices, which is the number that gets stored.
    m_choice.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Units(7, 4, 200, 80), this,
                    IDC_RESTRICTION);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                  Units(7, kModalityRestrictionPageListTop, 316, kModalityRestrictionPageListHeight), this, IDC_MODALITIES);
}

BOOL CPreferenceModalityRestrictionPage::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (const char* choice : m_texts.choices)
        m_choice.AddString(OSPTranslate(choice));
    const CProgramConfigurationFields& store = theConfiguration;
    const int32_t stored = store.*m_restriction;
    // -1 (not chosen yet) and values of no choice show none.
    m_choice.SetCurSel(stored >= 0 && stored < m_choice.GetCount() ? stored : -1);
    // The rows must exist before the stored codes can be ticked in them.
    FillModalityListCtrl(&m_list, true, store.m_descriptiveModalityNames == 1);
    CheckModalitiesInListCtrl(&m_list, store.*m_modalities);
    // SetCurSel sends no CBN_SELCHANGE, so the list's enabled state has to be set here once.
    UpdateEnabling();
    return TRUE;
}

void CPreferenceModalityRestrictionPage::UpdateEnabling()
{
    // Disabling the list leaves its ticks alone, so they are still there when the user switches
    // back to the selected modalities.
    m_list.EnableWindow(m_choice.GetCurSel() == kSelectedModalities);
}

BOOL CPreferenceModalityRestrictionPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_RESTRICTION && HIWORD(wParam) == CBN_SELCHANGE) {
        // The base class sees the message first, and the list is then enabled or disabled to match
        // the new choice.
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        UpdateEnabling();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPreferenceModalityRestrictionPage::SaveOptions()
{
    // A page that was never opened has nothing to save and must not hold up the others.
    if (!GetSafeHwnd())
        return TRUE;
    // With nothing chosen this is -1, which is stored as it is and shows no choice the next time.
    const int32_t choice = m_choice.GetCurSel();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.*m_restriction = choice; });
    // For the other choices the stored codes are left untouched, so an earlier selection survives
    // a switch to, say, all modalities.
    if (choice != kSelectedModalities)
        return TRUE;
    CStringArray codes;
    GetCheckedModalities(&m_list, codes);
    // The choice and the empty list stay stored when OK is refused.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { (fields.*m_modalities).Copy(codes); });
    if (codes.GetSize() > 0)
        return TRUE;
    // The translated text is passed as an argument to "%s", so a percent sign in it is not read as
    // a format.
    OSPMessageBoxWarning(OSPTranslate(m_texts.refusalCaption), "%s", OSPTranslate(m_texts.refusalText).GetString());
    // FALSE reports that saving was refused, while TRUE above lets it go on.
    return FALSE;
}

void CPreferenceModalityRestrictionPage::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate(m_texts.title), "");
}
