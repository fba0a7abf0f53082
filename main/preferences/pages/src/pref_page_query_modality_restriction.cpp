/*
 * Extends the shared modality restriction page for queries, adding two check boxes about an 'All
 * Dental Modalities' option. The base class receives the texts and the two configuration fields it
 * works on, and each override runs the base step before its own, apart from a click on the first
 * new box. That box decides whether the second can be used.
 */
#include "preferences/pages/pref_page_query_modality_restriction.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"

CPrefPageQuery_ModalityRestriction::CPrefPageQuery_ModalityRestriction()
    : CPreferenceModalityRestrictionPage(
          IDD, "CPrefPageQuery_ModalityRestriction",
          {"Query Modality Restrictions",
           {"All modalities", "Dental modalities", "Selected modalities"},
           "No Query Modalities Selected", "You must select one or more query modalities before continuing."},
          &CProgramConfigurationFields::m_queryModalityChoice, &CProgramConfigurationFields::m_queryModalities)
{
}

void CPrefPageQuery_ModalityRestriction::CreateControls()
{
    // The base part comes first because the new boxes are placed below its list, 4 and 18 units
    // under ListBottom(). The second is indented to show that it depends on the first.
    CPreferenceModalityRestrictionPage::CreateControls();
    constexpr DWORD kBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_allDentalOption.Create("Include a 'All Dental Modalities' option", kBox, Units(7, ListBottom() + 4, 316, 12),
                             this, IDC_ALL_DENTAL_OPTION);
    m_allDentalDefault.Create("Default selection to the 'All Dental Modalities' option", kBox,
                              Units(18, ListBottom() + 18, 305, 12), this, IDC_ALL_DENTAL_DEFAULT);
}

BOOL CPrefPageQuery_ModalityRestriction::OnInitDialog()
{
    CPreferenceModalityRestrictionPage::OnInitDialog();
    StyleCheckBoxNoBackground(&m_allDentalOption);
    StyleCheckBoxNoBackground(&m_allDentalDefault);
    const CProgramConfigurationFields& store = theConfiguration;
    m_allDentalOption.SetCheck(store.m_queryModalityRestriction ? 1 : 0);
    m_allDentalDefault.SetCheck(store.m_queryModalityRestrictionPage ? 1 : 0);
    // Matches the second box to the loaded state at once; later clicks on the first box repeat
    // this in OnCommand.
    m_allDentalDefault.EnableWindow(m_allDentalOption.GetCheck() != 0);
    return TRUE;
}

BOOL CPrefPageQuery_ModalityRestriction::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_ALL_DENTAL_OPTION && HIWORD(wParam) == BN_CLICKED) {
        // This click goes straight to the scrollable dialog's handler, past the modality page's
        // own OnCommand, which still gets all other commands.
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        // Disabled, the second box keeps its state and is still saved.
        m_allDentalDefault.EnableWindow(m_allDentalOption.GetCheck() != 0);
        return TRUE;
    }
    return CPreferenceModalityRestrictionPage::OnCommand(wParam, lParam);
}

BOOL CPrefPageQuery_ModalityRestriction::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // If the base class refuses to save, the two options here are not written and the refusal is
    // passed on to the caller.
    if (!CPreferenceModalityRestrictionPage::SaveOptions())
        return FALSE;
    const int32_t option = m_allDentalOption.GetCheck() ? 1 : 0;
    const int32_t preselected = m_allDentalDefault.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_queryModalityRestriction = option;
        // Despite its name, this field holds whether the dental option is selected by default.
        fields.m_queryModalityRestrictionPage = preselected;
    });
    return TRUE;
}
